// The installed headers' functions on keltra::Earth: the contour crossings against MORDAX's own
// routines and an independent reading of the curve, the file texts both ways, and the table of
// what every public function refuses, with its words and its kind.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "keltra/contour_depths.h"
#include "keltra/detail/contour_curve.h"
#include "keltra/detail/contour_values.h"
#include "keltra/earth.h"
#include "keltra/engine.h"
#include "keltra/engine_error.h"
#include "keltra/exact_response.h"
#include "keltra/few_layer_fit.h"
#include "keltra/file_texts.h"

namespace keltra {
namespace {

// Depths are running sums of the thicknesses: 1.5, 4 and 60 give 1.5, 4 - 1.5 = 2.5 and 60 - 4 =
// 56. These numbers are exact in binary, so whole vectors can be compared without a tolerance. A
// single resistivity is a half-space and has no thickness.
TEST(Earth, DepthsAndThicknessesAreOneEarthBothWays) {
  const Earth earth = Earth::FromDepths({10, 200, 30, 5}, std::vector<double>{1.5, 4, 60});
  EXPECT_EQ(earth.thicknesses, (std::vector<double>{1.5, 2.5, 56}));
  EXPECT_EQ(earth.depths(), (std::vector<double>{1.5, 4, 60}));
  EXPECT_TRUE(Earth::FromDepths({42}, {}).thicknesses.empty());
  EXPECT_NO_THROW(CheckEarth(earth));
}

TEST(ContourCrossings, AreMordaxsCrossingsOfTheSameModelToTheBit) {
  const Earth earth{{80, 8, 400, 30, 3000}, {2, 7, 41, 100}};
  const std::vector<double> values = DefaultContourValues();
  ASSERT_EQ(values.size(), 24u);
  // MORDAX's own record of the same model: depths to each bottom from position 1.
  std::array<float, kMaxCurveLayers + 1> depths{}, rho{};
  const std::vector<double> interfaces = earth.depths();
  for (std::size_t i = 0; i < earth.layers(); ++i) {
    rho[i + 1] = static_cast<float>(earth.resistivities[i]);
    // The bottom layer has no lower interface, so 99999 fills its place. The layers above get 2,
    // 9, 50 and 150. Both arrays start at position 1, hence the i + 1.
    depths[i + 1] = i < interfaces.size() ? static_cast<float>(interfaces[i]) : 99999.0f;
  }
  ResistivityCurve curve;
  BuildResistivityCurve(depths, rho, 5, curve);
  ContourDepths found;
  FindContourDepths(curve, PresetContourValues(), found);
  const std::vector<ContourCrossing> crossings = ContourCrossings(earth, values);
  // The counts must agree before the loop indexes both lists. The next check keeps the comparison
  // from passing on an almost empty result.
  ASSERT_EQ(crossings.size(), static_cast<std::size_t>(found.count));
  ASSERT_GT(found.count, 10);
  for (std::size_t i = 0; i < crossings.size(); ++i) {
    EXPECT_EQ(crossings[i].depth, found.depths[i + 1]) << i;
    EXPECT_EQ(crossings[i].value, found.values[i + 1]) << i;
  }
}

// For 30 ohm-m the fraction of the way from 10 to 100 is 0.477 in logarithms. Half a decade of
// depth times that, added to log10(1.58) = 0.199, gives 0.438, a depth of about 2.74 m. The
// half-space at the end has resistivity 42 with 42 among the contour values: equality alone is no
// crossing.
TEST(ContourCrossings, ATwoLayerEarthIsReadHalfADecadeEitherSideOfItsInterface) {
  // The curve: 10 ohm-m at 5 / sqrt(10) m, their geometric mean 100 at the interface (5 m), 1000
  // at 5 sqrt(10) m; straight between them in log depth and log resistivity.
  const Earth earth{{10, 1000}, {5}};
  const std::vector<ContourCrossing> found =
      ContourCrossings(earth, std::vector<double>{30, 100, 300});
  ASSERT_EQ(found.size(), 3u);
  const double top = std::log10(5 / std::sqrt(10.0)), middle = std::log10(5.0);
  // Both segments span the same half decade of depth, so middle - top serves for either one and
  // only the starting depth and the two resistivities change.
  auto depthOf = [&](double value, double from, double fromRho, double toRho) {
    return std::pow(10.0, from + (std::log10(value) - std::log10(fromRho)) /
                                     (std::log10(toRho) - std::log10(fromRho)) * (middle - top));
  };
  EXPECT_NEAR(found[0].depth, depthOf(30, top, 10, 100), 1e-5);
  EXPECT_NEAR(found[1].depth, 5.0, 1e-5);
  EXPECT_NEAR(found[2].depth, depthOf(300, middle, 100, 1000), 1e-4);
  // A half-space crosses nothing.
  EXPECT_TRUE(ContourCrossings(Earth{{42}, {}}, std::vector<double>{10, 42, 100}).empty());
}

TEST(FileTexts, SoundingAndModelTextsReadBackWhatTheyWrite) {
  const SoundingRecord sounding{"North Valley 7", "METERS", {1, 1.5, 2.25}, {120, 98.5, 80.125}};
  const std::string text = TextOfSounding(sounding);
  // The 24 characters are the title's 14, the unit's 6 and two line ends of 2 each. Lines end in
  // carriage return and line feed.
  EXPECT_EQ(text.substr(0, 24), "North Valley 7\r\nMETERS\r\n");
  const SoundingRecord back = SoundingFromText(text);
  EXPECT_EQ(back.title, sounding.title);
  EXPECT_EQ(back.unit, sounding.unit);
  EXPECT_EQ(back.spacings, sounding.spacings);
  EXPECT_EQ(back.resistivities, sounding.resistivities);
  // Any number of points is read, though KELTRA writes 45 at most.
  std::string many = "T\r\nFEET\r\n";
  for (int i = 1; i <= 60; ++i) many += std::to_string(i) + " 50\r\n";
  EXPECT_EQ(SoundingFromText(many).spacings.size(), 60u);

  const ModelRecord model{"North Valley 7", "METERS", Earth{{120, 35.5, 900}, {4, 12}}};
  const std::string lyr = TextOfModel(model);
  // The file stores depths to layer bottoms, and 99999 stands for the bottom layer's. Reading must
  // take it as the end of the earth and not as an interface, so thicknesses 4 and 12 come back as
  // the depths 4 and 16 alone.
  EXPECT_NE(lyr.find(" 99999 "), std::string::npos) << lyr;
  const ModelRecord read = ModelFromText(lyr);
  EXPECT_EQ(read.earth.resistivities, model.earth.resistivities);
  EXPECT_EQ(read.earth.depths(), (std::vector<double>{4, 16}));
}

// Each case pairs a call with a part of its message and its failure kind. A value that is zero,
// negative or NaN is kNotPositive; a wrong count, size or order is kInvalidInput. Indices in the
// messages count from 0, and callers may branch on the kind, so both are checked.
TEST(PublicApi, RefusesWhatIsNoEarthOrNoSoundingNamingTheArgumentThePointAndTheValue) {
  const Earth earth{{100, 10}, {5}};
  const std::vector<double> a{1, 2, 4, 8, 16, 32, 64, 128};
  const WennerResponseAtSpacings response(a);
  // For n layers there are 2n - 1 derivatives per spacing, n resistivities and n - 1 thicknesses.
  // Three per spacing suit a two-layer earth, 8 x 3 = 24 values. The three-layer case below needs
  // 8 x 5 = 40 and must be refused.
  std::vector<double> out(a.size()), shortOut(a.size() - 1), derivatives(a.size() * 3);
  struct Case {
    const char* words;
    EngineFailure failure;
    std::function<void()> call;
  } cases[] = {
      {"earth has no layer", EngineFailure::kInvalidInput,
       [] { ExactWennerResponse(Earth{}, 1.0); }},
      {"earth of 2 layers needs 1 thicknesses, not 0", EngineFailure::kInvalidInput,
       [] {
         ExactWennerResponse(Earth{{1, 2}, {}}, 1.0);
       }},
      {"earth.thicknesses[1] = -3: must be a positive number", EngineFailure::kNotPositive,
       [] {
         ExactWennerResponse(Earth{{1, 2, 3}, {2, -3}}, 1.0);
       }},
      {"earth.resistivities[0] = nan: must be a positive number", EngineFailure::kNotPositive,
       [] {
         // NaN compares false with everything, so a test for "zero or less" would let it through.
         // It has to be refused like a negative value.
         ExactWennerResponse(Earth{{std::nan(""), 2}, {1}}, 1.0);
       }},
      {"spacings[2] = -4: must be a positive number", EngineFailure::kNotPositive,
       [&] {
         ExactWennerResponse(earth, std::vector<double>{1, 2, -4});
       }},
      {"depths[1] = 3: must lie below the interface above", EngineFailure::kInvalidInput,
       [] {
         // The second interface lies above the first, which would make a thickness of 3 - 4 = -1.
         // The message names the depth the caller gave, not the derived thickness.
         Earth::FromDepths({1, 2, 3}, std::vector<double>{4, 3});
       }},
      {"an earth of 3 resistivities needs 2 interface depths, not 1", EngineFailure::kInvalidInput,
       [] {
         Earth::FromDepths({1, 2, 3}, std::vector<double>{4});
       }},
      {"response has 7 values but spacings has 8", EngineFailure::kInvalidInput,
       [&] { response.Response(earth, shortOut); }},
      {"derivatives has 24 values but spacings times the 2n - 1 values has 40",
       EngineFailure::kInvalidInput,
       [&] {
         response.ResponseAndDerivatives(Earth{{1, 2, 3}, {1, 2}}, out, derivatives);
       }},
      {"spacings[1] = 0: must be a positive number", EngineFailure::kNotPositive,
       [] {
         // The spacings are checked on construction, before any earth is given.
         WennerResponseAtSpacings(std::vector<double>{1, 0});
       }},
      {"smooth.thicknesses[0] = 0: must be a positive number", EngineFailure::kNotPositive,
       [&] {
         // The observed response is valid, so only the starting earth can be at fault. The prefix
         // "smooth." tells the caller which argument holds the bad thickness.
         FitFewLayers(a, ExactWennerResponse(earth, a), Earth{{1, 2}, {0}});
       }},
      {"calculated has 2 values but observed has 3", EngineFailure::kInvalidInput,
       [] {
         RmsPercentExact(std::vector<double>{1, 2, 3}, std::vector<double>{1, 2});
       }},
      {"values[2] = 7: is smaller than the value before it", EngineFailure::kInvalidInput,
       [&] {
         ContourCrossings(earth, std::vector<double>{5, 10, 7});
       }},
      {"values[0] = 0: must be a positive number", EngineFailure::kNotPositive,
       [&] {
         // Contours are placed on a logarithmic resistivity scale, where 0 has no position.
         ContourCrossings(earth, std::vector<double>{0, 10});
       }},
      {"36 contour values: at most 35 are taken", EngineFailure::kInvalidInput,
       [&] { ContourCrossings(earth, std::vector<double>(36, 10.0)); }},
      {"an earth of 51 layers: at most 50 are taken", EngineFailure::kInvalidInput,
       [] {
         // Fifty thicknesses match 51 resistivities, so the earth is well formed and only the
         // limit on layers can refuse it. The 46-layer model further down is built the same way.
         ContourCrossings(Earth{std::vector<double>(51, 10.0), std::vector<double>(50, 1.0)},
                          std::vector<double>{10});
       }},
      {"resistivities has 2 values but spacings has 3", EngineFailure::kInvalidInput,
       [] {
         TextOfSounding({"T", "METERS", {1, 2, 3}, {10, 20}});
       }},
      {"a model file of 0 layers: from 1 to 45 are read", EngineFailure::kInvalidInput,
       [] { ModelFromText("T\r\nMETERS\r\n0\r\n"); }},
      {"a model file holds at most 45 layers, not 46", EngineFailure::kInvalidInput,
       [] {
         TextOfModel({"T", "M", Earth{std::vector<double>(46, 1.0), std::vector<double>(45, 1.0)}});
       }},
  };
  for (const Case& c : cases) {
    try {
      c.call();
      // Reached only when the call returns normally. Any exception other than EngineError is not
      // caught here and fails the test as well.
      ADD_FAILURE() << "taken: " << c.words;
    } catch (const EngineError& error) {
      // Searching for a part of the message leaves the text around it free to change, while the
      // argument, position and value stay fixed.
      EXPECT_NE(std::string(error.what()).find(c.words), std::string::npos) << error.what();
      EXPECT_EQ(error.failure(), c.failure) << c.words;
    }
  }
}

}  // namespace
}  // namespace keltra
