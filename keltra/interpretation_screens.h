#pragma once

// The working screen's view of the automatic interpretation (the screens themselves, its options,
// working screen and results, are in steps.h).

#include <cstddef>
#include <string_view>

#include "keltra/detail/interpretation.h"

namespace platform {
class Console;
}

namespace keltra {

/// The titles of the two passes, as the working screen centres them on row 3.
inline constexpr std::string_view kFirstPassTitle = " AUTOMATIC INTERPRETATION WORKING ";
inline constexpr std::string_view kSmoothedPassTitle = " INTERPRETING SMOOTHED CURVE ..... ";

/// A line of the working screen in a fixed buffer (the interpretation allocates nothing).
struct ProgressLine {
  char text[64];
  int length = 0;
  std::string_view view() const { return {text, static_cast<std::size_t>(length)}; }
};
/// "Shift = ###.###  RMS% = ###.###", an improving trial of the depth-shift search.
ProgressLine ShiftLine(float shift, float rms);
/// " RMS% = ###.###", a step of the resistivity iteration.
ProgressLine RmsLine(float rms);
/// " RMS% TO FIELD CURVE = ###.###", the last line of every interpretation.
ProgressLine FieldCurveLine(float rms);

/// The working screen's line for what the interpretation tells: the pass's title when it starts,
/// ShiftLine, RmsLine, FieldCurveLine; nothing (length 0) when a pass ends.
ProgressLine WorkingScreenLine(const Progress& progress);

/// The working screen's view of an interpretation: each pass clears the screen in the normal
/// colours and centres its title on row 3; progress lines follow one below the other from row 5
/// (the screen scrolls when full), and the field-curve misfit is the line after the last of them.
/// The screen is shown at once after each of them, while the interpretation goes on.
void ShowProgress(platform::Console& console, const Progress& progress);

/// How long the finished working screen, with all its lines, stays up before the results.
inline constexpr float kWorkingScreenPause = 2.0f;  // seconds

}  // namespace keltra
