#include "keltra/array_sounding.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <tuple>
#include <utility>

namespace keltra {

namespace {

constexpr std::array<std::pair<ArrayKind, std::string_view>, 6> kNames = {{
    {ArrayKind::kWenner, "wenner"},
    {ArrayKind::kSchlumberger, "schlumberger"},
    {ArrayKind::kDipoleDipole, "dipole-dipole"},
    {ArrayKind::kPoleDipole, "pole-dipole"},
    {ArrayKind::kPolePole, "pole-pole"},
    {ArrayKind::kGeneral, "general"},
}};

bool Finite(double x) { return std::isfinite(x); }

std::string Position(double x) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", x);
  return text;
}

// The largest distance between two electrodes on the line, the scale of "the same place".
double Spread(const Electrodes& e) {
  double low = std::min(e.a, e.m), high = std::max(e.a, e.m);
  for (double x : {e.b, e.n})
    if (Finite(x)) low = std::min(low, x), high = std::max(high, x);
  return high - low;
}

bool Near(double x, double y, double scale) { return std::abs(x - y) <= 1e-6 * scale; }

// The reading seen from A towards M: positions as distances from A in that direction.
Electrodes Oriented(const Electrodes& e) {
  const double sign = e.m >= e.a ? 1.0 : -1.0;
  auto from = [&](double x) { return Finite(x) ? sign * (x - e.a) : x; };
  return {0.0, from(e.b), from(e.m), from(e.n)};
}

// K = 2 pi / (1/AM - 1/BM - 1/AN + 1/BN), a term with B or N at infinity left out; none where
// the geometry is collapsed.
std::optional<double> FactorOf(const Electrodes& e) {
  if (!Finite(e.a) || !Finite(e.m)) return std::nullopt;
  // Terms of the four distances; an electrode at infinity adds none.
  double sum = 0;
  const std::array<std::tuple<double, double, double>, 4> terms = {
      {{e.a, e.m, 1.0}, {e.b, e.m, -1.0}, {e.a, e.n, -1.0}, {e.b, e.n, 1.0}}};
  for (const auto& [current, potential, sign] : terms) {
    if (!Finite(current) || !Finite(potential)) continue;
    const double r = std::abs(potential - current);
    if (r == 0) return std::nullopt;
    sum += sign / r;
  }
  if (Finite(e.m) && Finite(e.n) && e.m == e.n) return std::nullopt;
  if (Finite(e.a) && Finite(e.b) && e.a == e.b) return std::nullopt;
  const double k = 2 * std::numbers::pi / sum;
  // Terms that cancel to rounding leave a factor beyond any real array's.
  if (!Finite(k) || std::abs(sum) * Spread(e) < 1e-12) return std::nullopt;
  return k;
}

}  // namespace

std::string_view ArrayName(ArrayKind array) {
  for (const auto& [kind, name] : kNames)
    if (kind == array) return name;
  return "general";
}

std::optional<ArrayKind> ArrayOfName(std::string_view name) {
  std::string word;
  for (char ch : name) {
    if (ch == ' ' || ch == '_') ch = '-';
    word += ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch;
  }
  for (const auto& [kind, known] : kNames)
    if (word == known) return kind;
  return std::nullopt;
}

std::string CollapsedGeometry(const Electrodes& e) {
  if (!Finite(e.a) || !Finite(e.m)) return "A and M must stand on the line, not at infinity";
  const std::array<std::pair<char, double>, 4> at = {
      {{'A', e.a}, {'B', e.b}, {'M', e.m}, {'N', e.n}}};
  for (std::size_t i = 0; i < at.size(); ++i)
    for (std::size_t j = i + 1; j < at.size(); ++j)
      if (Finite(at[i].second) && at[i].second == at[j].second)
        return std::string(1, at[i].first) + " stands on " + at[j].first + " at " +
               Position(at[i].second);
  if (!FactorOf(e))
    return "the potential difference of these positions is 0 over any uniform earth (K is "
           "infinite)";
  return {};
}

std::optional<double> GeometricFactorIfAny(const Electrodes& electrodes) {
  return FactorOf(electrodes);
}

bool MakesArray(ArrayKind array, const Electrodes& reading) {
  if (!FactorOf(reading)) return false;
  const Electrodes e = Oriented(reading);
  const double s = Spread(reading);
  const bool bOn = Finite(e.b), nOn = Finite(e.n);
  switch (array) {
    case ArrayKind::kWenner:  // A M N B, a apart
      return bOn && nOn && e.m > 0 && Near(e.n, 2 * e.m, s) && Near(e.b, 3 * e.m, s);
    case ArrayKind::kSchlumberger:  // M and N between A and B, about one centre
      return bOn && nOn && Near(e.a + e.b, e.m + e.n, s) && std::abs(e.n - e.m) < std::abs(e.b) &&
             e.m > 0 && e.n > 0 && e.m < e.b && e.n < e.b;
    case ArrayKind::kDipoleDipole: {  // B A M N: dipoles of one length, M beyond A
      if (!bOn || !nOn || e.b >= 0) return false;
      const double length = -e.b;
      return e.m > 0 && Near(e.n - e.m, length, s);
    }
    case ArrayKind::kPoleDipole:  // A, then M and N on one side
      return !bOn && nOn && e.m > 0 && e.n > e.m;
    case ArrayKind::kPolePole: return !bOn && !nOn;
    case ArrayKind::kGeneral: return true;
  }
  return false;
}

ArrayKind ArrayOfElectrodes(std::span<const Electrodes> readings) {
  for (const auto& [kind, name] : kNames) {
    (void)name;
    if (std::all_of(readings.begin(), readings.end(),
                    [kind = kind](const Electrodes& e) { return MakesArray(kind, e); }))
      return kind;
  }
  return ArrayKind::kGeneral;
}

double ArraySpacing(ArrayKind array, const Electrodes& reading) {
  const Electrodes e = Oriented(reading);
  switch (array) {
    case ArrayKind::kWenner:
    case ArrayKind::kPolePole: return std::abs(e.m);
    case ArrayKind::kSchlumberger: return std::abs(e.b) / 2;
    case ArrayKind::kDipoleDipole: return (e.m + e.n) / 2 - e.b / 2;
    case ArrayKind::kPoleDipole: return (e.m + e.n) / 2;
    case ArrayKind::kGeneral: break;
  }
  return Spread(reading) / 2;
}

std::string_view ArraySpacingName(ArrayKind array) {
  switch (array) {
    case ArrayKind::kWenner: return "a";
    case ArrayKind::kSchlumberger: return "AB/2";
    case ArrayKind::kDipoleDipole: return "dipole distance";
    case ArrayKind::kPoleDipole: return "A to MN";
    case ArrayKind::kPolePole: return "AM";
    case ArrayKind::kGeneral: break;
  }
  return "half spread";
}

double SegmentLength(ArrayKind array, const Electrodes& reading) {
  const Electrodes e = Oriented(reading);
  switch (array) {
    case ArrayKind::kSchlumberger: return std::abs(e.n - e.m) / 2;
    case ArrayKind::kDipoleDipole:
    case ArrayKind::kPoleDipole: return std::abs(e.n - e.m);
    default: return 0;
  }
}

std::optional<Electrodes> ArrayElectrodes(ArrayKind array, double spacing, double segment) {
  if (!(spacing > 0)) return std::nullopt;
  switch (array) {
    case ArrayKind::kWenner: return Electrodes{0, 3 * spacing, spacing, 2 * spacing};
    case ArrayKind::kPolePole: return Electrodes{0, kAtInfinity, spacing, kAtInfinity};
    case ArrayKind::kSchlumberger:
      if (!(segment > 0 && segment < spacing)) return std::nullopt;
      return Electrodes{-spacing, spacing, -segment, segment};
    case ArrayKind::kDipoleDipole:  // centres (n + 1) a apart
      if (!(segment > 0 && spacing > segment)) return std::nullopt;
      return Electrodes{0, -segment, spacing - segment, spacing};
    case ArrayKind::kPoleDipole:  // A to the centre of MN: (n + 1/2) a
      if (!(segment > 0 && spacing > segment / 2)) return std::nullopt;
      return Electrodes{0, kAtInfinity, spacing - segment / 2, spacing + segment / 2};
    case ArrayKind::kGeneral: break;
  }
  return std::nullopt;
}

double MedianDepthOfInvestigation(const Electrodes& e) {
  // Over a uniform earth a thin layer at depth z adds to rho_PP(r) in proportion to
  // 4 r z / (r^2 + 4 z^2)^(3/2); its share above depth Z is 1 - r / sqrt(r^2 + 4 Z^2), and the
  // array's the same sum of its four terms as the potential: K / (2 pi) times
  // sum s_i (1 / r_i - 1 / sqrt(r_i^2 + 4 Z^2)), which rises from 0 to 1.
  const std::optional<double> k = FactorOf(e);
  if (!k) return 0;
  const std::array<std::tuple<double, double, double>, 4> terms = {
      {{e.a, e.m, 1.0}, {e.b, e.m, -1.0}, {e.a, e.n, -1.0}, {e.b, e.n, 1.0}}};
  auto above = [&](double depth) {
    double sum = 0;
    for (const auto& [current, potential, sign] : terms) {
      if (!Finite(current) || !Finite(potential)) continue;
      const double r = std::abs(potential - current);
      sum += sign * (1 / r - 1 / std::sqrt(r * r + 4 * depth * depth));
    }
    return *k / (2 * std::numbers::pi) * sum;
  };
  double low = 0, high = Spread(e);
  while (above(high) < 0.5) high *= 2;
  for (int i = 0; i < 100 && high - low > 1e-12 * high; ++i) {
    const double middle = (low + high) / 2;
    (above(middle) < 0.5 ? low : high) = middle;
  }
  return (low + high) / 2;
}

}  // namespace keltra
