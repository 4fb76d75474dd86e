#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "kelsub/file_picker.h"

namespace keltra {

/// Loading a sounding keeps this for the whole run: the listing of the survey area's files,
/// built once per area, and the picker's page position.
struct LoadingState {
  static constexpr int kListCapacity = 300;  // FLD names, then DGT names, then "EXIT"
  static constexpr int kDgtCapacity = 150;

  /// The file listing belongs to the current survey area; cleared whenever a survey area is asked.
  bool listingLoaded = false;
  std::array<std::string, kListCapacity + 1> fileList;  // element 0 unused
  std::int16_t entryCount = 0;                          // "EXIT" included
  std::array<std::string, kDgtCapacity + 1> dgtNames;   // element 0 unused
  std::int16_t listPosition = 1;                        // entry chosen last; the picker opens on it
  bool listCutOff = false;  // the directory held more files than the list
  kelsub::PickerState picker;
};

}  // namespace keltra
