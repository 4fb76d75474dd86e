/*
 * Asks for a survey area on one screen row and returns both the typed line, upper-cased, and the
 * directory name drawn from it. The later tests look at the derived name, not the typed line, so
 * "fi le" is refused just as "FILE" is.
 */
#include "keltra/survey_area.h"

#include "kelsub/console_routines.h"
#include "keltra/detail/ascii.h"
#include "keltra/detail/sounding_names.h"
#include "platform/console.h"

namespace keltra {

SurveyAreaAnswer AskSurveyArea(platform::Console& console, int row, int messageRow) {
  using Kind = SurveyAreaAnswer::Kind;
  kelsub::PrintAt(console, row, 16, "Type name of ");
  kelsub::PrintHighlighted(console, " SURVEY AREA ");
  console.print(" <ENTER>: ");

  SurveyAreaAnswer answer;
  answer.area = keltra::AsciiUpper(console.readLine(row, 52));
  if (answer.area.empty()) return answer;
  answer.directoryName = keltra::SurveyAreaDirectoryName(answer.area);
  if (answer.directoryName.empty()) {
    console.beep();
    answer.kind = Kind::kNoLettersOrDigits;
    return answer;
  }
  // A full 8-character name and its 20 blanks fill columns 52 to 79, which wipes what is left of a
  // longer typed line.
  kelsub::PrintAt(console, row, 52, answer.directoryName + std::string(20, ' '));
  kelsub::PrintAt(console, messageRow, 16, "Please wait, checking directory ...");
  answer.kind = Kind::kNamed;

  // "FILE" asks for the file listing when loading, so it cannot name a survey area.
  if (answer.directoryName == "FILE") {
    console.beep();
    kelsub::PrintAt(console, messageRow, 16, "Can't use the name FILE for Survey area !!         ");
    kelsub::PressAnyKey(console);
    answer.kind = Kind::kReservedName;
  }
  return answer;
}

}  // namespace keltra
