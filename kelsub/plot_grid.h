#pragma once

#include <array>

#include "keltra/detail/sounding.h"

namespace platform {
class Framebuffer;
}

namespace kelsub {

using keltra::PointArray;

/// Decade boundaries of the log-log plot, numbered from 1 (element 0 unused): x(1) the left edge
/// to x(5) the right edge (four decades), y(1) the bottom edge to y(4) the top edge (three).
using XDecades = std::array<float, 6>;
using YDecades = std::array<float, 5>;

/// Chooses the axis decades for a curve of `count` points (held to 1..45): x starts at the decade
/// of the first spacing and moves one decade to the left when x(4) lies above the last spacing;
/// the middle y decade holds the geometric mean of the smallest and largest resistivity. Each
/// decade is the single-precision number nearest the power of ten it stands for.
/// Points whose spacing or resistivity is zero or negative have no place on logarithmic axes and
/// are passed over; with no such point at all the decades stay 1..10000 and 1..1000.
void ChooseAxisDecades(XDecades& xDecades, YDecades& yDecades, const PointArray& spacings,
                       const PointArray& resistivities, int count);

/// Sets the framebuffer's window to the common logarithms of the decades (y growing upward) and
/// draws, in the mode's default foreground, the frame, the decade lines and the ticks at 2..9 of
/// every decade along the bottom, top, left and right edges (0.065 y decades and 0.05 x decades
/// long). Everything is clipped to the viewport already set. The decades must be positive.
void DrawLogGrid(platform::Framebuffer& framebuffer, const XDecades& xDecades,
                 const YDecades& yDecades);

}  // namespace kelsub
