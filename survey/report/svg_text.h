#pragma once

// The small pieces every picture of the HTML report is written with: texts made safe for XML,
// numbers written short, and axes whose ticks fall on round numbers.

#include <string>
#include <string_view>
#include <vector>

namespace survey {

/// UTF-8 `text` for XML character data and attribute values: & < > " escaped, control
/// characters shown as "?", invalid sequences as U+FFFD.
std::string XmlText(std::string_view text);

/// A coordinate with one decimal at most ("12", "12.5").
std::string Coordinate(double value);

/// A tick label: up to 4 significant digits, no exponent between 0.001 and 1e7 ("0.5", "2000").
std::string TickLabel(double value);

/// Round numbers for a logarithmic axis from `low` to `high` (both positive): every decade, and
/// the 2 and 5 of each when the axis spans fewer than three decades, and finer steps when even
/// those give fewer than two ticks.
std::vector<double> PlotLogTicks(double low, double high);

/// Round numbers (1, 2 or 5 times a power of ten apart) for a linear axis from `low` to `high`,
/// about `wanted` of them.
std::vector<double> LinearTicks(double low, double high, int wanted);

/// A map from values to pixels, logarithmic or linear: `from` maps to `fromPixel`, `to` to
/// `toPixel` (either may be the larger, for axes that grow down).
class AxisScale {
 public:
  static AxisScale Log(double from, double to, double fromPixel, double toPixel);
  static AxisScale Linear(double from, double to, double fromPixel, double toPixel);
  double operator()(double value) const;
  double from() const { return from_; }
  double to() const { return to_; }

 private:
  AxisScale(bool log, double from, double to, double fromPixel, double toPixel)
      : log_(log), from_(from), to_(to), fromPixel_(fromPixel), toPixel_(toPixel) {}
  bool log_;
  double from_, to_, fromPixel_, toPixel_;
};

/// The decades that hold every value from `low` to `high`: 10^floor(log10 low) to
/// 10^ceil(log10 high), at least one decade wide.
std::pair<double, double> DecadesAround(double low, double high);

}  // namespace survey
