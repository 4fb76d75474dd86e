#pragma once

namespace keltra {

/// Loading a sounding keeps this for the whole run.
struct LoadingState {
  /// The file listing belongs to the current survey area; cleared whenever a survey area is asked.
  bool listingLoaded = false;
};

}  // namespace keltra
