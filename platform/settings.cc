/*
 * Checks the environment settings and words the first problem found. Each checker returns an empty
 * string for a good value, or a phrase that SettingsProblem puts after the variable's name, its
 * quoted value and "it". Nothing is stored or applied here.
 */
#include "platform/settings.h"

#include <cctype>
#include <set>

namespace platform {

namespace {

std::string_view Trimmed(std::string_view text) {
  // The cast matters: isspace is undefined for negative values, which a plain char beyond ASCII
  // can have.
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
    text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
    text.remove_suffix(1);
  return text;
}

}  // namespace

std::string QuotedSetting(std::string_view value) {
  std::string text = "\"";
  // Control characters become "?" so that a value with a newline or an escape sequence cannot
  // disturb the message.
  for (char c : value) text += std::iscntrl(static_cast<unsigned char>(c)) ? '?' : c;
  return text + "\"";
}

std::string DisplaySettingProblem(std::string_view value) {
  // Stricter than modesForDisplay, which takes lower case and treats unknown letters as "E".
  if (value == "E" || value == "M" || value == "C" || value == "N") return {};
  return "must be E (all graphics modes), M (monochrome and two-colour), C (two-colour) or N "
         "(none)";
}

std::string GraphicsSettingProblem(std::string_view value) {
  if (value == "auto" || value == "pixels" || value == "cells") return {};
  return "must be auto, pixels or cells";
}

std::string DrivesSettingProblem(std::string_view value) {
  constexpr char kForm[] =
      "must be drives separated by \";\", each a letter, \"=\" and a directory "
      "(for example \"A=/media/floppy;C=.\")";
  std::set<char> letters;
  std::size_t start = 0;
  // The bound includes size() so that an empty value or tail still gets a pass, and substr accepts
  // that position. For "C=.;" the pieces start at 0 and 4; start then becomes 5 and the loop ends.
  while (start <= value.size()) {
    std::size_t end = value.find(';', start);
    if (end == std::string_view::npos) end = value.size();
    // An empty piece (a ";" at the end) names no drive; blanks round a drive are allowed.
    std::string_view drive = Trimmed(value.substr(start, end - start));
    start = end + 1;
    if (drive.empty()) continue;
    // Three characters are the least a drive can have, as in "C=.". Whether the directory exists
    // is not checked.
    if (drive.size() < 3 || drive[1] != '=' || !std::isalpha(static_cast<unsigned char>(drive[0])))
      return kForm;
    // Upper case before the insert makes "a=/x;A=/y" count as a repeated letter.
    char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(drive[0])));
    if (!letters.insert(letter).second)
      return std::string("gives drive ") + letter + " twice; each letter may stand once";
  }
  // Reached with no letters when the value is empty or holds only blanks and semicolons.
  if (letters.empty()) return kForm;
  return {};
}

std::string PrinterSettingProblem(std::string_view value) {
  // Empty is the default file; "|" must be followed by a command to run.
  if (value.empty() || value[0] != '|' || !Trimmed(value.substr(1)).empty()) return {};
  return "must name a file, or \"|\" and a command (for example \"|lp -d office\")";
}

std::string SettingsProblem(const EnvironmentLookup& lookup) {
  struct Setting {
    const char* name;
    std::string (*problem)(std::string_view);
  };
  constexpr Setting kSettings[] = {{"KELTRA_DISPLAY", DisplaySettingProblem},
                                   {"KELTRA_GRAPHICS", GraphicsSettingProblem},
                                   {"KELTRA_DRIVES", DrivesSettingProblem},
                                   {"KELTRA_PRINTER", PrinterSettingProblem}};
  for (const Setting& setting : kSettings) {
    const char* value = lookup(setting.name);
    // An unset variable is skipped, but one set to an empty string is checked, and only the
    // printer setting accepts that.
    if (value == nullptr) continue;
    std::string problem = setting.problem(value);
    if (!problem.empty())
      return std::string(setting.name) + " is " + QuotedSetting(value) + "; it " + problem;
  }
  return {};
}

}  // namespace platform
