#pragma once

// A small survey area made from exact layered-earth curves, for the survey tool's tests: field
// and digitized soundings in metres and feet, a bad file among them.

#include <filesystem>
#include <string>
#include <vector>

namespace survey_fixture {

/// A layered earth: resistivities from the top, depths of the interfaces (one fewer).
struct Earth {
  std::vector<double> resistivities;
  std::vector<double> depths;
};

/// One sounding of the survey: its file name, kind and the earth its curve comes from.
struct Sounding {
  std::string fileName;
  std::string unit;  // "METERS" or "FEET"
  Earth earth;
  bool good = true;  // false for the files that must fail
};

/// The soundings WriteSurvey writes, in order of sounding number.
std::vector<Sounding> SurveySoundings();

/// Writes the survey into `directory` (created when missing), named NORTHVAL by its caller:
/// NORT1.FLD, NORT2.DGT, NORT3.FLD (a fit that the exact response finds wanting), NORT4.FLD
/// (ends inside a point), NORT5.FLD (two points), NORT10.FLD, NORT12B.FLD (feet).
void WriteSurvey(const std::filesystem::path& directory);

/// Writes a profile of twelve field soundings into `directory` (named PROFILE by its caller),
/// PROF1.FLD to PROF12.FLD, and `profile.csv` beside them placing them 50 m apart with a gap of
/// 400 m after the sixth: a resistive basement that steps down from 12 m to 30 m at a fault
/// between soundings 8 and 9, and sounding 4 measured with readings 10 % off (a `check`).
void WriteProfile(const std::filesystem::path& directory);

/// Writes a line of `count` field soundings into `directory` (named LINE by its caller), LINE1.FLD
/// onwards 10 m apart (`line.csv` places them), with 2 % of scatter: sand over clay over a
/// resistive basement of 1500 ohm-m that steps down from 12 m to 30 m at the middle, every tenth
/// sounding beyond it spread to 60 m only (it hardly sees the basement), and the sounding a third
/// of the way along ending inside a point (it fails).
void WriteLine(const std::filesystem::path& directory, int count);

/// The apparent resistivity of a two-layer earth (rho1 over rho2 below depth h) at any
/// electrodes by images, independent of every filter: rho_PP(r) = rho1 [1 + 2 sum k^m r /
/// sqrt(r^2 + (2mh)^2)], combined as K / (2 pi) sum s_i rho_PP(r_i) / r_i.
double TwoLayerImages(double rho1, double rho2, double h, double xa, double xb, double xm,
                      double xn);

/// Writes a survey of soundings of several arrays into `directory` (named ARRAYS by its
/// caller), all of one two-layer earth (100 ohm-m over 10 ohm-m below 6 m) but ARRA3's: ARRA1.FLD
/// (Wenner), ARRA2.CSV (Schlumberger, two MN/2 segments, errors of 2 %), ARRA3.CSV (Wenner, 30
/// ohm-m over 300 below 4 m, semicolons and decimal commas, no errors), ARRA4.OHM
/// (dipole-dipole), ARRA5.TXT (pole-dipole by positions, tabs, a pole at infinity), ARRA6.CSV
/// (a cell that is not a number: it fails) and arrays.csv (their positions, no sounding).
void WriteArraySurvey(const std::filesystem::path& directory);

/// The text of a sounding file: title, unit, one point per line, CR LF, as KELTRA writes it.
std::string SoundingFileText(const std::string& title, const std::string& unit,
                             const std::vector<float>& spacings,
                             const std::vector<float>& resistivities);

}  // namespace survey_fixture
