/*
 * Returns upper-cased copies of text; filtering follows upper-casing, so lower-case letters
 * survive it: "a-1" becomes "A1".
 */
#include "keltra/detail/ascii.h"

namespace keltra {

std::string AsciiUpper(std::string_view text) {
  std::string out(text);
  for (char& ch : out) ch = AsciiUpper(ch);
  return out;
}

std::string KeepLettersDigits(std::string_view text) {
  std::string kept;
  for (char c : AsciiUpper(text)) {
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) kept += c;
  }
  return kept;
}

}  // namespace keltra
