/*
 * Turns numbers and strings into pieces of SVG: escaped text, short coordinates, tick labels, and
 * pixel positions. An axis is built by giving a range, which DecadesAround can first widen to
 * whole decades, to an AxisScale, whose call operator then places values and ticks. The functions
 * share no state.
 */
#include "survey/report/svg_text.h"

#include "survey/files/text_encoding.h"
#include "survey/section/section_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace survey {

std::string XmlText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char ch : ValidUtf8(text)) {
    // Where char is signed, the bytes of multibyte UTF-8 are negative and would pass for control
    // characters.
    const auto byte = static_cast<unsigned char>(ch);
    if (byte < 32 || byte == 127) {
      out += '?';
    } else if (ch == '&') {
      out += "&amp;";
    } else if (ch == '<') {
      out += "&lt;";
    } else if (ch == '>') {
      out += "&gt;";
    } else if (ch == '"') {
      out += "&quot;";
    } else {
      out += ch;
    }
  }
  return out;
}

std::string Coordinate(double value) {
  // Nothing that is no number reaches an attribute; a stray value is held far off the picture.
  if (!std::isfinite(value)) return "0";
  value = std::clamp(value, -1e6, 1e6);
  char text[32];
  const double rounded = std::round(value * 10) / 10;
  // The test against zero drops the sign of a negative zero: -0.04 rounds to -0.0 and is written
  // "0".
  std::snprintf(text, sizeof text, "%.1f", rounded == 0 ? 0.0 : rounded);
  std::string out = text;
  if (out.ends_with(".0")) out.resize(out.size() - 2);
  return out;
}

std::string TickLabel(double value) {
  char text[32];
  const double magnitude = std::abs(value);
  // %g writes 10000 as 1e+04; round numbers up to ten million read better whole.
  std::snprintf(text, sizeof text, magnitude >= 1e4 && magnitude < 1e7 ? "%.0f" : "%.4g", value);
  const std::string out = text;
  return out == "-0" ? "0" : out;
}

std::vector<double> PlotLogTicks(double low, double high) {
  std::vector<double> ticks = LogTicks(low, high, {1});
  if (ticks.size() < 4) ticks = LogTicks(low, high, {1, 2, 5});
  if (ticks.size() < 2) ticks = LogTicks(low, high, {1, 1.5, 2, 3, 5, 7});
  return ticks;
}

std::vector<double> LinearTicks(double low, double high, int wanted) {
  if (!(high > low) || wanted < 1) return {low};
  const double step = RoundStep(high - low, wanted);
  std::vector<double> ticks;
  // Multiplying a whole k avoids accumulated error, and the tolerance keeps end ticks: with step
  // 0.1, 3 * step slightly exceeds a high of 0.3.
  for (double k = std::ceil(low / step - 1e-9); k * step <= high + step * 1e-9; ++k)
    ticks.push_back(std::abs(k) < 0.5 ? 0.0 : k * step);
  return ticks;
}

AxisScale AxisScale::Log(double from, double to, double fromPixel, double toPixel) {
  return AxisScale(true, from, to, fromPixel, toPixel);
}

AxisScale AxisScale::Linear(double from, double to, double fromPixel, double toPixel) {
  return AxisScale(false, from, to, fromPixel, toPixel);
}

double AxisScale::operator()(double value) const {
  // Not clamped, so values outside the range land beyond the end pixels. On a log axis from 1 to
  // 100, 10 gives t = 0.5.
  const double t =
      log_ ? std::log10(value / from_) / std::log10(to_ / from_) : (value - from_) / (to_ - from_);
  return fromPixel_ + t * (toPixel_ - fromPixel_);
}

std::pair<double, double> DecadesAround(double low, double high) {
  // 3 to 250 becomes 1 to 1000; the tolerance absorbs rounding in log10 at exact powers.
  double a = std::pow(10.0, std::floor(std::log10(low) + 1e-9));
  double b = std::pow(10.0, std::ceil(std::log10(high) - 1e-9));
  // Equal powers, such as 10 and 10, would give a zero-width axis and a division by zero in
  // AxisScale.
  if (!(b > a)) b = a * 10;
  return {a, b};
}

}  // namespace survey
