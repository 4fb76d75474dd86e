#pragma once

// The rules that tie a survey area and its soundings to their files' names, as KELTRA names them
// and every program reads them back. Letters are ASCII and compared in upper case.

#include <string>
#include <string_view>

namespace keltra {

/// The directory name of a survey area: its first 8 letters and digits, upper-cased
/// ("North Valley" -> "NORTHVAL"); empty when it has none.
std::string SurveyAreaDirectoryName(std::string_view surveyArea);

/// The sounding number a file's name stands for: what lies between the survey area's prefix (the
/// first 4 characters of `directoryName`, fewer if shorter) and the dot, upper-cased; for a name
/// that does not begin with the prefix (a file of other origin), the whole base name. A name that
/// is the prefix alone stands for no number: "AB.FLD" in AB gives "".
std::string SoundingNumberOfFile(std::string_view fileName, std::string_view directoryName);

/// `fileName` up to its first "." followed by "." and `kind`; a name without a "." gets one:
/// ("NORT12B.FLD", "LYR") -> "NORT12B.LYR".
std::string ReplaceExtension(std::string_view fileName, std::string_view kind);

/// A PC 8.3 name in capitals, as a file of a survey is named: 1 to 8 characters, perhaps a dot
/// and 1 to 3 more, each a capital, a digit or one of ! # $ % & ' ( ) - @ ^ _ ` { } ~.
bool IsShortFileName(std::string_view name);

}  // namespace keltra
