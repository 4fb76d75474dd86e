/*
 * Prepares text, numbers and axis scales for SVG drawings. DecadesAround widens a data range to
 * whole powers of ten, AxisScale maps values to pixels, LogTicks and LinearTicks choose the values
 * to mark, and TickLabel and Coordinate write numbers as text. Ranges on a logarithmic axis must
 * be above 0, since their logarithm is taken without a check.
 */
#include "survey/svg_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>

namespace survey {

namespace {

// Code page 437 from 128 to 255, as Unicode.
constexpr char16_t kCodePage437[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Has two- and three-byte forms but no one-byte form, which suffices because the table holds
// nothing below 0xA0. 0x00FC becomes C3 BC and 0x2502 becomes E2 94 82.
void AppendUtf8(std::string& out, char16_t code) {
  if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// Values m x 10^k (m from `steps`) within [low, high].
std::vector<double> Ticks(double low, double high, std::initializer_list<double> steps) {
  std::vector<double> ticks;
  // A decade is added below to allow for rounding in log10; the range test drops what lies
  // outside. Ticks come out in rising order as long as `steps` rises and stays below 10.
  for (int k = static_cast<int>(std::floor(std::log10(low))) - 1;
       k <= static_cast<int>(std::ceil(std::log10(high))); ++k) {
    for (double m : steps) {
      // 10^k by a decimal literal's rounding, so that 0.1 is the double nearest 0.1.
      const double v = m * std::stod("1e" + std::to_string(k));
      // The small tolerance keeps a tick at the very end of the range when that end was computed
      // and is off by rounding.
      if (v >= low * (1 - 1e-9) && v <= high * (1 + 1e-9)) ticks.push_back(v);
    }
  }
  return ticks;
}

}  // namespace

// The input is single-byte text in code page 437, so UTF-8 passed in would be converted a second
// time. Apostrophes stay as they are: the result fits element text and attributes in double
// quotes.
std::string XmlText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    const auto byte = static_cast<unsigned char>(ch);
    if (byte >= 128) {
      AppendUtf8(out, kCodePage437[byte - 128]);
    } else if (byte < 32 || byte == 127) {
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
  char text[32];
  // Rounding comes first so that -0.04, which would print as "-0.0", can be caught as zero and
  // written "0".
  const double rounded = std::round(value * 10) / 10;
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

std::vector<double> LogTicks(double low, double high) {
  std::vector<double> ticks = Ticks(low, high, {1});
  // Finer steps are tried when a range is short: 1 to 1000 has four decades and keeps them, 10 to
  // 200 gives 10, 20, 50, 100, 200, and 12 to 40 needs the last set for 15, 20, 30. A very narrow
  // range can still give one tick or none.
  if (ticks.size() < 4) ticks = Ticks(low, high, {1, 2, 5});
  if (ticks.size() < 2) ticks = Ticks(low, high, {1, 1.5, 2, 3, 5, 7});
  return ticks;
}

std::vector<double> LinearTicks(double low, double high, int wanted) {
  std::vector<double> ticks;
  // An empty or reversed range, or one with NaN, gets a single tick; the logarithm below needs a
  // span above 0.
  if (!(high > low) || wanted < 1) return {low};
  const double raw = (high - low) / wanted;
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  const double ratio = raw / power;
  // The step is 1, 2, 5 or 10 times a power of ten, so `wanted` is an aim and not a limit: 0 to 37
  // with 5 wanted has a raw step of 7.4, takes 5 and gives eight ticks.
  const double step = (ratio < 1.5 ? 1 : ratio < 3.5 ? 2 : ratio < 7.5 ? 5 : 10) * power;
  // Ticks are multiples of the step and not a running sum, so rounding does not build up. Zero is
  // written out because ceil can return -0.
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

// Interpolates without clamping, so a value outside the range lands outside the pixels. Log(1,
// 100, 0, 200) puts 10 at 100. The two ends must differ, or this divides by zero; the pixels may
// run either way.
double AxisScale::operator()(double value) const {
  const double t =
      log_ ? std::log10(value / from_) / std::log10(to_ / from_) : (value - from_) / (to_ - from_);
  return fromPixel_ + t * (toPixel_ - fromPixel_);
}

std::pair<double, double> DecadesAround(double low, double high) {
  // The tolerance keeps an end that misses a power of ten by rounding from gaining a whole decade.
  // 3 and 250 give 1 and 1000.
  double a = std::pow(10.0, std::floor(std::log10(low) + 1e-9));
  double b = std::pow(10.0, std::ceil(std::log10(high) - 1e-9));
  // When both ends fall on one power of ten, as 10 and 10 do, the range is made one decade long so
  // that a logarithmic scale can use it.
  if (!(b > a)) b = a * 10;
  return {a, b};
}

}  // namespace survey
