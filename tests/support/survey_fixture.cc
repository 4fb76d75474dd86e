/*
 * Writes small directories of sounding files whose underlying earths are known, along with the
 * position tables that place them. The survey, profile and line turn an Earth into a curve through
 * the exact layered response; the array survey takes its values from a sum of images instead. Each
 * file's text is built in memory, spoilt there if it must fail, and then written in one go.
 * Everything follows from constants, and the scatter starts from the same state in each call, so
 * repeated runs write the same files.
 */
#include "support/survey_fixture.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <limits>
#include <tuple>

#include "keltra/detail/sounding_text.h"
#include "keltra/detail/wenner_filter.h"
#include "keltra/exact_response.h"

namespace survey_fixture {

namespace {

// Turns interface depths into layer thicknesses by differences: depths 2 and 8 give thicknesses 2
// and 6. The depths must increase, or a thickness comes out zero or negative; the basement has a
// resistivity but no thickness.
keltra::Earth ToLayered(const Earth& earth) {
  keltra::Earth layered;
  layered.resistivities = earth.resistivities;
  double above = 0;
  for (double depth : earth.depths) {
    layered.thicknesses.push_back(depth - above);
    above = depth;
  }
  return layered;
}

// The earth's exact Wenner curve at the spacings, in single precision as a file holds it.
std::vector<float> Curve(const Earth& earth, const std::vector<float>& spacings) {
  std::vector<double> a(spacings.begin(), spacings.end());
  const std::vector<double> rho = keltra::ExactWennerResponse(ToLayered(earth), a);
  return std::vector<float>(rho.begin(), rho.end());
}

std::vector<float> FieldSpacings(std::initializer_list<float> values) { return values; }

// 1/8-decade steps from `first`, as KELTRA's digitizing makes them.
std::vector<float> DigitizedSpacings(float first, int count) {
  std::vector<float> spacings;
  // Each spacing is a float product of the one before, so rounding carries along the list. 25
  // values from 1 make 24 steps of 1/8 decade and end near 1000.
  float a = first;
  for (int i = 0; i < count; ++i, a *= keltra::kDigitizingStep) spacings.push_back(a);
  return spacings;
}

const std::vector<float> kMetreSpacings =
    FieldSpacings({1, 1.5f, 2, 3, 4, 6, 8, 10, 15, 20, 30, 40, 60, 80, 100, 150, 200});
const std::vector<float> kFeetSpacings =
    FieldSpacings({3, 5, 7, 10, 15, 20, 30, 50, 70, 100, 150, 200, 300, 500});

// Binary mode keeps the CR LF pairs exactly as built, and an earlier file of the same name is
// replaced.
void WriteText(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

}  // namespace

// The trailing false only marks NORT4 and NORT5 as bad; WriteSurvey does the damage, choosing them
// by file name, so a renamed entry must be changed in both places.
std::vector<Sounding> SurveySoundings() {
  return {
      {"NORT1.FLD", "METERS", {{100, 10, 300}, {2, 8}}},
      {"NORT2.DGT", "METERS", {{50, 500}, {5}}},
      // A very conductive basement: the filter fits within 2 % a model whose exact response
      // misses the curve by more.
      {"NORT3.FLD", "METERS", {{100, 1, 0.1}, {1, 3}}},
      {"NORT4.FLD", "METERS", {{30, 3}, {4}}, false},
      {"NORT5.FLD", "METERS", {{30, 3}, {4}}, false},
      {"NORT10.FLD", "METERS", {{20, 200}, {3}}},
      {"NORT12B.FLD", "FEET", {{200, 20, 2000}, {5, 20}}},
  };
}

// Pairs the lists by index, so there must be at least as many resistivities as spacings. The last
// point also ends in CR LF, so anything appended starts a line of its own.
std::string SoundingFileText(const std::string& title, const std::string& unit,
                             const std::vector<float>& spacings,
                             const std::vector<float>& resistivities) {
  std::string text = title + "\r\n" + unit + "\r\n";
  for (std::size_t i = 0; i < spacings.size(); ++i)
    text += keltra::PointLine(spacings[i], resistivities[i]) + "\r\n";
  return text;
}

void WriteSurvey(const std::filesystem::path& directory) {
  std::filesystem::create_directories(directory);
  for (const Sounding& s : SurveySoundings()) {
    // The title takes what follows the four letters NORT: NORT12B.FLD becomes NORTH VALLEY 12B.
    const std::string base = s.fileName.substr(0, s.fileName.find('.'));
    const std::string title = "NORTH VALLEY " + base.substr(4);
    std::vector<float> spacings = s.fileName.ends_with(".DGT")
                                      ? DigitizedSpacings(1.0f, 25)
                                      : (s.unit == "FEET" ? kFeetSpacings : kMetreSpacings);
    // Shortened before the curve is computed, so that spacings and resistivities stay equal in
    // number.
    if (s.fileName == "NORT5.FLD") spacings.resize(2);
    std::string text = SoundingFileText(title, s.unit, spacings, Curve(s.earth, spacings));
    if (s.fileName == "NORT4.FLD") text += " 150 ";  // a spacing without its resistivity
    WriteText(directory / s.fileName, text);
  }
}

void WriteProfile(const std::filesystem::path& directory) {
  std::filesystem::create_directories(directory);
  std::string positions = "number,distance_m\n";
  for (int n = 1; n <= 12; ++n) {
    const double basement = n <= 8 ? 12 : 30;
    // The top interface sinks from 2.1 at n = 1 to 3.2 at n = 12, so the curves differ even where
    // the basement is level.
    const Earth earth{{150, 25, 800}, {2 + 0.1 * n, basement}};
    std::vector<float> rho = Curve(earth, kMetreSpacings);
    // Changes indexes 3, 6, 9, 12 and 15: odd ones go up by 10 %, even ones down, so the errors
    // alternate along the curve.
    if (n == 4)
      for (std::size_t i = 3; i < rho.size(); i += 3) rho[i] *= i % 2 ? 1.1f : 0.9f;
    const std::string number = std::to_string(n);
    WriteText(directory / ("PROF" + number + ".FLD"),
              SoundingFileText("PROFILE " + number, "METERS", kMetreSpacings, rho));
    // The extra 400 starts at n = 7: sounding 6 lies at 250, sounding 7 at 300 + 400 = 700.
    positions += number + "," + std::to_string(50 * (n - 1) + (n > 6 ? 400 : 0)) + "\n";
  }
  WriteText(directory / "profile.csv", positions);
}

void WriteLine(const std::filesystem::path& directory, int count) {
  std::filesystem::create_directories(directory);
  std::string positions = "number,distance_m\n";
  std::uint32_t state = 12345;  // a fixed sequence of scatter, the same on every machine
  auto scatter = [&state] {
    // Unsigned 32-bit overflow wraps and serves as the generator's modulus; a wider type would
    // change the sequence.
    state = state * 1664525u + 1013904223u;
    // The upper 24 bits over 2^24 give 0 to just under 1, so the factor runs from 0.98 to just
    // under 1.02.
    return 1 + 0.04 * (static_cast<double>(state >> 8) / (1u << 24) - 0.5);
  };
  for (int n = 1; n <= count; ++n) {
    const double basement = n <= count / 2 ? 12 : 30;
    const Earth earth{{150, 25, 1500}, {2 + 0.5 * std::sin(n / 7.0), basement}};
    // Every tenth sounding beyond the fault spread to 60 m only: it hardly sees the basement.
    std::vector<float> spacings = kMetreSpacings;
    // The thirteenth spacing is 60. With a count of 100 this shortens soundings 60, 70, 80, 90 and
    // 100, but not 50.
    if (n > count / 2 && n % 10 == 0) spacings.resize(13);
    std::vector<float> rho = Curve(earth, spacings);
    // The generator runs on from sounding to sounding, so changing the number of readings in one
    // changes the scatter of those after it.
    for (float& r : rho) r = static_cast<float>(r * scatter());
    const std::string number = std::to_string(n);
    std::string text = SoundingFileText("LINE " + number, "METERS", spacings, rho);
    // Integer division: a count of 100 picks sounding 33, and a count below 3 gives 0, which
    // matches none.
    if (n == count / 3) text += " 250 ";  // a spacing without its resistivity: it fails
    WriteText(directory / ("LINE" + number + ".FLD"), text);
    positions += number + "," + std::to_string(10 * (n - 1)) + "\n";
  }
  WriteText(directory / "line.csv", positions);
}

double TwoLayerImages(double rho1, double rho2, double h, double xa, double xb, double xm,
                      double xn) {
  // The reflection coefficient: 100 over 10 gives -90 / 110 = -0.818 and terms of alternating
  // sign, 30 over 300 gives +0.818. Positive resistivities keep it between -1 and 1, so its powers
  // shrink.
  const double k = (rho2 - rho1) / (rho2 + rho1);
  auto pole = [&](double r) {
    double sum = 0, power = 1;
    for (int m = 1; m < 1000000; ++m) {
      power *= k;
      const double term = power * r / std::sqrt(r * r + 4.0 * m * m * h * h);
      sum += term;
      // Stops once a term is too small to change the sum in double precision. For a coefficient of
      // size 0.818 the power alone falls below 1e-17 after about 195 terms.
      if (std::abs(term) < 1e-17 * std::abs(sum) && m > 4) break;
    }
    return rho1 * (1 + 2 * sum);
  };
  double potential = 0, factor = 0;
  // The signs form the potential at xm minus that at xn, for current entering at xa and leaving at
  // xb. A Wenner layout of spacing a has the factor 1/a - 1/2a - 1/2a + 1/a = 1/a. The first
  // element must name the tuple type, since bare braces cannot supply it.
  for (const auto& [current, at, sign] :
       {std::tuple{xa, xm, 1.0}, {xb, xm, -1.0}, {xa, xn, -1.0}, {xb, xn, 1.0}}) {
    // An electrode at infinity adds nothing; without this skip, pole would divide infinity by
    // infinity and make the result NaN.
    if (!std::isfinite(current) || !std::isfinite(at)) continue;
    const double r = std::abs(at - current);
    potential += sign * pole(r) / r;
    factor += sign / r;
  }
  return potential / factor;
}

void WriteArraySurvey(const std::filesystem::path& directory) {
  std::filesystem::create_directories(directory);
  const double rho1 = 100, rho2 = 10, h = 6;
  const double inf = std::numeric_limits<double>::infinity();
  auto value = [](double x) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", x);
    return std::string(text);
  };
  std::vector<float> wenner;
  for (float a : kMetreSpacings)
    wenner.push_back(static_cast<float>(TwoLayerImages(rho1, rho2, h, 0, 3 * a, a, 2 * a)));
  WriteText(directory / "ARRA1.FLD",
            SoundingFileText("ARRAYS 1", "METERS", kMetreSpacings, wenner));

  std::string schlumberger =
      "# title: Arrays 2 (Schlumberger)\n# unit: m\n# x: 120\n# array: schlumberger\n"
      "AB/2 (m),MN/2 (m),rhoa (ohm-m),err (%)\n";
  // Half-spacing 10 occurs with both 0.5 and 2.5, so the two MN/2 segments overlap there.
  for (const auto& [ab2, mn2] : {std::pair{1.5, 0.5},
                                 {2.0, 0.5},
                                 {3.0, 0.5},
                                 {4.0, 0.5},
                                 {6.0, 0.5},
                                 {8.0, 0.5},
                                 {10.0, 0.5},
                                 {10.0, 2.5},
                                 {15.0, 2.5},
                                 {20.0, 2.5},
                                 {30.0, 2.5},
                                 {40.0, 2.5},
                                 {60.0, 2.5},
                                 {80.0, 2.5},
                                 {100.0, 2.5}})
    schlumberger += value(ab2) + "," + value(mn2) + "," +
                    value(TwoLayerImages(rho1, rho2, h, -ab2, ab2, -mn2, mn2)) + ",2\n";
  WriteText(directory / "ARRA2.CSV", schlumberger);

  std::string wennerTable = "# title: Arrays 3\na (m);rho_a\n";
  for (float a : kMetreSpacings) {
    // The separator has to be a semicolon, because the loop below turns each decimal point into a
    // comma: 1.5 becomes 1,5.
    std::string line = value(a) + ";" + value(TwoLayerImages(30, 300, 4, 0, 3 * a, a, 2 * a));
    for (char& ch : line)
      if (ch == '.') ch = ',';
    wennerTable += line + "\n";
  }
  WriteText(directory / "ARRA3.CSV", wennerTable);

  // Dipoles of 2 m, n from 1 to 12, on 40 electrodes 1 m apart.
  std::string unified = "40\n# x y z\n";
  for (int i = 0; i < 40; ++i) unified += std::to_string(i) + " 0 0\n";
  std::string rows;
  int count = 0;
  for (int n = 1; n <= 12; ++n, ++count) {
    // n = 1 uses electrodes 1, 3, 5 and 7; n = 12 reaches number 29, within the 40 listed.
    const int b = 1, a = 3, m = a + 2 * n, nn = m + 2;  // electrode numbers from 1: x = number - 1
    rows += std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(m) + " " +
            std::to_string(nn) + " " +
            value(TwoLayerImages(rho1, rho2, h, a - 1, b - 1, m - 1, nn - 1)) + "\n";
  }
  // The row count stands before the rows in the file, which is why the rows were gathered in a
  // string of their own.
  WriteText(directory / "ARRA4.OHM", unified + std::to_string(count) + "\n# a b m n rhoa\n" + rows);

  std::string poleDipole = "# title: Arrays 5 (pole-dipole)\nxa\txb\txm\txn\tR (ohm)\n";
  for (double n : {1.0, 2.0, 3.0, 4.0, 6.0, 8.0, 10.0, 15.0, 20.0, 30.0}) {
    const double xm = n * 2, xn = xm + 2;
    // The geometric factor of a single current pole: xm = 2 and xn = 4 give 2 pi / (1/2 - 1/4) = 8
    // pi, about 25.1. Dividing by it turns apparent resistivity into the resistance this table
    // lists.
    const double k = 2 * M_PI / (1 / xm - 1 / xn);
    // The two tabs in a row leave the xb cell empty, for the pole at infinity.
    poleDipole += "0\t\t" + value(xm) + "\t" + value(xn) + "\t" +
                  value(TwoLayerImages(rho1, rho2, h, 0, inf, xm, xn) / k) + "\n";
  }
  WriteText(directory / "ARRA5.TXT", poleDipole);

  // The last cell has a letter O in place of a zero; the row before it is well formed.
  WriteText(directory / "ARRA6.CSV", "ab/2,mn/2,rhoa\n1.5,0.5,98.2\n3,0.5,9O.1\n");
  WriteText(directory / "arrays.csv", "number,distance_m\n1,0\n2,50\n3,100\n4,150\n5,200\n6,250\n");
}

}  // namespace survey_fixture
