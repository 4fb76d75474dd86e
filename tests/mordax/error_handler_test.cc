/*
 * Calls MordaxErrorHandler directly with error codes and checks the Resume value it returns, the
 * text left on screen and the keys it read. Printer errors wait for a key and retry, a drive that
 * is not ready asks for R or S, and other codes either continue silently or end the run with their
 * number shown.
 */
#include "mordax/error_handler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/scripted/scripted_machine.h"

namespace mordax {
namespace {

struct Case {
  int code;
  const char* keys;  // answers the handler reads
  Resume resume;
  int row;  // where its message stands, with the text
  int column;
  const char* text;
};

TEST(MordaxErrorHandler, Table) {
  // For code 71, R in either case blanks the prompt rows again, while S leaves the prompt
  // standing. Other keys, such as x or 5, are read and passed over.
  const Case cases[] = {
      {24, " ", Resume::kRetry, 12, 20, " PRINTER OFF, OFFLINE OR OUT OF PAPER. "},
      {25, " ", Resume::kRetry, 14, 34, " PLEASE FIX "},
      {27, " ", Resume::kRetry, 25, 26, " Press Any Key to Continue "},
      {71, "xr", Resume::kRetry, 16, 1, "                                        "},
      {71, "R", Resume::kRetry, 17, 1, "                                        "},
      {71, "5s", Resume::kSelectDrive, 16, 21, "    DRIVE B not ready or door open    "},
      {71, "S", Resume::kSelectDrive, 17, 18, "press R to retry or S to select another drive"},
      {76, "", Resume::kContinue, 1, 1, " "},
      {53, "", Resume::kContinue, 1, 1, " "},
      {5, "", Resume::kEnd, 3, 1, "ERROR NUMBER  5 "},
      {57, "", Resume::kEnd, 3, 1, "ERROR NUMBER  57 "},
  };
  for (const Case& c : cases) {
    platform::ScriptedMachine m;
    m.keys(c.keys);
    Mordax mordax{m.machine(), {}};
    mordax.state.driveLetter = "B";
    // The error number is printed at the cursor, which is why the kEnd cases look for it at row 3,
    // column 1.
    m.console().locate(3, 1);
    EXPECT_EQ(MordaxErrorHandler(mordax, c.code), c.resume) << c.code << " " << c.keys;
    EXPECT_EQ(m.keysLeft(), 0u) << c.code;
    EXPECT_EQ(m.text(c.row, c.column, static_cast<int>(std::string(c.text).size())), c.text)
        << c.code << " " << c.keys << "\n"
        << m.dump();
  }
}

TEST(MordaxErrorHandler, DriveNotReadyBeepsOnceAndAsksAgainForOtherKeys) {
  platform::ScriptedMachine m;
  m.keys("x?s");
  Mordax mordax{m.machine(), {}};
  mordax.state.driveLetter = "A";
  EXPECT_EQ(MordaxErrorHandler(mordax, 71), Resume::kSelectDrive);
  // The two wrong keys, x and ?, add no beep to the one given with the prompt.
  EXPECT_EQ(m.beeps(), 1);
}

}  // namespace
}  // namespace mordax
