#pragma once

// Loading a saved field (FLD) or digitized (DGT) sounding: the survey area, then the sounding by
// number and kind or chosen from the list of the area's files.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "keltra/program.h"

namespace keltra {

/// The listing of the survey area's files, kept for the whole run and built once per area.
struct LoadingState {
  static constexpr int kListCapacity = 300;  // FLD names, then DGT names, then "EXIT"
  static constexpr int kDgtCapacity = 150;
  std::array<std::string, kListCapacity + 1> fileList;  // element 0 unused
  std::int16_t entryCount = 0;                          // "EXIT" included
  std::array<std::string, kDgtCapacity + 1> dgtNames;   // element 0 unused
  std::int16_t listPosition = 1;  // entry chosen last; the picker opens on it
  bool listCutOff = false;        // the directory held more files than the list
};

/// Asks the survey area and checks that its directory exists on the chosen drive, without
/// creating or removing anything; ends at the LoadNumberQuestion, itself, the MainMenu or, with no
/// drive chosen, the DiskDriveMenu.
Step LoadAreaQuestion(Keltra& k);

/// Asks the sounding number and kind, or FILE for the list; reads, plots and confirms the sounding.
Step LoadNumberQuestion(Keltra& k);

/// Builds the listing of `drive`\`directoryName`: FLD names sorted, DGT names sorted, "EXIT" last,
/// cut off at the lists' capacities (FLD names first).
void BuildFileListing(Keltra& k);

/// The sounding number a listed file name stands for: what lies between the survey-area prefix
/// (up to 4 characters of `directoryName`) and the dot; for a name that does not begin with that
/// prefix (a file of other origin), the whole base name.
std::string SoundingNumberOfFile(std::string_view fileName, std::string_view directoryName);

}  // namespace keltra
