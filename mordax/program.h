#pragma once

// The MORDAX program object: its state for the whole run, and the screen type.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "kelsub/file_picker.h"
#include "kelsub/screen_loop.h"
#include "keltra/detail/contour_curve.h"
#include "keltra/detail/sounding.h"
#include "platform/machine.h"

namespace mordax {

using keltra::ContourDepths;
using keltra::ContourValues;
using keltra::ResistivityCurve;

/// The directory list holds the drive root's sub-directories, then "CHANGE DRIVE" and "DONE".
constexpr int kDirectoryListSize = 91;
/// The sounding list holds the data directory's LYR files, then "CHANGE DRIVE" and "DONE".
constexpr int kSoundingListSize = 200;

inline constexpr char kChangeDrive[] = "CHANGE DRIVE";
inline constexpr char kDone[] = "DONE";

struct MordaxState {
  bool printerOutput = false;  // every table is printed as well as shown
  std::string driveLetter;     // the key typed at the drive question
  std::string dataDirectory;   // the chosen sub-directory of the drive's root, cleaned
  std::array<std::string, kDirectoryListSize + 1> directoryList{};
  std::int16_t directoryCount = 0;
  std::array<std::string, kSoundingListSize + 1> soundingList{};
  std::int16_t soundingCount = 0;
  bool refreshList = true;     // the sounding list is built before it is shown
  std::int16_t highlight = 1;  // where the sounding list opens: the entry picked last
  std::string choice;          // the entry picked from the sounding list

  // The model read from the chosen file.
  std::string title;
  std::string unit;
  keltra::LayeredModelAsRead model;  // up to 90 layers as read; the curve takes at most 50

  ContourValues contours;
  ResistivityCurve curve;
  ContourDepths found;
  kelsub::PickerState picker;
  int exitCode = 0;  // what the run returns: 1 after an end by an error
};

/// `path` on the chosen drive: driveLetter + ":\" + path.
inline std::string OnDrive(const MordaxState& state, std::string_view path) {
  return state.driveLetter + ":\\" + std::string(path);
}

/// What every screen receives.
struct Mordax {
  platform::Machine& machine;
  MordaxState state;
};

/// A screen shows itself and returns the next one; a step without a screen ends the run.
using Step = kelsub::ScreenStep<Mordax>;

}  // namespace mordax
