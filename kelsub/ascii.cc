/*
 * Upper-cases a copy of the text, one character at a time.
 */
#include "kelsub/ascii.h"

namespace kelsub {

std::string AsciiUpper(std::string_view text) {
  std::string out(text);
  for (char& ch : out) ch = AsciiUpper(ch);
  return out;
}

}  // namespace kelsub
