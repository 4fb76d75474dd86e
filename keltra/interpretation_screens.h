#pragma once

// The working screen's view of the automatic interpretation (the screens themselves, its options,
// working screen and results, are in steps.h).

#include <string_view>

#include "keltra/interpretation.h"

namespace platform {
class Console;
}

namespace keltra {

/// The working screen's view of an interpretation: each pass clears the screen in the normal
/// colours and centres its title on row 3; progress lines follow one below the other from row 5
/// (the screen scrolls when full), and the field-curve misfit is the line after the last of them.
/// The screen is shown at once after each of them, while the interpretation goes on.
class WorkingScreenReport : public InterpretationReport {
 public:
  explicit WorkingScreenReport(platform::Console& console) : console_(console) {}
  void passStarted(std::string_view title) override;
  void progressLine(std::string_view line) override;
  void finished(std::string_view fieldCurveLine) override;

 private:
  platform::Console& console_;
};

/// How long the finished working screen, with all its lines, stays up before the results.
inline constexpr float kWorkingScreenPause = 2.0f;  // seconds

}  // namespace keltra
