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
  return base.starts_with(prefix) ? base.substr(prefix.size()) : base;
}

}  // namespace keltra
