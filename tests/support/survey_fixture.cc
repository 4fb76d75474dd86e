#include "support/survey_fixture.h"

#include <cmath>
#include <cstdint>
#include <fstream>

#include "keltra/detail/sounding_text.h"
#include "keltra/detail/wenner_filter.h"
#include "keltra/exact_response.h"

namespace survey_fixture {

namespace {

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
  float a = first;
  for (int i = 0; i < count; ++i, a *= keltra::kDigitizingStep) spacings.push_back(a);
  return spacings;
}

const std::vector<float> kMetreSpacings =
    FieldSpacings({1, 1.5f, 2, 3, 4, 6, 8, 10, 15, 20, 30, 40, 60, 80, 100, 150, 200});
const std::vector<float> kFeetSpacings =
    FieldSpacings({3, 5, 7, 10, 15, 20, 30, 50, 70, 100, 150, 200, 300, 500});

void WriteText(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

}  // namespace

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
    const std::string base = s.fileName.substr(0, s.fileName.find('.'));
    const std::string title = "NORTH VALLEY " + base.substr(4);
    std::vector<float> spacings = s.fileName.ends_with(".DGT")
                                      ? DigitizedSpacings(1.0f, 25)
                                      : (s.unit == "FEET" ? kFeetSpacings : kMetreSpacings);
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
    const Earth earth{{150, 25, 800}, {2 + 0.1 * n, basement}};
    std::vector<float> rho = Curve(earth, kMetreSpacings);
    if (n == 4)
      for (std::size_t i = 3; i < rho.size(); i += 3) rho[i] *= i % 2 ? 1.1f : 0.9f;
    const std::string number = std::to_string(n);
    WriteText(directory / ("PROF" + number + ".FLD"),
              SoundingFileText("PROFILE " + number, "METERS", kMetreSpacings, rho));
    positions += number + "," + std::to_string(50 * (n - 1) + (n > 6 ? 400 : 0)) + "\n";
  }
  WriteText(directory / "profile.csv", positions);
}

void WriteLine(const std::filesystem::path& directory, int count) {
  std::filesystem::create_directories(directory);
  std::string positions = "number,distance_m\n";
  std::uint32_t state = 12345;  // a fixed sequence of scatter, the same on every machine
  auto scatter = [&state] {
    state = state * 1664525u + 1013904223u;
    return 1 + 0.04 * (static_cast<double>(state >> 8) / (1u << 24) - 0.5);
  };
  for (int n = 1; n <= count; ++n) {
    const double basement = n <= count / 2 ? 12 : 30;
    const Earth earth{{150, 25, 1500}, {2 + 0.5 * std::sin(n / 7.0), basement}};
    // Every tenth sounding beyond the fault spread to 60 m only: it hardly sees the basement.
    std::vector<float> spacings = kMetreSpacings;
    if (n > count / 2 && n % 10 == 0) spacings.resize(13);
    std::vector<float> rho = Curve(earth, spacings);
    for (float& r : rho) r = static_cast<float>(r * scatter());
    const std::string number = std::to_string(n);
    std::string text = SoundingFileText("LINE " + number, "METERS", spacings, rho);
    if (n == count / 3) text += " 250 ";  // a spacing without its resistivity: it fails
    WriteText(directory / ("LINE" + number + ".FLD"), text);
    positions += number + "," + std::to_string(10 * (n - 1)) + "\n";
  }
  WriteText(directory / "line.csv", positions);
}

}  // namespace survey_fixture
