#pragma once

// The saving of the current sounding's files (FLD or DGT points, LYR model) from row 1 of a plot:
// the question, the change of number, the question before an existing file is replaced, the
// notices, and a failed write that comes back to the question with nothing lost.

#include <functional>
#include <string>
#include <string_view>

#include "kelsub/console_routines.h"
#include "keltra/program.h"

namespace keltra {

/// What row 1 says while one kind of file is saved, and after.
struct SavingNotices {
  int column;                 // of the notice while the file is written
  std::string_view saving;    // the notice: " SAVING ......" and the like
  std::string_view pressKey;  // the words after the saved file's name
  bool endsLine;              // the "saved as" line ends its line before the key
};

inline constexpr SavingNotices kSoundingSaved{10, " SAVING ......", " Press Any Key to Continue",
                                              false};
inline constexpr SavingNotices kDigitizedSaved{10, " SAVING ....... ", " Press Any Key To Continue",
                                               true};
inline constexpr SavingNotices kLayeringSaved{20, "SAVING .......", " Press Any Key to Continue",
                                              false};

/// One kind of save as the operator is offered it on row 1.
struct SaveOffer {
  int column;  // of the question
  std::string_view question;
  bool questionEndsLine;  // the question ends its line before the answer is read
  bool offersNumber;      // a typed sounding's number may be changed first
  SavingNotices notices;
};

inline constexpr SaveOffer kSaveSounding{20, "Save this Sounding ? (Y/N/<Esc>)", false, true,
                                         kSoundingSaved};
inline constexpr SaveOffer kSaveDigitized{10, "Save DIGITIZED  curve ? (Y/N/<Esc>", true, true,
                                          kDigitizedSaved};
inline constexpr SaveOffer kSaveLayering{10, " SAVE LAYERING ? (Y/N/<Esc>) ", false, false,
                                         kLayeringSaved};

enum class SaveOutcome { kSaved, kNotSaved, kEsc };

/// Asks the offer's question on row 1. Y: the change of number (`offersNumber`, typed soundings
/// only), the file name given the extension `kind`, and, for a file that exists and is not the
/// current sounding's own (see ProgramState::soundingFiles), "Do you wish to replace it ?" as at
/// entry, whose N goes back to the number question (to the save question for a sounding that was
/// not typed); then the notices while `write` writes the file at its path. A write that fails
/// shows the error handler's message for its code, puts the plot back and asks the question
/// again: the sounding is kept, so the operator can make room or change the disk and save again.
/// kEsc: Esc was pressed at one of the questions (the caller goes to the MainMenu).
SaveOutcome OfferSave(Keltra& k, const SaveOffer& offer, std::string_view kind,
                      const std::function<void(const std::string& path)>& write);

/// The question of entry before a file is replaced: beep, a cleared screen, "File for: ", the
/// directory, number and kind highlighted with " already Exists! ", and "Do you wish to replace
/// it ? (Y/N/<Esc>)".
kelsub::Answer AskReplaceExisting(Keltra& k, std::string_view kind);

/// `path` as ProgramState::soundingFiles holds it (names match whatever their case).
std::string SoundingFileKey(std::string_view path);

}  // namespace keltra
