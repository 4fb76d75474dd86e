#pragma once

#include <string>
#include <string_view>

namespace keltra {

/// The letter in upper case when it is an ASCII letter a to z; every other character as it is
/// (names on the PC's disks and the answers of its menus know only these letters).
constexpr char AsciiUpper(char ch) {
  return ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch;
}

/// The text with its ASCII letters in upper case.
std::string AsciiUpper(std::string_view text);

/// Upper-cased `text` with only A..Z and 0..9 kept, in order; may be empty.
std::string KeepLettersDigits(std::string_view text);

}  // namespace keltra
