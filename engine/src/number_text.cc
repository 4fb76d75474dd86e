#include "keltra/detail/number_text.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace keltra {

namespace {

// Significant digits of a float: the fewest (1..7) that read back as the same value, else 7.
struct Digits {
  std::string digits;  // no trailing zeros
  int exponent = 0;    // value = d.ddd x 10^exponent
};

Digits significantDigits(float magnitude) {
  char buffer[32];
  for (int precision = 1; precision <= 7; ++precision) {
    std::snprintf(buffer, sizeof buffer, "%.*e", precision - 1, static_cast<double>(magnitude));
    if (std::strtof(buffer, nullptr) == magnitude) break;
  }
  Digits d;
  const char* p = buffer;
  for (; *p && *p != 'e'; ++p)
    if (*p >= '0' && *p <= '9') d.digits += *p;
  d.exponent = *p == 'e' ? std::atoi(p + 1) : 0;
  while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
  return d;
}

// The decimal a value stands for: the shortest digits that read back as the same value, taken at
// single precision when the value is a single-precision one (every real of the programs is).
// value = d.ddd x 10^exponent. Digits go into a caller's buffer, so a progress line built in the
// middle of an interpretation allocates nothing.
struct Decimal {
  char digits[48];
  int count = 0;
  int exponent = 0;
};

void shortestDecimal(double magnitude, Decimal& d) {
  char buffer[64];
  std::to_chars_result end;
  if (magnitude <= static_cast<double>(FLT_MAX) &&
      static_cast<double>(static_cast<float>(magnitude)) == magnitude)
    end = std::to_chars(buffer, buffer + sizeof buffer, static_cast<float>(magnitude),
                        std::chars_format::scientific);
  else
    end = std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific);
  d.count = 0;
  d.exponent = 0;
  const char* p = buffer;
  for (; p < end.ptr && *p != 'e'; ++p)
    if (*p >= '0' && *p <= '9' && d.count < static_cast<int>(sizeof d.digits))
      d.digits[d.count++] = *p;
  if (p < end.ptr) std::from_chars(p + 1 + (p[1] == '+'), end.ptr, d.exponent);
}

}  // namespace

// The value is rounded as the decimal it stands for, halves away from zero as in a printed table:
// 12.25 gives 12.3, and a 1.005 that the operator reads as 1.005 everywhere else gives 1.01,
// although its binary value lies just below.
std::size_t FixedPointText(double value, int after, char* out, std::size_t room) {
  Decimal d;
  shortestDecimal(std::fabs(value), d);
  int before = d.exponent + 1;  // digits before the point, possibly none or fewer than zero
  const int keep = before + after;
  bool carry = false;  // the rounding carried into a new leading digit
  if (keep < 0) {
    d.count = 0;
  } else if (keep < d.count) {
    const bool up = d.digits[keep] >= '5';
    d.count = keep;
    if (up) {
      int i = keep - 1;
      for (; i >= 0 && d.digits[i] == '9'; --i) d.digits[i] = '0';
      if (i >= 0)
        ++d.digits[i];
      else
        carry = true;
    }
  }
  if (carry) ++before;
  // With a carry the digits read "1" and then the old ones shifted right by one.
  auto digitAt = [&](int position) {
    if (carry) {
      if (position == 0) return '1';
      --position;
    }
    return position >= 0 && position < d.count ? d.digits[position] : '0';
  };
  std::size_t length = 0;
  auto put = [&](char c) {
    if (length + 1 < room) out[length++] = c;
  };
  // A value that rounds to zero prints without a sign.
  bool nonZero = false;
  for (int i = std::min(before, 0); i < before + after && !nonZero; ++i)
    nonZero = digitAt(i) != '0';
  if (std::signbit(value) && nonZero) put('-');
  if (before < 1) put('0');
  for (int i = 0; i < before; ++i) put(digitAt(i));
  if (after > 0) {
    put('.');
    for (int j = 0; j < after; ++j) put(digitAt(before + j));
  }
  if (room > 0) out[length] = '\0';
  return length;
}

namespace {

std::string fixedPoint(double value, int after) {
  // Room for the largest double's digits before the point.
  char text[400];
  const std::size_t length = FixedPointText(value, std::min(after, 40), text, sizeof text);
  return std::string(text, length);
}

std::string formatField(double value, int before, int after) {
  std::string text;
  if (!std::isfinite(value))
    text = std::isnan(value) ? "NAN" : value < 0 ? "-INF" : "INF";
  else
    text = fixedPoint(value, after);
  std::size_t point = text.find('.');
  std::size_t width = point == std::string::npos ? text.size() : point;
  if (width > static_cast<std::size_t>(before)) {
    // No room before the point for the leading zero of a value below 1: drop it.
    if (before == 0 && text.rfind("0.", 0) == 0) return text.substr(1);
    if (before == 1 && text.rfind("-0.", 0) == 0) return "-" + text.substr(2);
    return "%" + text;
  }
  return std::string(static_cast<std::size_t>(before) - width, ' ') + text;
}

}  // namespace

std::string FormatNumber(float value) {
  if (std::isnan(value)) return " NAN ";
  std::string sign = std::signbit(value) && value != 0 ? "-" : " ";
  if (std::isinf(value)) return sign + "INF ";
  if (value == 0) return " 0 ";
  Digits d = significantDigits(std::fabs(value));
  const int n = static_cast<int>(d.digits.size());
  std::string body;
  if (d.exponent >= 7 || d.exponent < -2) {
    body = d.digits.substr(0, 1);
    if (n > 1) body += "." + d.digits.substr(1);
    char e[16];
    std::snprintf(e, sizeof e, "E%c%02d", d.exponent < 0 ? '-' : '+', std::abs(d.exponent));
    body += e;
  } else if (d.exponent >= 0) {
    const int whole = d.exponent + 1;
    body = n >= whole ? d.digits.substr(0, static_cast<std::size_t>(whole))
                      : d.digits + std::string(static_cast<std::size_t>(whole - n), '0');
    if (n > whole) body += "." + d.digits.substr(static_cast<std::size_t>(whole));
  } else {
    body = "." + std::string(static_cast<std::size_t>(-d.exponent - 1), '0') + d.digits;
  }
  return sign + body + " ";
}

std::string FormatTemplate(std::string_view pattern, std::initializer_list<double> values) {
  std::string out;
  auto next = values.begin();
  std::size_t i = 0;
  while (i < pattern.size()) {
    bool startsField =
        pattern[i] == '#' || (pattern[i] == '.' && i + 1 < pattern.size() && pattern[i + 1] == '#');
    if (!startsField) {
      out += pattern[i++];
      continue;
    }
    if (next == values.end()) break;
    int before = 0, after = 0;
    while (i < pattern.size() && pattern[i] == '#') ++before, ++i;
    if (i + 1 < pattern.size() && pattern[i] == '.' && pattern[i + 1] == '#') {
      ++i;
      while (i < pattern.size() && pattern[i] == '#') ++after, ++i;
    }
    out += formatField(*next++, before, after);
  }
  return out;
}

float ValueOf(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  std::size_t start = i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
  }
  if (digits == 0) return 0.0f;
  std::string number(text.substr(start, i - start));
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
    std::size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    std::size_t expStart = j;
    while (j < text.size() && text[j] >= '0' && text[j] <= '9') ++j;
    if (j > expStart) number += "e" + std::string(text.substr(i + 1, j - i - 1));
  }
  double value = std::strtod(number.c_str(), nullptr);  // HUGE_VAL on overflow
  if (std::fabs(value) > static_cast<double>(FLT_MAX))
    return value < 0 ? -std::numeric_limits<float>::infinity()
                     : std::numeric_limits<float>::infinity();
  return static_cast<float>(value);
}

std::int16_t RoundToInteger(float value) {
  if (std::isnan(value)) return 0;
  float rounded = std::nearbyint(value);  // the default rounding mode sends halves to even
  if (rounded > 32767.0f) return 32767;
  if (rounded < -32768.0f) return -32768;
  return static_cast<std::int16_t>(rounded);
}

}  // namespace keltra
