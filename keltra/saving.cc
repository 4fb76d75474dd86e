#include "keltra/saving.h"

#include <algorithm>

#include "kelsub/sounding_file.h"
#include "keltra/detail/ascii.h"
#include "keltra/error_handler.h"
#include "keltra/sounding_number.h"
#include "platform/error.h"

namespace keltra {

namespace {

using kelsub::Answer;
using kelsub::PrintAt;

bool OwnsFile(const ProgramState& st, const std::string& key) {
  return std::find(st.soundingFiles.begin(), st.soundingFiles.end(), key) != st.soundingFiles.end();
}

/// Shows `show` (a question or a message on a screen of its own), then puts the plot back as it
/// was, colours included.
template <typename Show>
auto AwayFromPlot(platform::Console& c, Show&& show) {
  const platform::Screen plot = c.screen();
  const std::uint8_t fg = c.foreground();
  const std::uint8_t bg = c.background();
  auto result = show();
  c.screen().restore(plot);
  c.setColours(fg, bg);
  return result;
}

/// What comes after Y to the save question, up to the write.
enum class Next { kWrite, kOtherNumber, kQuestion, kEsc };

/// The question before `path`, not the sounding's own, is replaced; the file's absence needs none.
Next ConfirmReplacing(Keltra& k, const std::string& path, std::string_view kind) {
  if (OwnsFile(k.state, SoundingFileKey(path))) return Next::kWrite;
  platform::Console& c = k.console();
  return AwayFromPlot(c, [&] {
    const ProbeResult file = FileExists(k, path);
    // A drive that fails the look has had its message; the save question comes back.
    if (file.resume) return Next::kQuestion;
    if (!file.found) return Next::kWrite;
    switch (AskReplaceExisting(k, kind)) {
      case Answer::kYes: return Next::kWrite;
      case Answer::kEsc: return Next::kEsc;
      case Answer::kNo: break;
    }
    return k.state.typedIn ? Next::kOtherNumber : Next::kQuestion;
  });
}

/// Y to the save question: the number, the replace question, the write. kNotSaved: back to the
/// save question.
SaveOutcome SaveAfterYes(Keltra& k, const SaveOffer& offer, std::string_view kind,
                         const std::function<void(const std::string& path)>& write) {
  platform::Console& c = k.console();
  keltra::Sounding& s = k.sounding;
  bool askNumber = offer.offersNumber;
  bool refused = false;  // the operator would not replace the file of the number asked before
  for (;;) {
    const std::string before = s.fileName;
    if (askNumber && !ModifySoundingNumber(k)) return SaveOutcome::kEsc;
    s.fileName = keltra::ReplaceExtension(s.fileName, kind);
    // Keeping the number of a file not to be replaced leaves nothing to save to.
    if (refused && s.fileName == before) return SaveOutcome::kNotSaved;
    const std::string path = kelsub::SoundingPath(k.state.drive, k.state.directoryName, s.fileName);
    const Next next = ConfirmReplacing(k, path, kind);
    if (next == Next::kEsc) return SaveOutcome::kEsc;
    if (next == Next::kQuestion) return SaveOutcome::kNotSaved;
    if (next == Next::kOtherNumber) {
      askNumber = refused = true;
      continue;
    }
    kelsub::ClearRow(c, 1);
    PrintAt(c, 1, offer.notices.column, offer.notices.saving);
    try {
      write(path);
    } catch (const platform::MachineError& error) {
      AwayFromPlot(c, [&] { return ErrorHandler(k, error.code()); });
      return SaveOutcome::kNotSaved;
    }
    k.state.soundingFiles.push_back(SoundingFileKey(path));
    kelsub::ClearRow(c, 1);
    const std::string saved =
        s.title + " saved as: " + " " + s.fileName + " " + std::string(offer.notices.pressKey);
    c.locate(1, 1);
    if (offer.notices.endsLine) {
      c.printLine(saved);
    } else {
      c.print(saved);
    }
    c.waitKey();
    return SaveOutcome::kSaved;
  }
}

}  // namespace

std::string SoundingFileKey(std::string_view path) { return keltra::AsciiUpper(path); }

Answer AskReplaceExisting(Keltra& k, std::string_view kind) {
  platform::Console& c = k.console();
  c.beep();
  c.clear();
  PrintAt(c, 10, 12, "File for: ");
  c.locate(12, 12);
  kelsub::PrintHighlighted(c, " " + k.state.directoryName + " " + k.sounding.soundingNumber + " (" +
                                  std::string(kind) + ") already Exists! ");
  PrintAt(c, 14, 12, "Do you wish to replace it ? (Y/N/<Esc>)");
  return kelsub::AskYesNo(c);
}

SaveOutcome OfferSave(Keltra& k, const SaveOffer& offer, std::string_view kind,
                      const std::function<void(const std::string& path)>& write) {
  platform::Console& c = k.console();
  for (;;) {
    kelsub::ClearRow(c, 1);
    c.locate(1, offer.column);
    if (offer.questionEndsLine) {
      c.printLine(offer.question);
    } else {
      c.print(offer.question);
    }
    const Answer answer = kelsub::AskYesNo(c);
    if (answer == Answer::kEsc) return SaveOutcome::kEsc;
    if (answer == Answer::kNo) return SaveOutcome::kNotSaved;
    const SaveOutcome outcome = SaveAfterYes(k, offer, kind, write);
    if (outcome != SaveOutcome::kNotSaved) return outcome;
  }
}

}  // namespace keltra
