#pragma once

// The survey-area question of the keyboard entry and of the loading: one question, asked on the
// row each screen gives it.

#include <string>

namespace platform {
class Console;
}

namespace keltra {

/// What the operator typed for the survey area.
struct SurveyAreaAnswer {
  enum class Kind {
    kNone,               // an empty line
    kNoLettersOrDigits,  // refused with a beep
    kReservedName,       // the directory name FILE, which asks for the file list when loading
    kNamed,
  };
  Kind kind = Kind::kNone;
  std::string area;           // the line upper-cased, blanks kept
  std::string directoryName;  // its first 8 letters and digits
};

/// Prints "Type name of ", the highlighted " SURVEY AREA " and " <ENTER>: " on `row` from column
/// 16 and reads the name at column 52 (the screen has printed its own hints). A name with letters
/// or digits is echoed there as its directory name over what was typed, and "Please wait,
/// checking directory ..." stands at (`messageRow`, 16); the name FILE is then refused there with
/// a beep, its message and a key. A name without letters or digits beeps.
SurveyAreaAnswer AskSurveyArea(platform::Console& console, int row, int messageRow);

}  // namespace keltra
