#pragma once

// The saving of the current sounding's files (FLD or DGT points, LYR model) as row 1 of the plot
// tells it.

#include <functional>
#include <string>
#include <string_view>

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

/// Gives the sounding's file name the extension `kind`, shows the notice on row 1 while `write`
/// writes the file at its path in the survey area's directory, then shows from column 1 the
/// title, " saved as: ", a blank, the file name, a blank and the closing words, and waits for a
/// key. A failed write throws for the error handler before the "saved as" line.
void SaveOnRowOne(Keltra& k, const SavingNotices& notices, std::string_view kind,
                  const std::function<void(const std::string& path)>& write);

}  // namespace keltra
