#pragma once

#include <array>
#include <cstdint>

#include "kelsub/plot_grid.h"
#include "keltra/detail/sounding.h"

namespace keltra {

/// What the last plot left behind: its decades and the logarithms of its points, kept until the
/// next plot.
struct PlotState {
  kelsub::XDecades xDecades{};
  kelsub::YDecades yDecades{};
  keltra::PointArray plotX{};
  keltra::PointArray plotY{};
  std::array<bool, keltra::kMaxPoints + 1> plotted{};  // the point has a place on the log axes
  std::int16_t pointCount = 0;                         // points 1..pointCount of plotX, plotY
};

}  // namespace keltra
