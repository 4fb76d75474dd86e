#include "survey/files/text_encoding.h"

#include <gtest/gtest.h>

namespace survey {
namespace {

TEST(TextEncoding, InvalidUtf8BecomesTheReplacementSign) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"plain", "plain"},
      {"S\xc3\xbc"
       "d \xe2\x82\xac \xf0\x9f\x98\x80",
       "S\xc3\xbc"
       "d \xe2\x82\xac \xf0\x9f\x98\x80"},
      {"a\xff"
       "b",
       "a\xef\xbf\xbd"
       "b"},                                                     // no lead byte
      {"\x80", "\xef\xbf\xbd"},                                  // a stray continuation
      {"\xc0\xaf", "\xef\xbf\xbd\xef\xbf\xbd"},                  // an overlong "/"
      {"\xed\xa0\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},  // a surrogate
      {"end\xe2\x82", "end\xef\xbf\xbd\xef\xbf\xbd"},            // cut short
  };
  for (const auto& c : cases) EXPECT_EQ(ValidUtf8(c.in), c.out) << c.in;
}

TEST(TextEncoding, TheCodePageOfThePcAsUtf8) {
  const struct {
    std::string bytes, utf8;
  } cases[] = {
      {"NORTH 1", "NORTH 1"},
      {"\x81", "\xc3\xbc"},                                      // u umlaut
      {"\x9b\x9c", "\xc2\xa2\xc2\xa3"},                          // cent, pound
      {"\xc9\xcd\xbb", "\xe2\x95\x94\xe2\x95\x90\xe2\x95\x97"},  // a double box top
      {"\xe1", "\xc3\x9f"},                                      // sharp s, the PC's beta
      {"\xf8"
       "C",
       "\xc2\xb0"
       "C"},                 // degree
      {"\xff", "\xc2\xa0"},  // no-break space
  };
  for (const auto& c : cases) EXPECT_EQ(Cp437ToUtf8(c.bytes), c.utf8);
}

}  // namespace
}  // namespace survey
