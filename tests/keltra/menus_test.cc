#include "keltra/menus.h"

#include <gtest/gtest.h>

#include "support/keltra_run.h"

namespace keltra {
namespace {

TEST(MainMenu, ShowsFourChoicesAndRefusesOtherKeys) {
  KeltraRun run;
  run.machine.keys("05\r");
  EXPECT_EQ(run.runFrom(kMainMenu), "MainMenu");
  EXPECT_EQ(run.machine.beeps(), 3);
  EXPECT_EQ(run.machine.text(7, 34, 11), " MAIN MENU ");
  EXPECT_EQ(run.machine.text(10, 26, 34), "1.  ENTER  SOUNDING FROM KEYBOARD.");
  EXPECT_EQ(run.machine.text(25, 26, 33), " Please Press Appropriate Number ");
}

TEST(QuitConfirmation, YesEndsTheRun) {
  KeltraRun run;
  run.machine.keys("4Y");
  EXPECT_EQ(run.runFrom(kMainMenu), "");
}

}  // namespace
}  // namespace keltra
