/*
 * Derives directory names, sounding numbers and file names by cutting strings, and tests whether a
 * name has the short DOS form. The functions that take a file name end its base at the first dot,
 * so ReplaceExtension turns "a.b.c" into "a." plus the new kind.
 */
#include "keltra/detail/sounding_names.h"

#include <algorithm>

#include "keltra/detail/ascii.h"

namespace keltra {

std::string SurveyAreaDirectoryName(std::string_view surveyArea) {
  return KeepLettersDigits(surveyArea).substr(0, 8);
}

std::string SoundingNumberOfFile(std::string_view fileName, std::string_view directoryName) {
  const std::string base = AsciiUpper(fileName.substr(0, fileName.find('.')));
  const std::string prefix = AsciiUpper(directoryName.substr(0, 4));
  // In directory "Riverside" the prefix is "RIVE", so "rive12.dat" gives "12". A base without the
  // prefix comes back whole, in capitals.
  return base.starts_with(prefix) ? base.substr(prefix.size()) : base;
}

std::string ReplaceExtension(std::string_view fileName, std::string_view kind) {
  std::string name(fileName.substr(0, fileName.find('.')));
  name += '.';
  name += kind;
  return name;
}

bool IsShortFileName(std::string_view name) {
  const std::size_t dot = name.find('.');
  const std::string_view base = name.substr(0, dot);
  const std::string_view ext =
      dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
  if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
  // "NAME" passes without a dot, but "NAME." does not.
  if (dot != std::string_view::npos && ext.empty()) return false;
  // Capitals, digits and the punctuation a PC allows in a name; no blank, no second dot.
  auto ok = [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("!#$%&'()-@^_`{}~").find(c) != std::string_view::npos;
  };
  return std::all_of(base.begin(), base.end(), ok) && std::all_of(ext.begin(), ext.end(), ok);
}

}  // namespace keltra
