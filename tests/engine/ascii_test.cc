/*
 * Runs KeepLettersDigits over a table of texts and compares what is kept, with the input as the
 * failure message.
 */
#include "keltra/detail/ascii.h"

#include <gtest/gtest.h>

#include <string>

namespace keltra {

namespace {

TEST(KeepLettersDigits, KeepsOnlyUpperCaseLettersAndDigits) {
  struct Case {
    const char* text;
    const char* kept;
  };
  // The literal is split after \xe9 because the c would otherwise be read as one more hex digit.
  const Case cases[] = {{"Lake Side 2", "LAKESIDE2"},
                        {"   ", ""},
                        {"!?.,-_", ""},
                        {"north-valley 12", "NORTHVALLEY12"},
                        {"files", "FILES"},
                        {"a\tb\xe9"
                         "c",
                         "ABC"},
                        {"", ""}};
  for (const Case& c : cases) EXPECT_EQ(KeepLettersDigits(c.text), c.kept) << c.text;
}

}  // namespace
}  // namespace keltra
