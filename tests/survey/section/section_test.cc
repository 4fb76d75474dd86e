// The section: which models it takes and what their soundings tell of them, its layout (depth
// from the surface, gaps, soundings at one distance), its colours at known places, its contours
// and their labels, a PNG in a real face and an SVG that is well-formed XML with real text.

#include "survey/section/section.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

#include "kelsub/sounding_file.h"
#include "keltra/detail/contour_values.h"
#include "keltra/exact_response.h"
#include "support/survey_fixture.h"
#include "survey/command_line.h"
#include "survey/files/host_files.h"
#include "survey/files/survey_directory.h"
#include "survey/interpret/sounding_interpretation.h"
#include "survey/section/section_contours.h"
#include "survey/section/section_drawing.h"
#include "survey/section/section_font.h"
#include "survey/section/section_layout.h"
#include "survey/section/section_loading.h"
#include "survey/section/section_picture.h"
#include "survey/section/section_positions.h"
#include "survey/section/section_ranges.h"

namespace survey {

using keltra::Earth;

using keltra::Sounding;
namespace {

namespace fs = std::filesystem;

// Tags open and close in order, attributes are quoted, "&" starts an entity, no "<" in text.
bool WellFormedXml(const std::string& xml, std::string& why) {
  // `open` is the stack of elements not yet closed, `at` the place just after the last tag read,
  // and `root` turns true at the first element. Each turn of the loop takes the text up to the
  // next "<" and then that tag. `why` is written on a refusal.
  std::vector<std::string> open;
  std::size_t at = 0;
  bool root = false;
  while (at < xml.size()) {
    const std::size_t lt = xml.find('<', at);
    const std::string text = xml.substr(at, lt == std::string::npos ? std::string::npos : lt - at);
    // Each "&" in the text must begin one of the five entities XML defines by itself. Numeric
    // references such as "&#38;" are refused as well, so the drawing may write only the five
    // names.
    for (std::size_t amp = text.find('&'); amp != std::string::npos;
         amp = text.find('&', amp + 1)) {
      const std::size_t semi = text.find(';', amp);
      // Without a ";" the length is 0, so the entity comes out empty and matches none of the five
      // names: "a & b" is refused this way. For "&lt;" the length is 3 - 0 + 1 = 4, the ";"
      // included.
      const std::string entity = text.substr(amp, semi == std::string::npos ? 0 : semi - amp + 1);
      if (entity != "&amp;" && entity != "&lt;" && entity != "&gt;" && entity != "&quot;" &&
          entity != "&apos;")
        return why = "bad entity in text", false;
    }
    if (!open.empty() || !root) {
      for (char ch : text)
        if (!std::isspace(static_cast<unsigned char>(ch)) && open.empty())
          return why = "text outside the root", false;
    }
    // The loop ends here rather than at the search for "<", so that the text after the last tag
    // has had its entities checked too.
    if (lt == std::string::npos) break;
    const std::size_t gt = xml.find('>', lt);
    if (gt == std::string::npos) return why = "unclosed tag", false;
    std::string tag = xml.substr(lt + 1, gt - lt - 1);
    // `at` moves on before any `continue` below; without that a declaration or a closing tag would
    // be read again for ever.
    at = gt + 1;
    // A declaration such as the one that opens an XML file goes by without touching `open` or
    // `root`, so it neither counts as the root nor needs a closing tag.
    if (tag.starts_with("?")) {
      if (!tag.ends_with("?")) return why = "bad declaration", false;
      continue;
    }
    // Attribute values are quoted and hold no "<".
    int quotes = 0;
    // The comparison adds 1 for each quote. An odd total means a value was left open, as in `rect
    // x="1/`, which has one.
    for (char ch : tag) quotes += ch == '"';
    if (quotes % 2) return why = "unbalanced quotes in <" + tag + ">", false;
    if (tag.starts_with("/")) {
      // A closing tag must name the innermost open element. In "<svg><g></svg></g>" the stack
      // holds svg, g when "/svg" comes, so the back is "g" and the text is refused.
      if (open.empty() || open.back() != tag.substr(1))
        return why = "</" + tag.substr(1) + "> closes nothing open", false;
      open.pop_back();
      continue;
    }
    // An element that closes itself is never pushed, so no closing tag is awaited for it. Its name
    // still ends before the slash: "g/" gives "g".
    const bool empty = tag.ends_with("/");
    const std::string name = tag.substr(0, tag.find_first_of(" /\n"));
    if (name.empty()) return why = "tag without a name", false;
    // An empty stack with `root` set means the root element has been closed already, so this tag
    // would start another one. The test must stand before `root` is set, or the first element
    // would refuse itself.
    if (open.empty() && root) return why = "a second root", false;
    root = true;
    if (!empty) open.push_back(name);
  }
  if (!open.empty()) return why = "<" + open.back() + "> left open", false;
  // An empty string, or one with a declaration alone, has no root and is false here with `why`
  // left as it was.
  return root;
}

// Gives each test a survey directory of its own with four model files, and helpers that add models
// and soundings and load the section. The models come without soundings, so a plain Load also
// reports on that in `messages`; a test that wants a fitted or stale column writes the FLD or DGT
// file itself.
class SectionTest : public ::testing::Test {
 protected:
  // `files` takes the path before the directory is there, since members are set up ahead of the
  // body. The body then clears what a broken-off run may have left and makes the directory anew,
  // and only after that can the models be written.
  SectionTest() : files(Area()) {
    fs::remove_all(Area());
    fs::create_directories(Area());
    // One depth is given per layer, the last layer's being 99999. That one is no interface:
    // AREA2's column is expected to have the depths 3, 10 and 30 only.
    Model("AREA1.LYR", "METERS", {2, 10, 99999}, {10, 100, 1000});
    Model("AREA2.LYR", "METERS", {3, 10, 30, 99999}, {50, 50, 500, 500});
    Model("AREA10.LYR", "METERS", {1, 5, 20, 99999}, {400, 40, 100, 20});
    Model("AREA7.LYR", "METERS", {4, 99999}, {30, 300});  // two layers: MORDAX takes no such model
  }
  // The parent goes, not just Area() itself, because the directory named after the test lies one
  // level above "AREA".
  ~SectionTest() override { fs::remove_all(Area().parent_path()); }
  // The running test's name is part of the path, so tests of this fixture run side by side do not
  // share files. It can be asked only while a test is running, which holds for the fixture's
  // constructor and destructor too. The last part, "AREA", is also the survey name that Load
  // passes.
  static fs::path Area() {
    return fs::temp_directory_path() /
           ("section-test-" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name())) /
           "AREA";
  }
  // Writes a model file, replacing one of the same name, which is how tests alter the fixture's
  // models. `depths` and `rhos` must be of equal length, since the count is taken from `depths`
  // and both are read up to it.
  void Model(const std::string& name, const std::string& unit, std::vector<float> depths,
             std::vector<float> rhos) {
    keltra::LayeredModel model;
    model.layerCount = static_cast<std::int16_t>(depths.size());
    for (std::size_t i = 0; i < depths.size(); ++i) {
      // The model's arrays are filled from index 1, so layer 1 stands at [1] and element 0 is left
      // as it was made.
      model.layerDepths[i + 1] = depths[i];
      model.layerResistivities[i + 1] = rhos[i];
    }
    WriteLayeredModelFile(files, name, "AREA " + name, unit, model);
  }
  // A field sounding of the earth given, times `scale`, at 1 to 200 m.
  void Sounding(const std::string& name, const Earth& earth, double scale = 1) {
    // The longest spacing, 200 m, is what the tests on visible depth rest on: half of it, 100 m,
    // is how deep such a column sees.
    const std::vector<float> spacings = {1, 2, 3, 5, 7, 10, 15, 20, 30, 50, 70, 100, 150, 200};
    std::vector<float> rho;
    for (float a : spacings)
      rho.push_back(static_cast<float>(scale * ExactWennerResponse(earth, a)));
    // The readings are the exact response of the earth, so a model equal to that earth fits them
    // to within the file's rounding, and a `scale` of 2 puts every reading at twice the model's
    // curve.
    files.write(name, survey_fixture::SoundingFileText("AREA", "METERS", spacings, rho));
  }
  Section Load(const keltra::ContourValues& contours,
               const std::optional<std::map<std::string, double>>& positions = {}) {
    // Cleared at each call, so after a second Load in one test `messages` holds that load's alone
    // and messages[0] can be checked.
    messages.clear();
    return LoadSection(files, "AREA", contours, positions, messages);
  }

  SurveyFiles files;
  std::vector<std::string> messages;
};

// A section made by hand: columns at the distances given, each of one model and seeing `seen`.
Section HandMade(const std::vector<double>& distances, double seen = 40) {
  // Each column is 10 ohm-m down to 2, 100 down to 10 and 1000 below, so there is one resistivity
  // more than there are depths. Crossings, depth ranges and file names stay empty: a test that
  // needs contours, bars or matching by file adds them itself.
  Section section;
  section.title = "HAND";
  // With this set the distances place the columns; a test that sets it back to false gets a
  // section not drawn by distance.
  section.positioned = true;
  for (std::size_t j = 0; j < distances.size(); ++j) {
    SectionColumn column;
    column.number = std::to_string(j + 1);
    column.distance = distances[j];
    column.depths = {2, 10};
    column.resistivities = {10, 100, 1000};
    column.visibleDepth = seen;
    column.exactRmsPercent = 1.5;
    section.columns.push_back(column);
  }
  return section;
}

// Reads the pixel nearest to a point: rows follow one another from the top, three bytes a pixel.
// In a picture 16 wide, (5, 1) is pixel 1 x 16 + 5 = 21 and starts at byte 63. Both coordinates
// must round to a place on the picture, as nothing here checks them.
Rgb PixelAt(const platform::RgbImage& image, double x, double y) {
  const std::size_t i =
      (static_cast<std::size_t>(std::lround(y)) * static_cast<std::size_t>(image.width) +
       static_cast<std::size_t>(std::lround(x))) *
      3;
  return Rgb{image.rgb[i], image.rgb[i + 1], image.rgb[i + 2]};
}

// Keeps the shapes in the order in which they were drawn. Tests that pick by index, such as
// markers[1] for the second column or lines[6] for a piece of an interface, depend on that.
std::vector<Shape> ShapesOf(const std::vector<Shape>& shapes, const std::string& group) {
  std::vector<Shape> found;
  for (const Shape& s : shapes)
    if (s.group == group) found.push_back(s);
  return found;
}

// Sorted as text, AREA10 would come before AREA2; the columns must follow the number's value.
// AREA7 has two layers and must be missing with a message, not stop the load.
TEST_F(SectionTest, ModelsInOrderOfNumberAndTheRefusedOneLeftOut) {
  const Section section = Load(keltra::ContourValues{});
  ASSERT_EQ(section.columns.size(), 3u);
  EXPECT_EQ(section.columns[0].number, "1");
  EXPECT_EQ(section.columns[1].number, "2");
  EXPECT_EQ(section.columns[2].number, "10");
  // Searched for rather than compared whole, because the three drawn models have no soundings here
  // and bring messages of their own.
  EXPECT_NE(std::find(messages.begin(), messages.end(),
                      "left out AREA7.LYR: MORDAX takes no model of fewer than 3 layers"),
            messages.end());
  EXPECT_EQ(section.columns[1].depths, (std::vector<double>{3, 10, 30}));
}

TEST_F(SectionTest, TheModelsUnitInAnyOfItsWords) {
  // A hand-edited unit line in feet among models in metres: drawn in metres, not 3.3 times deep.
  Model("AREA2.LYR", "feet", {3, 10, 30, 99999}, {50, 50, 500, 500});
  // A unit that is neither feet nor metres costs the model its column, as no scale is known for
  // its depths. Columns 1 and 2 remain, so columns[1] is the model in feet.
  Model("AREA10.LYR", "YARDS", {1, 5, 20, 99999}, {400, 40, 100, 20});
  const Section section = Load(keltra::ContourValues{});
  ASSERT_EQ(section.columns.size(), 2u);
  EXPECT_EQ(section.depthUnit, DepthUnit::kMetres);
  // 30 ft are 30 x 0.3048 = 9.144 m. With units mixed the section is in metres and the model in
  // feet is converted.
  EXPECT_NEAR(section.columns[1].depths[2], 30 * 0.3048, 1e-9);
  EXPECT_NE(std::find(messages.begin(), messages.end(),
                      "left out AREA10.LYR: its unit line \"YARDS\" is neither feet nor metres"),
            messages.end())
      << ::testing::PrintToString(messages);
}

TEST_F(SectionTest, TheAxesSayTheDepthsUnitAndWhetherTheSoundingsStandAtDistances) {
  // Draws the section with the default options and returns the words of one group, leaving out its
  // lines and other marks.
  auto texts = [](const Section& section, const std::string& group) {
    std::vector<std::string> found;
    for (const Shape& s : ShapesOf(DrawSection(section, LayOutSection(section, {}), {}), group))
      if (s.kind == Shape::Kind::kText) found.push_back(s.text);
    return found;
  };
  auto has = [](const std::vector<std::string>& v, const std::string& text) {
    return std::find(v.begin(), v.end(), text) != v.end();
  };
  const Section metres = Load(keltra::ContourValues{});
  EXPECT_TRUE(has(texts(metres, "depth-axis"), "Depth (m)"));
  EXPECT_TRUE(has(texts(metres, "sounding-numbers"), "Sounding"));
  // No positions were passed, so the columns stand by number: an axis of distances would claim
  // places that nobody gave.
  EXPECT_TRUE(texts(metres, "distance-axis").empty());
  // Every model in feet: the axis in feet, at the depths as written.
  for (const char* name : {"AREA1.LYR", "AREA2.LYR", "AREA10.LYR"})
    Model(name, "Ft", {3, 10, 30, 99999}, {50, 50, 500, 500});
  // Positions are given for all three numbers, as a sounding without one would be left out of the
  // section.
  const Section feet = Load(keltra::ContourValues{}, ParsePositions("1,0\n2,10\n10,20\n"));
  EXPECT_EQ(feet.depthUnit, DepthUnit::kFeet);
  // Since all the models are in feet nothing is converted: the 30 of the file stays 30. The
  // positions remain in metres, so one picture then carries both units.
  EXPECT_EQ(feet.columns[0].depths[2], 30);
  EXPECT_TRUE(has(texts(feet, "depth-axis"), "Depth (ft)"));
  EXPECT_TRUE(has(texts(feet, "distance-axis"), "Distance (m)"));
}

// Three reasons for a refusal are told apart: depths too far from each other, a value too large,
// and depths out of order. The message must name the one that applies, so that a user knows what
// to mend in the file.
TEST_F(SectionTest, AModelOfValuesNoCurveCanTakeIsLeftOutForItsOwnReason) {
  const std::string range =
      "a depth lies so far from the next that its depth curve leaves the range of the numbers";
  // 1E39 lies beyond the largest float, about 3.4E+38. It is tried once as a depth and once as the
  // resistivity of the last layer.
  const std::string beyond =
      "a depth or resistivity is beyond the range of the numbers a model holds (3.4E+38)";
  const struct {
    const char* layers;
    std::string why;
  } cases[] = {
      {" 1E-30 10\r\n 2 100\r\n 99999 1000\r\n", range},
      {" 2 10\r\n 1E39 100\r\n 99999 1000\r\n", beyond},
      {" 2 10\r\n 10 100\r\n 99999 1E39\r\n", beyond},
      {" 2 10\r\n 1 100\r\n 99999 1000\r\n",
       "its depths do not increase or a value is not positive"},
  };
  for (const auto& c : cases) {
    // Written as raw text because Model() takes floats, which cannot hold 1E39. Each case replaces
    // the same AREA8.LYR, so a case never sees the file of the one before.
    files.write("AREA8.LYR", std::string("AREA 8\r\nMETERS\r\n 3 \r\n") + c.layers);
    const Section section = Load(keltra::ContourValues{});
    // The three good models of the fixture still make their columns, so one bad file does not cost
    // the rest.
    EXPECT_EQ(section.columns.size(), 3u) << c.layers;
    EXPECT_NE(std::find(messages.begin(), messages.end(), "left out AREA8.LYR: " + c.why),
              messages.end())
        << ::testing::PrintToString(messages);
  }
}

TEST_F(SectionTest, TheSoundingTellsHowDeepAColumnSeesHowWellItFitsAndWhetherItIsStale) {
  // Thicknesses of 2 and 8 m put the interfaces at 2 and 10 m, the same as in AREA1's model, so
  // the misfit of column 1 must be small.
  const Earth one{{10, 100, 1000}, {2, 8}};
  Sounding("AREA1.FLD", one);
  // AREA2's four layers are 50, 50, 500, 500 with the only change at 10 m, which is this earth of
  // two layers. Hence the misfit comes from the factor 2 alone.
  Sounding("AREA2.FLD", {{50, 500}, {10}}, 2.0);  // twice what its model gives: a `check`
  // Two points are one fewer than a curve needs. The model is still drawn, but its column has no
  // misfit and a visible depth of 0.
  files.write("AREA10.FLD", "AREA 10\r\nMETERS\r\n1 10\r\n2 20\r\n");
  // AREA1.FLD was measured before its model was saved (or copied with it, a moment after),
  // AREA2.FLD again after.
  const auto saved = fs::last_write_time(Area() / "AREA2.LYR");
  fs::last_write_time(Area() / "AREA1.FLD",
                      fs::last_write_time(Area() / "AREA1.LYR") + std::chrono::seconds(1));
  // An hour newer is stale, while the one second of AREA1.FLD is not: no message for AREA1 is
  // expected below.
  fs::last_write_time(Area() / "AREA2.FLD", saved + std::chrono::hours(1));
  const Section section = Load(keltra::ContourValues{});
  ASSERT_EQ(section.columns.size(), 3u);
  const SectionColumn &c1 = section.columns[0], &c2 = section.columns[1], &c10 = section.columns[2];
  EXPECT_DOUBLE_EQ(c1.visibleDepth, 100);  // half of 200 m
  ASSERT_TRUE(c1.exactRmsPercent.has_value());
  EXPECT_LT(*c1.exactRmsPercent, 0.5);  // its model is the earth of its curve, as digitized
  EXPECT_FALSE(c1.check);
  ASSERT_TRUE(c2.exactRmsPercent.has_value());
  EXPECT_GT(*c2.exactRmsPercent, 40);
  EXPECT_TRUE(c2.check);
  EXPECT_FALSE(c10.exactRmsPercent.has_value());
  EXPECT_EQ(c10.visibleDepth, 0);
  // Compared whole, so the order counts as well: messages follow the sounding numbers 2, 7, 10,
  // whatever each one is about, and AREA1 must have none.
  EXPECT_EQ(
      messages,
      (std::vector<std::string>{
          "AREA2.LYR is drawn, but AREA2.FLD is newer: interpret the survey again",
          "left out AREA7.LYR: MORDAX takes no model of fewer than 3 layers",
          "AREA10.LYR is drawn, but its sounding AREA10.FLD now fails (fewer than 3 points: a "
          "curve needs at least 3)"}));
  // With its sounding gone AREA1 gets a message of its own, and as the lowest number it stands at
  // messages[0].
  fs::remove(Area() / "AREA1.FLD");
  Load(keltra::ContourValues{});
  EXPECT_EQ(messages[0],
            "AREA1.LYR is drawn without its misfit: it has no sounding (FLD or DGT file, or one of "
            "any array)");
  // A digitized sounding whose field curve was measured again after the model was saved.
  Sounding("AREA1.DGT", one);
  Sounding("AREA1.FLD", one);
  // The DGT file is older than the model and the FLD file newer. Looking at the DGT file alone
  // would find nothing stale; the message has to name the FLD file. `saved` is AREA2's time, but
  // the fixture wrote both models moments apart, which hours outweigh.
  fs::last_write_time(Area() / "AREA1.DGT", saved - std::chrono::hours(1));
  fs::last_write_time(Area() / "AREA1.FLD", saved + std::chrono::hours(2));
  Load(keltra::ContourValues{});
  EXPECT_EQ(messages[0], "AREA1.LYR is drawn, but AREA1.FLD is newer: interpret the survey again");
}

// The misfit alone would pass this column. Its `check` has to come from the points that were not
// used, so that the section agrees with the row the interpretation reports for the same file.
TEST_F(SectionTest, ASmoothModelOfTheFirst45OfMorePointsIsMarkedCheckAsItsRowIs) {
  std::string text = "AREA 1\r\nMETERS\r\n";
  // Sixty spacings evenly spread in the logarithm, from 300^0 = 1 to 300^1 = 300 m, all at 100
  // ohm-m. A uniform earth is easy to fit, so a poor fit cannot be what causes the `check`.
  for (int i = 0; i < 60; ++i)
    text += keltra::PointLine(static_cast<float>(std::pow(300.0, i / 59.0)), 100) + "\r\n";
  files.write("AREA1.FLD", text);
  const std::string directory = Area().string();
  // `words` holds views, so the directory's text needs a named string that outlives the parsing; a
  // temporary would leave the view pointing at nothing.
  const std::vector<std::string_view> words = {"interpret", directory};
  const InterpretCommand command = ParseCommandLine(words).interpret;
  // AREA1.FLD is the only sounding in the directory, so index 0 is it. Interpreting it replaces
  // the fixture's AREA1.LYR, whose 10, 100 and 1000 ohm-m could not fit a flat curve of 100 within
  // 1 %.
  const SoundingResult row = InterpretSoundingFile(files, FindSoundings(files, "AREA")[0], command);
  ASSERT_EQ(row.status, Status::kCheck) << row.message;
  const Section section = Load(keltra::ContourValues{});
  ASSERT_EQ(section.columns[0].number, "1");
  EXPECT_TRUE(section.columns[0].check);
  EXPECT_LT(*section.columns[0].exactRmsPercent, 1);  // a good fit of what it read
}

TEST_F(SectionTest, AFewLayerModelIsJudgedOnTheFieldPointsItWasFittedTo) {
  // AREA1's DGT file is twice its field curve; its model of three layers was fitted to the field
  // points (the blocky method), and fits them, so the column is no `check`.
  const Earth earth{{10, 100, 1000}, {2, 8}};
  Sounding("AREA1.FLD", earth);
  Sounding("AREA1.DGT", earth, 2.0);
  // Written again after both soundings, so that the model is the last file saved and not one older
  // than its readings.
  Model("AREA1.LYR", "METERS", {2, 10, 99999}, {10, 100, 1000});
  const Section section = Load(keltra::ContourValues{});
  ASSERT_FALSE(section.columns.empty());
  const SectionColumn& c1 = section.columns[0];
  ASSERT_TRUE(c1.exactRmsPercent.has_value());
  // The bound tells the two files apart: the field curve is the exact response of this model,
  // whereas the DGT readings are twice as large and would give a misfit of tens of percent.
  EXPECT_LT(*c1.exactRmsPercent, 0.01);
  EXPECT_FALSE(c1.check);
  EXPECT_DOUBLE_EQ(c1.visibleDepth, 100);  // half the field curve's 200 m
}

TEST(SectionLayout, DepthFromTheSurfaceToRoundNumbersWithTheUnseenGreyed) {
  Section section = HandMade({0, 1, 2}, 40);
  section.positioned = false;
  // The third column sees 20 m and the others 40 m, so at 25 m the same layer must be grey in one
  // column and coloured in another.
  section.columns[2].visibleDepth = 20;
  const SectionLayout linear = LayOutSection(section, {});
  EXPECT_EQ(linear.depthTop, 0);
  EXPECT_EQ(linear.depthBottom, 50);  // 1.2 x 40 = 48, up to the next tick of 10
  EXPECT_EQ(linear.depthStep, 10);
  const platform::RgbImage image =
      RasteriseShapes(DrawSection(section, linear, {}), linear.width, linear.height);
  const double x = linear.columnCentre[2];
  // Each sample lies well inside a layer: 0.5 m is above the interface at 2 m, hence 10 ohm-m, and
  // 15 m is below the one at 10 m, hence 1000.
  EXPECT_EQ(PixelAt(image, x, linear.DepthY(0.5)), linear.ColourOf(10));  // the first layer
  EXPECT_EQ(PixelAt(image, x, linear.DepthY(15)), linear.ColourOf(1000));
  EXPECT_EQ(PixelAt(image, x, linear.DepthY(25)), kUnseenGrey);
  EXPECT_EQ(PixelAt(image, linear.columnCentre[0], linear.DepthY(25)), linear.ColourOf(1000));
  // The axis runs on to 50, past the 40 m this column sees, so 45 m is on the plot but must be
  // grey.
  EXPECT_EQ(PixelAt(image, linear.columnCentre[0], linear.DepthY(45)), kUnseenGrey);

  SectionOptions log;
  log.depthScale = DepthScale::kLog;
  const SectionLayout l = LayOutSection(section, log);
  EXPECT_EQ(l.depthTop, 1);      // a 1-2-5 value below half the shallowest interface
  EXPECT_EQ(l.depthBottom, 50);  // and above 48
  // On a logarithmic scale the middle between 1 and 50 is their geometric mean, sqrt(1 x 50) =
  // 7.07, so that depth must fall at half the plot's height.
  EXPECT_NEAR(l.DepthY(std::sqrt(50.0)), l.plotTop + l.plotHeight / 2.0, 1e-9);
}

TEST(SectionLayout, AGapIsLeftWhiteAndSoundingsAtOneDistanceStandSideBySide) {
  Section section = HandMade({0, 50, 100, 100, 500, 550});
  // All columns cross 50 ohm-m at the same depth, so there is a contour that could run straight
  // over the gap if nothing held it back.
  for (SectionColumn& c : section.columns) c.crossings = {{5, 50, true}};
  const SectionLayout l = LayOutSection(section, {});
  // The usual step here is 50 m. Only the 400 m between 100 and 500 counts as a gap; the zero step
  // between the two soundings at 100 m must not upset that.
  ASSERT_EQ(l.gaps.size(), 1u);
  EXPECT_EQ(l.gaps[0].first, l.columnRight[3]);
  EXPECT_EQ(l.gaps[0].second, l.columnLeft[4]);
  // Columns reach 25 m to each side, half the usual step. The section then spans -25 to 575, which
  // is 600 m, and the gap 125 to 475, which is 350 m. The pixel of tolerance is for edges rounded
  // to whole pixels.
  EXPECT_NEAR(l.gaps[0].second - l.gaps[0].first, 350 * l.plotWidth / 600.0, 1);
  // The two at 100 m share its width; neighbours meet on whole pixels, so no seam shows.
  EXPECT_NEAR(l.columnRight[2] - l.columnLeft[2], l.columnRight[3] - l.columnLeft[3], 1);
  EXPECT_LT(l.columnCentre[2], l.columnCentre[3]);
  for (std::size_t j = 0; j + 1 < section.columns.size(); ++j) {
    EXPECT_EQ(l.columnLeft[j], std::round(l.columnLeft[j]));
    // Column 3 is the one left of the gap, so its right edge and the next left edge stand apart.
    // All the other neighbours must share an edge exactly.
    if (j != 3) {
      EXPECT_EQ(l.columnRight[j], l.columnLeft[j + 1]) << j;
    }
  }
  const std::vector<Shape> shapes = DrawSection(section, l, {});
  const platform::RgbImage image = RasteriseShapes(shapes, l.width, l.height);
  const double middle = (l.gaps[0].first + l.gaps[0].second) / 2;
  EXPECT_EQ(PixelAt(image, middle - 30, l.DepthY(20)), kWhite);
  bool marked = false;
  for (const Shape& s : ShapesOf(shapes, "gaps")) marked |= s.text == "gap";
  EXPECT_TRUE(marked);
  // The contour joins the columns on either side of the gap, never across it.
  for (const Shape& s : ShapesOf(shapes, "contours"))
    EXPECT_FALSE(s.x0 <= l.gaps[0].first && s.x1 >= l.gaps[0].second) << s.x0 << " " << s.x1;
  // Each column has its marker, its number and its misfit.
  EXPECT_EQ(ShapesOf(shapes, "markers").size(), 6u);
  EXPECT_EQ(ShapesOf(shapes, "sounding-numbers").size(), 7u);  // and the axis title
}

TEST(SectionLayout, WidthAndRangeAsAsked) {
  const Section section = HandMade({0, 10, 20});
  SectionOptions options;
  options.width = 900;
  options.range = std::pair{1.0, 10000.0};
  const SectionLayout l = LayOutSection(section, options);
  EXPECT_EQ(l.width, 900);
  // The range 1 to 10000 has the logarithms 0 to 4, and 100 has 2, so it takes the colour at 2 / 4
  // = 0.5. The range asked for counts here, not the 10 to 1000 of the layers.
  EXPECT_EQ(l.ColourOf(100), Viridis(0.5));
  EXPECT_EQ(l.ColourOf(0.01), Viridis(0));  // beyond the range: its end
  // The colour bar's ticks are a 1-2-5 sequence over the four decades, labelled where room is.
  std::vector<std::string> labels;
  // `upwards` marks text turned on its side. Dropping it leaves the numbers at the ticks without
  // the bar's title.
  for (const Shape& s : ShapesOf(DrawSection(section, l, options), "colour-bar"))
    if (s.kind == Shape::Kind::kText && !s.upwards) labels.push_back(s.text);
  EXPECT_EQ(labels, (std::vector<std::string>{"1", "2", "5", "10", "20", "50", "100", "200", "500",
                                              "1000", "2000", "5000", "10000"}));
}

TEST(SectionDrawing, EveryTextStaysOnThePictureHoweverNarrowAndLongItsTitle) {
  // The step from 30 to 200 makes a gap and the next line a `check` column, so that the texts
  // which go with these are on the picture and measured as well.
  Section section = HandMade({0, 10, 20, 30, 200, 210});
  section.columns[2].check = true;
  const struct {
    int width;
    std::string title;
    bool cut;
  } cases[] = {
      {0, "North Valley, line 3: resistivity section", false},
      {420, "A rather long title for a narrow section that would run into its colour bar", false},
      {320, std::string(20, 'W') + " " + std::string(40, 'W'), true},
  };
  for (const auto& c : cases) {
    SectionOptions options;
    options.width = c.width;
    options.title = c.title;
    const SectionLayout l = LayOutSection(section, options);
    const std::vector<Shape> shapes = DrawSection(section, l, options);
    for (const Shape& s : shapes) {
      if (s.kind != Shape::Kind::kText) continue;
      // The whole box of the text is tested, not its anchor point, since a text anchored at its
      // middle or end can leave the picture although its anchor is on it.
      const TextBox b = BoxOf(s);
      EXPECT_TRUE(b.x0 >= 0 && b.y0 >= 0 && b.x1 <= l.width && b.y1 <= l.height)
          << c.width << ": \"" << s.text << "\" at " << b.x0 << "," << b.y0 << " to " << b.x1 << ","
          << b.y1 << " on " << l.width << " x " << l.height;
    }
    const std::vector<Shape> title = ShapesOf(shapes, "title");
    ASSERT_EQ(title.size(), 1u);
    // The three bytes are the UTF-8 form of the ellipsis, with which a shortened title ends. Only
    // the third title is cut: its run of 40 W has no place to break. In all cases the title stays
    // a single text.
    EXPECT_EQ(title[0].text.ends_with("\xe2\x80\xa6"), c.cut) << title[0].text;
    // The legend keeps all four entries, on more lines where the picture is narrow.
    EXPECT_EQ(ShapesOf(shapes, "legend").size(), 4u);
  }
}

TEST(SectionDrawing, ACheckColumnIsMarkedAndItsMisfitShown) {
  Section section = HandMade({0, 1, 2});
  section.columns[1].check = true;
  section.columns[1].exactRmsPercent = 6.54;
  const SectionLayout l = LayOutSection(section, {});
  const std::vector<Shape> shapes = DrawSection(section, l, {});
  // Looking up by a double works because a misfit is drawn at the very value of `columnCentre`,
  // with no arithmetic in between.
  std::map<double, Shape> misfits;  // by where they stand
  for (const Shape& s : ShapesOf(shapes, "misfits"))
    if (s.anchor == Shape::Anchor::kMiddle) misfits[s.x0] = s;
  // Must hold before the lookups below, since operator[] would add an empty shape for a centre
  // that has no misfit rather than fail. Only texts anchored at the middle are gathered, which are
  // one per column.
  ASSERT_EQ(misfits.size(), 3u);
  // 6.54 is shown with one decimal, as "6.5". Number and marker both turn red in a `check` column,
  // while the others stay black.
  EXPECT_EQ(misfits[l.columnCentre[1]].text, "6.5");
  EXPECT_EQ(misfits[l.columnCentre[1]].colour, kCheckRed);
  EXPECT_EQ(misfits[l.columnCentre[0]].text, "1.5");
  EXPECT_EQ(misfits[l.columnCentre[0]].colour, kBlack);
  EXPECT_EQ(ShapesOf(shapes, "markers")[1].colour, kCheckRed);
}

TEST(SectionDrawing, CrowdedNumbersGiveWayToThoseOfCheckColumns) {
  // 300 columns on 200 pixels: most numbers and misfits are left out, never a check column's.
  std::vector<double> distances;
  for (int j = 0; j < 300; ++j) distances.push_back(j);
  Section section = HandMade(distances);
  // A column in the midst of the crowd, so that its number and misfit can be shown only if its
  // neighbours' give way.
  section.columns[151].check = true;
  SectionOptions options;
  options.width = 400;
  const SectionLayout l = LayOutSection(section, options);
  const std::vector<Shape> shapes = DrawSection(section, l, options);
  for (const char* group : {"sounding-numbers", "misfits"}) {
    const std::vector<Shape> texts = ShapesOf(shapes, group);
    // Out of 300 columns fewer than 100 texts may remain. The count goes with the test of overlaps
    // below: the one shows that labels were dropped, the other that enough were.
    EXPECT_LT(texts.size(), 100u) << group;
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [&](const Shape& s) {
      return s.x0 == l.columnCentre[151] && s.colour == kCheckRed;
    })) << group;
    // Every pair is compared, not just neighbours, because the texts need not be drawn from left
    // to right.
    for (std::size_t a = 0; a < texts.size(); ++a)
      for (std::size_t b = a + 1; b < texts.size(); ++b)
        EXPECT_FALSE(BoxOf(texts[a]).Overlaps(BoxOf(texts[b]))) << group << " " << a << " " << b;
  }
}

TEST(SectionDrawing, DepthRangesAreBarsAcrossTheirInterfaces) {
  Section section = HandMade({0, 1});
  // Only the first column has ranges, one for each of its interfaces at 2 and 10, so exactly two
  // bars are expected in the whole picture.
  section.columns[0].depthRanges = {{1.5, 3}, {8, 14}};
  const SectionLayout l = LayOutSection(section, {});
  std::vector<Shape> bars;
  for (const Shape& s : ShapesOf(DrawSection(section, l, {}), "depth-ranges"))
    if (s.colour == kBlack && s.x0 == s.x1) bars.push_back(s);
  // Black shapes with x0 equal to x1 are the upright strokes of the bars; whatever else is drawn
  // in the group is passed over.
  ASSERT_EQ(bars.size(), 2u);
  EXPECT_DOUBLE_EQ(bars[1].y0, l.DepthY(8));
  EXPECT_DOUBLE_EQ(bars[1].y1, l.DepthY(14));
  EXPECT_DOUBLE_EQ(bars[1].x0, l.columnCentre[0]);
}

TEST(SectionDrawing, ContourLabelsKeepClearOfTheDepthRangeBarsOrStandOverThem) {
  // Columns whose interfaces at 10 m carry bars and the 100 ohm-m contour. Where there is room
  // no label covers a bar; where there is none, the label is drawn over the bars (drawn under
  // it, they made "100" read "I00").
  // Only the one wider step, from 10 to 12.5, leaves room between two bars at 420 pixels.
  std::vector<double> distances;
  for (int j = 0; j <= 10; ++j) distances.push_back(j);
  // Eleven columns stand one apart, and the twelfth 2.5 times as far off, which is the one place
  // with room for a label.
  distances.push_back(12.5);
  Section section = HandMade(distances);
  for (SectionColumn& c : section.columns) {
    c.depthRanges = {{1.5, 2.5}, {8, 12}};
    c.crossings = {{10, 100, true}};
  }
  for (const int width : {420, 320}) {
    SectionOptions options;
    options.width = width;
    const SectionLayout l = LayOutSection(section, options);
    const std::vector<Shape> shapes = DrawSection(section, l, options);
    // Shapes are painted in the order of the list, so a label lies over the bars if it comes after
    // the last of them. Starting `firstLabel` at the size would let a drawing without labels pass,
    // which is why `labels` must not be empty.
    std::size_t lastBar = 0, firstLabel = shapes.size();
    for (std::size_t i = 0; i < shapes.size(); ++i) {
      if (shapes[i].group == "depth-ranges") lastBar = i;
      if (shapes[i].group == "contour-labels") firstLabel = std::min(firstLabel, i);
    }
    const std::vector<Shape> labels = ShapesOf(shapes, "contour-labels");
    ASSERT_FALSE(labels.empty()) << width;
    EXPECT_GT(firstLabel, lastBar);
    // At 320 pixels no place is free, so only the order of drawing is asked for; that labels keep
    // clear of the bars is tested at 420 alone.
    if (width != 420) continue;
    for (const Shape& bar : ShapesOf(shapes, "depth-ranges")) {
      // A line has no width in its end points, so the box is widened by half its stroke on every
      // side to cover what is really painted.
      const double half = bar.lineWidth / 2;
      const TextBox box{std::min(bar.x0, bar.x1) - half, std::min(bar.y0, bar.y1) - half,
                        std::max(bar.x0, bar.x1) + half, std::max(bar.y0, bar.y1) + half};
      for (const Shape& label : labels)
        EXPECT_FALSE(BoxOf(label).Overlaps(box)) << label.text << " at " << label.x0;
    }
  }
}

TEST(SectionRanges, TheJsonsRangesLieOnTheColumnsWhoseModelTheyDescribe) {
  // Five columns of 10, 100 and 1000 ohm-m with interfaces at 2 and 10 (metres); column 2 holds
  // the parts a blocky fit saves its layers as, column 4's sounding was in feet.
  Section section = HandMade({0, 1, 2, 3, 4});
  section.columns[0].fileName = "HAND1.LYR";
  // Lower case on purpose: it must still be matched with HAND2.DGT, so neither the case nor the
  // kind of sounding file decides.
  section.columns[1].fileName = "hand2.lyr";
  // Six interfaces, but the resistivity changes at only two of them: 10 to 100 at 2, and 100 to
  // 1000 at 10. The other four lie between equal values, so the model is the same as one with
  // interfaces at 2 and 10.
  section.columns[1].depths = {1.98, 2, 2.02, 9.9, 10, 10.1};
  section.columns[1].resistivities = {10, 10, 100, 100, 100, 1000, 1000};
  section.columns[2].fileName = "HAND3.LYR";
  section.columns[3].fileName = "HAND4.LYR";
  section.columns[4].fileName = "HAND5.LYR";
  // Builds a sounding from the depths of its interfaces: each range runs from 0.8 to 1.3 times the
  // depth, so 2 gives 1.6 to 2.6 and 10 gives 8 to 13. The last layer has no bottom and thus no
  // range.
  auto sounding = [](std::string file, std::vector<double> bottoms) {
    InterpretedSounding s;
    s.file = std::move(file);
    for (double b : bottoms)
      s.layers.push_back({s.layers.empty() ? 10.0 : 100.0, 90, 110, b, b * 0.8, b * 1.3, {}, {}});
    s.layers.push_back({1000, 900, 1100, {}, {}, {}, {}, {}});
    return s;
  };
  const std::vector<InterpretedSounding> json = {
      sounding("HAND1.FLD", {2, 10}),
      sounding("HAND2.DGT", {2, 10}),
      sounding("HAND3.FLD", {2.5, 10}),  // not the model its LYR file has now
      sounding("HAND4.FLD", {2 / 0.3048, 10 / 0.3048}),
      sounding("HAND5.FLD", {2}),      // one interface of the file's two: another model
      sounding("HAND9.FLD", {2, 10}),  // no column
  };
  std::vector<std::string> messages;
  AddDepthRanges(json, section, messages);
  using Ranges = std::vector<std::pair<double, double>>;
  EXPECT_EQ(section.columns[0].depthRanges, (Ranges{{1.6, 2.6}, {8, 13}}));
  EXPECT_EQ(section.columns[1].depthRanges, (Ranges{{1.6, 2.6}, {8, 13}}));
  EXPECT_TRUE(section.columns[2].depthRanges.empty());
  ASSERT_EQ(section.columns[3].depthRanges.size(), 2u);
  // In feet the bottom is 10 / 0.3048 = 32.8 and its upper limit 42.65, which is 13 m again. The
  // conversion there and back rounds, hence a tolerance where the columns in metres are compared
  // exactly.
  EXPECT_NEAR(section.columns[3].depthRanges[1].second, 13, 1e-9);
  EXPECT_TRUE(section.columns[4].depthRanges.empty());
  // Only a column whose file has a sounding of that name with another model is reported. HAND9,
  // which has no column, brings no message.
  EXPECT_EQ(messages,
            (std::vector<std::string>{
                "no depth ranges for HAND3.LYR: its model is not the one HAND3.FLD has in the "
                "JSON file",
                "no depth ranges for HAND5.LYR: its model is not the one HAND5.FLD has in the "
                "JSON file"}));
}

TEST(SectionRanges, ALineModelBringsItsInterfacesPriorsAndDepthOfInvestigation) {
  for (const DepthUnit unit : {DepthUnit::kMetres, DepthUnit::kFeet}) {
    Section section = HandMade({0, 1});
    section.depthUnit = unit;
    section.columns[0].fileName = "HAND1.LYR";
    section.columns[1].fileName = "HAND2.LYR";
    std::vector<InterpretedSounding> json(2);
    for (std::size_t i = 0; i < 2; ++i) {
      json[i].file = "HAND" + std::to_string(i + 1) + ".FLD";
      // The method "line" is what makes the section a line model; the drawing then joins the
      // interfaces and shows bands where it would show bars.
      json[i].method = "line";
      json[i].doiMetres = 30.48;
      json[i].layers = {{10, 9, 11, 2, 1.8, 2.2, {}, {}},
                        {100, 90, 110, 10, 9, 11, {}, {}},
                        {1000, 900, 1100, {}, {}, {}, {}, {}}};
    }
    // The known depth is the bottom of the second layer, 10, so it must appear in `priorDepths` of
    // this column and of no other.
    json[1].layers[1].priors = {"bottom"};
    std::vector<std::string> messages;
    AddDepthRanges(json, section, messages);
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(section.lineModel);
    for (const SectionColumn& c : section.columns) {
      EXPECT_TRUE(c.seenFromModel);
      // The depth of investigation is told in metres whatever the section's unit, so in a section
      // in feet 30.48 becomes 100. It replaces the 40 that HandMade gave the column. The layers'
      // bottoms agree with the model's 2 and 10 as they stand and are not converted.
      EXPECT_NEAR(c.visibleDepth, unit == DepthUnit::kFeet ? 100 : 30.48, 1e-9);
      EXPECT_EQ(c.interfaces, (std::vector<double>{2, 10}));
    }
    EXPECT_TRUE(section.columns[0].priorDepths.empty());
    EXPECT_EQ(section.columns[1].priorDepths, std::vector<double>{10});
  }
}

TEST(SectionDrawing, ALineModelsInterfacesAreJoinedOverBandsWithItsBoreholes) {
  Section section = HandMade({0, 1, 2});
  section.lineModel = true;
  for (SectionColumn& c : section.columns) {
    c.interfaces = {2, 10};
    c.depthRanges = {{1.8, 2.2}, {8, 12}};
    c.seenFromModel = true;
  }
  // Moving one interface of the last column makes the second line slope, so the test can tell a
  // joined line from level pieces.
  section.columns[2].interfaces = {2, 14};
  section.columns[1].priorDepths = {10};
  const SectionLayout l = LayOutSection(section, {});
  const std::vector<Shape> shapes = DrawSection(section, l, {});
  EXPECT_TRUE(ShapesOf(shapes, "depth-ranges").empty());  // bands, not bars
  std::vector<Shape> lines;
  for (const Shape& s : ShapesOf(shapes, "line-interfaces"))
    if (s.colour == kBlack) lines.push_back(s);
  // Two interfaces, each from the first column's left edge through the centres to the last's
  // right edge: four pieces.
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_DOUBLE_EQ(lines[0].x0, l.columnLeft[0]);
  EXPECT_DOUBLE_EQ(lines[3].x1, l.columnRight[2]);
  // Pieces come interface by interface, four to each, so index 6 is 4 + 2: the third piece of the
  // second interface, from the middle column's centre at 10 m to the last one's at 14 m.
  EXPECT_DOUBLE_EQ(lines[6].x0, l.columnCentre[1]);
  EXPECT_DOUBLE_EQ(lines[6].y1, l.DepthY(14));
  const std::vector<Shape> bands = ShapesOf(shapes, "line-ranges");
  // One polygon per interface for the whole line, not one per column. It is partly see-through so
  // that the colours of the layers still show, and its outline starts on the upper limit, 8 m.
  ASSERT_EQ(bands.size(), 2u);
  EXPECT_LT(bands[1].opacity, 1);
  EXPECT_DOUBLE_EQ(bands[1].points.front().second, l.DepthY(8));
  bool labelled = false;
  for (const Shape& s : ShapesOf(shapes, "boreholes")) labelled |= s.text == "10 m";
  EXPECT_TRUE(labelled);
  std::vector<std::string> legend;
  for (const LegendEntry& e : l.legend) legend.push_back(e.text);
  for (const char* text :
       {"grey: below the depth of investigation of each model (its sensitivity)",
        "lines: the line's interfaces, bands their ranges", "borehole: a depth known (prior)"})
    EXPECT_NE(std::find(legend.begin(), legend.end(), text), legend.end()) << text;
  // The band is laid over the layers in the picture: lighter than the layer, not white.
  const platform::RgbImage png = RasteriseShapes(shapes, l.width, l.height);
  const double x = (l.columnCentre[0] + l.columnCentre[1]) / 2, y = l.DepthY(11);
  const Rgb over = PixelAt(png, x, y), layer = l.ColourOf(100);
  EXPECT_GT(over.r + over.g + over.b, layer.r + layer.g + layer.b);
  EXPECT_FALSE(over == kWhite);
}

TEST_F(SectionTest, ContoursJoinNeighboursAndTheSvgIsWellFormedWithRealText) {
  const Section section = Load(keltra::PresetContourValues());
  // MORDAX's own depths: sounding 1 (10, 100, 1000 ohm-m at 2 and 10 m) passes 100 at 4.5 m.
  bool found = false;
  // The layer of 100 ohm-m runs from 2 to 10 m, and its middle on a logarithmic depth scale is
  // sqrt(2 x 10) = 4.472, where the contour passes. If the value were crossed more than once, the
  // last crossing would decide `found`.
  for (const SectionColumn::Crossing& c : section.columns[0].crossings)
    if (c.value == 100) found = std::abs(c.depth - 4.472) < 0.01 && c.rising;
  EXPECT_TRUE(found);
  SectionOptions options;
  // The literal is split because a hexadecimal escape takes all the hex digits that follow:
  // without the break "\xbcd" would be read as one escape.
  options.title =
      "S\xc3\xbc"
      "d <1> \xff";  // UTF-8, a sign XML escapes, a byte that is no UTF-8
  const SectionLayout layout = LayOutSection(section, options);
  const std::vector<Shape> shapes = DrawSection(section, layout, options);
  // 100 ohm-m rises through soundings 1 and 2: one line joins their crossings.
  const double x0 = layout.columnCentre[0], x1 = layout.columnCentre[1];
  int joins = 0;
  for (const Shape& s : ShapesOf(shapes, "contours"))
    if (s.x0 == x0 && s.x1 == x1 && std::abs(s.y0 - layout.DepthY(4.472)) < 0.1) ++joins;
  EXPECT_EQ(joins, 2);  // its dark edge and its light middle
  // SectionSvg is given the section and the options, not `layout`. That its size and texts agree
  // with the layout made above shows that the same options lead to the same picture.
  const std::string svg = SectionSvg(section, options);
  std::string why;
  EXPECT_TRUE(WellFormedXml(svg, why)) << why;
  EXPECT_NE(
      svg.find("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(layout.width) +
               "\" height=\"" + std::to_string(layout.height) + "\""),
      std::string::npos);
  EXPECT_NE(svg.find("font-family=\"DejaVu Sans, "), std::string::npos);
  EXPECT_NE(svg.find("<g class=\"layers\" shape-rendering=\"crispEdges\">"), std::string::npos);
  EXPECT_NE(svg.find(">100</text>"), std::string::npos);
  EXPECT_NE(svg.find(">Depth (m)</text>"), std::string::npos);
  EXPECT_NE(svg.find("rotate(-90"), std::string::npos);
  // The title in the file has "<" and ">" as entities, and the byte 0xFF, which no UTF-8 text can
  // hold, has become the replacement character, EF BF BD. Left as it was, it would make the file
  // unreadable for XML readers.
  EXPECT_NE(svg.find(">S\xc3\xbc"
                     "d &lt;1&gt; \xef\xbf\xbd</text>"),
            std::string::npos);
  // The checker itself refuses what is not well-formed.
  EXPECT_FALSE(WellFormedXml("<svg><g></svg></g>", why));
  // These cases guard the test itself: a checker that accepted everything would let any SVG pass.
  // A bare "&" and a quote never closed are each refused by a different branch.
  EXPECT_FALSE(WellFormedXml("<svg><text>a & b</text></svg>", why));
  EXPECT_FALSE(WellFormedXml("<svg><rect x=\"1/></svg>", why));
}

TEST_F(SectionTest, ThePngIsTheSameLayoutWithTextInARealFace) {
  const Section section = Load(keltra::ContourValues{});
  const SectionLayout layout = LayOutSection(section, {});
  const std::string png = SectionPng(section, {});
  // The size is read from bytes 16 to 23 below, so at least these must be there.
  ASSERT_GT(png.size(), 24u);
  // PNG numbers have their highest byte first. Each char goes through unsigned char, since a byte
  // above 127 could otherwise be negative and fill the upper bits.
  auto bigEndian = [&](std::size_t at) {
    return (static_cast<unsigned char>(png[at]) << 24) |
           (static_cast<unsigned char>(png[at + 1]) << 16) |
           (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
  };
  EXPECT_EQ(png.substr(1, 3), "PNG");
  // The signature takes 8 bytes, and the length and type of the first chunk 4 each, so its data
  // start at byte 16: the width, then the height at 20.
  EXPECT_EQ(bigEndian(16), layout.width);
  EXPECT_EQ(bigEndian(20), layout.height);
  // The title is set anti-aliased (grey edges, as a bitmap font has none) and about as wide as
  // the layout measured it.
  platform::RgbImage image;
  image.width = layout.width, image.height = layout.height;
  image.rgb.assign(static_cast<std::size_t>(layout.width * layout.height) * 3, 255);
  const std::string title = "AREA: resistivity section";
  ASSERT_TRUE(DrawText(image, 10, 30, title, 15, kBlack, false)) << "no DejaVu Sans";
  // `left` and `right` start at the wrong ends, so the first inked pixel sets both. If nothing
  // were drawn, `right - left` would be negative and the comparison of widths would fail.
  int left = layout.width, right = 0, greys = 0;
  for (int y = 10; y < 36; ++y)
    for (int x = 0; x < layout.width; ++x) {
      const Rgb c = PixelAt(image, x, y);
      if (c == kWhite) continue;
      left = std::min(left, x), right = std::max(right, x);
      // A pixel neither white nor black is the soft edge of a letter; the number of them tells a
      // real face from a bitmap font.
      greys += c != kBlack;
    }
  EXPECT_GT(greys, 20);
  // What is compared is the span of the ink with the width measured for the layout; the two need
  // not agree to the pixel, so 4 are allowed.
  EXPECT_NEAR(right - left, TextWidth(title, 15), 4);
}

TEST(SectionPicture, ThePolygonAndTheRectsFillTheirPixels) {
  Shape triangle;
  triangle.kind = Shape::Kind::kPolygon;
  triangle.points = {{0, 0}, {10, 0}, {5, 10}};
  Shape rect;
  // Kind and colour are left at their defaults, which the pixels below show to be a filled black
  // rectangle. It covers columns 12 to 14 and rows 2 and 3.
  rect.x0 = 12, rect.y0 = 2, rect.x1 = 15, rect.y1 = 4;
  const platform::RgbImage image = RasteriseShapes({triangle, rect}, 16, 12);
  EXPECT_EQ(PixelAt(image, 5, 1), kBlack);
  // The triangle points downwards. In row 8 its sides are at x = 4 and x = 6, so 5 is inside,
  // while 1, which would be inside the triangle's bounding box, must stay white.
  EXPECT_EQ(PixelAt(image, 5, 8), kBlack);
  EXPECT_EQ(PixelAt(image, 1, 8), kWhite);
  EXPECT_EQ(PixelAt(image, 12, 2), kBlack);
  EXPECT_EQ(PixelAt(image, 14, 3), kBlack);
  EXPECT_EQ(PixelAt(image, 15, 3), kWhite);  // half-open
}

TEST(SectionContours, ACrossingOnlyOneColumnHasIsNotTiedToADeeperOne) {
  // 100 ohm-m rises at 20 m, 22 m and 25 m through three soundings; the middle one also passes it
  // rising at 1 m (a thin resistive skin). The deep crossings join; the shallow one is a mark of
  // its own.
  Section section;
  const std::vector<std::vector<double>> crossings = {{20}, {1, 22}, {25}};
  for (std::size_t j = 0; j < crossings.size(); ++j) {
    SectionColumn column;
    column.number = std::to_string(j + 1);
    column.distance = static_cast<double>(j);
    column.depths = {0.5, 30};
    column.resistivities = {50, 60, 300};
    // The crossings are set by hand and do not follow from the layers above, since only the way in
    // which contours join them is tested here.
    for (double depth : crossings[j]) column.crossings.push_back({depth, 100, true});
    section.columns.push_back(column);
  }
  const SectionLayout layout = LayOutSection(section, {});
  std::vector<std::array<double, 4>> lines;
  // A contour is drawn twice, as a dark edge and a light middle. Taking only the strokes wider
  // than 1 counts each line once.
  for (const Shape& s : ShapesOf(DrawSection(section, layout, {}), "contours"))
    if (s.lineWidth > 1) lines.push_back({s.x0, s.y0, s.x1, s.y1});
  // Tells whether a line runs from one point to another, from left to right, with depths turned
  // into pixels by the layout. A hundredth of a pixel is allowed for rounding.
  auto drawn = [&](double xa, double da, double xb, double db) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::array<double, 4>& l) {
      return std::abs(l[0] - xa) < 0.01 && std::abs(l[1] - layout.DepthY(da)) < 0.01 &&
             std::abs(l[2] - xb) < 0.01 && std::abs(l[3] - layout.DepthY(db)) < 0.01;
    });
  };
  const std::vector<double>& x = layout.columnCentre;
  // Joining in order of depth would tie the 20 m of the first column to the 1 m of the second and
  // leave 22 m alone.
  EXPECT_TRUE(drawn(x[0], 20, x[1], 22));
  EXPECT_TRUE(drawn(x[1], 22, x[2], 25));
  EXPECT_TRUE(drawn(x[1] - 8, 1, x[1] + 8, 1));  // the shallow one's own mark
  // Two joins and one mark, and nothing more: a further line would mean that the shallow crossing
  // was tied to something after all.
  EXPECT_EQ(lines.size(), 3u);
  // The mark's label stands beside it, not over it.
  const std::vector<Shape> labels = ShapesOf(DrawSection(section, layout, {}), "contour-labels");
  // One label for the joined contour and one for the mark. The box below is the mark itself, 16
  // pixels wide and 2 high.
  ASSERT_EQ(labels.size(), 2u);
  const TextBox markBox{x[1] - 8, layout.DepthY(1) - 1, x[1] + 8, layout.DepthY(1) + 1};
  for (const Shape& label : labels) EXPECT_FALSE(BoxOf(label).Overlaps(markBox)) << label.x0;
}

TEST(SectionContours, LabelsStayInsideTheFrameAndNeverOverlapNorDoLinesGoBelowWhatIsSeen) {
  // The profile of the docs' picture: a fault, a gap, a noisy sounding, many contour values.
  // Runs of the suite in other build folders may be here at the same time.
  const fs::path area = fs::temp_directory_path() /
                        ("section-test-profile-" + std::to_string(::getpid())) / "PROFILE";
  fs::remove_all(area);
  survey_fixture::WriteProfile(area);
  const SurveyFiles files(area);
  InterpretCommand command;
  // Interpreting writes the models that LoadSection reads next, so a sounding that failed here
  // would be missing there; the test stops at once and names its file.
  for (const SoundingFile& f : FindSoundings(files, "PROFILE"))
    ASSERT_NE(InterpretSoundingFile(files, f, command).status, Status::kFailed) << f.fileName;
  std::vector<std::string> messages;
  const Section section = LoadSection(files, "PROFILE", keltra::PresetContourValues(),
                                      ParsePositions(ReadHostFile(area / "profile.csv")), messages);
  // `section` holds all that is needed from here on, so the directory can go before the checks,
  // and a check that stops the test leaves nothing behind.
  fs::remove_all(area.parent_path());
  EXPECT_TRUE(messages.empty()) << messages.front();
  ASSERT_EQ(section.columns.size(), 12u);
  EXPECT_TRUE(section.columns[3].check);  // sounding 4, its readings 10 % off
  for (DepthScale scale : {DepthScale::kLinear, DepthScale::kLog}) {
    SectionOptions options;
    options.depthScale = scale;
    const SectionLayout l = LayOutSection(section, options);
    EXPECT_EQ(l.gaps.size(), 1u);
    std::vector<Shape> lines, labels;
    // Contours are drawn on their own, not through DrawSection, so lines and labels arrive apart
    // and no other shapes need sorting out.
    DrawContours(section, l, lines, labels);
    EXPECT_GT(labels.size(), 10u);
    for (std::size_t a = 0; a < labels.size(); ++a) {
      const TextBox box = BoxOf(labels[a]);
      EXPECT_GE(box.x0, l.plotLeft);
      EXPECT_LE(box.x1, l.plotLeft + l.plotWidth);
      EXPECT_GE(box.y0, l.plotTop);
      EXPECT_LE(box.y1, l.plotTop + l.plotHeight);
      for (std::size_t b = a + 1; b < labels.size(); ++b)
        EXPECT_FALSE(box.Overlaps(BoxOf(labels[b]))) << labels[a].text << " " << labels[b].text;
    }
    const double seen = l.DepthY(section.columns[0].visibleDepth);
    for (const Shape& s : lines) {
      // Pixels count downwards, so "not below what is seen" means a y no greater than that
      // depth's. The tiny allowance is for rounding.
      EXPECT_LE(std::max(s.y0, s.y1), seen + 1e-9);
      EXPECT_GE(std::min(s.y0, s.y1), l.plotTop);
    }
  }
}

TEST(ParsePositions, RefusesWhatIsNoPosition) {
  // Refused are a distance that is no number, a sounding number given twice, and a line without a
  // number.
  EXPECT_THROW(ParsePositions("1,0\n2,x\n"), std::runtime_error);
  EXPECT_THROW(ParsePositions("1,0\n1,5\n"), std::runtime_error);
  EXPECT_THROW(ParsePositions("1,0\n,5\n"), std::runtime_error);
  // Accepted are line ends with a carriage return, negative distances, exponents and letters in a
  // number. Numbers are kept in upper case, so "12b" is found as "12B".
  EXPECT_EQ(ParsePositions("1,-5.5\r\n12b,1e2\r\n").at("12B"), 100);
}

TEST_F(SectionTest, PositionsPlaceTheColumnsAndSoundingsWithoutOneAreLeftOut) {
  // The heading, the comment line and the blank line are passed over, and the space before a
  // distance does no harm: three positions remain.
  const auto positions =
      ParsePositions("number,distance_m\n# line 3 is sounding 10\n10, 0\n1,100\n\n2,100\n");
  const Section section = Load(keltra::ContourValues{}, positions);
  ASSERT_EQ(section.columns.size(), 3u);
  // With positions the columns stand by distance, not by number: sounding 10 at 0 m comes first.
  // Soundings 1 and 2 share 100 m and keep the order of their numbers.
  EXPECT_EQ(section.columns[0].number, "10");
  EXPECT_EQ(section.columns[2].number, "2");
  EXPECT_EQ(messages.back(), "soundings 1 and 2 stand at one distance (100 m): drawn side by side");
  const auto some = ParsePositions("1,0\n2,10\n");
  Load(keltra::ContourValues{}, some);
  EXPECT_NE(std::find(messages.begin(), messages.end(),
                      "left out AREA10.LYR: no position for sounding 10"),
            messages.end());
}

TEST(SectionDrawing, AnUnresolvedValueIsHatchedFadedAndLeftOutOfTheColourScale) {
  // The second column's half-space at the fit's limit, and a layer below what the first column
  // sees: neither sets the scale, which runs over 10 to 100 ohm-m.
  Section section = HandMade({0, 10, 20});
  section.columns[0].resistivities = {10, 100, 5000};
  // The last interface is moved to 50, below the 40 this column sees, so its 5000 ohm-m are never
  // shown in colour and must not stretch the scale.
  section.columns[0].depths = {2, 50};  // the 5000 lies below the 40 m it sees
  section.columns[1].resistivities = {10, 100, 1e6};
  // One flag for each resistivity, from the top down; here only the half-space is unresolved.
  section.columns[1].unresolved = {false, false, true};
  section.columns[2].resistivities = {10, 100, 100};
  const SectionLayout l = LayOutSection(section, {});
  // The scale is kept in powers of ten: 1 and 2 stand for 10 and 100 ohm-m. Had 1e6 been counted,
  // the upper end would be 6 and the real contrasts would shrink to a third of the bar or less.
  EXPECT_DOUBLE_EQ(l.logRhoLow, 1);
  EXPECT_DOUBLE_EQ(l.logRhoHigh, 2);
  const std::vector<Shape> shapes = DrawSection(section, l, {});
  // The unresolved layer: faded (never the scale's full colour) and hatched within its column.
  const double top = std::round(l.DepthY(10));
  bool faded = false;
  for (const Shape& s : ShapesOf(shapes, "layers"))
    if (s.x0 == l.columnLeft[1] && s.y0 == top) {
      faded = true;
      EXPECT_NE(s.colour, l.ColourOf(1e6));
      // Full white sums to 765, so more than 600 means a pale colour. The int keeps the sum from
      // being taken for one of bytes.
      EXPECT_GT(int{s.colour.r} + s.colour.g + s.colour.b, 600);
    }
  EXPECT_TRUE(faded);
  const std::vector<Shape> hatching = ShapesOf(shapes, "unresolved");
  ASSERT_GT(hatching.size(), 10u);
  for (const Shape& h : hatching) {
    // Hatching lines slant, so either end may be the outer one; both are held within the column
    // and below the top of the layer.
    EXPECT_GE(std::min(h.x0, h.x1), l.columnLeft[1] - 1e-9);
    EXPECT_LE(std::max(h.x0, h.x1), l.columnRight[1] + 1e-9);
    EXPECT_GE(std::min(h.y0, h.y1), top - 1e-9);
  }
  bool legend = false;
  for (const LegendEntry& e : l.legend)
    legend |= e.mark == LegendEntry::Mark::kHatched && e.text.starts_with("not resolved");
  EXPECT_TRUE(legend);
  // --range sets the scale whatever the values.
  SectionOptions ranged;
  ranged.range = std::pair{1.0, 1e6};
  EXPECT_DOUBLE_EQ(LayOutSection(section, ranged).logRhoHigh, 6);
}

TEST(SectionLoading, ValuesAtTheFitsLimitOrWithOpenRangesAreUnresolved) {
  const fs::path dir =
      fs::temp_directory_path() / ("keltra-unresolved-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "LINE");
  const SurveyFiles files(dir / "LINE");
  keltra::LayeredModel model;
  model.layerCount = 4;  // a blocky save: 150 over 25 over the limit, the 25 in two parts
  // Index 0 is a filler, as the model's arrays count from 1. The layers are 150 ohm-m to 2 m, 25
  // to 9 m, 25 again to 10 m, and the half-space of 1e6, which needs no depth.
  const float depths[] = {0, 2, 9, 10, 0}, rhos[] = {0, 150, 25, 25, 1e6f};
  for (int i = 1; i <= 4; ++i)
    model.layerDepths[i] = depths[i], model.layerResistivities[i] = rhos[i];
  WriteLayeredModelFile(files, "LINE1.LYR", "LINE 1", "METERS", model);
  std::vector<std::string> messages;
  Section section =
      LoadSection(files, "LINE", keltra::PresetContourValues(), std::nullopt, messages);
  ASSERT_EQ(section.columns.size(), 1u);
  // Without the JSON only the value at the limit shows by itself as unresolved; the 25 looks like
  // any other resistivity.
  EXPECT_EQ(section.columns[0].unresolved, (std::vector<bool>{false, false, false, true}));
  // Four layers are in the file, but two of them have the same value, and the model still counts
  // as one of few layers.
  EXPECT_TRUE(section.columns[0].fewLayers);
  // The JSON tells the 25's range open upwards: both its parts are unresolved.
  InterpretedSounding told;
  told.file = "LINE1.FLD";
  told.layers = {{150, 140, 160, 2, 1.9, 2.1, {}, {}},
                 {25, 24, 26, 10, 9, 11, {"resistivity_max"}, {}},
                 {1e6, 500, 1e6, {}, {}, {}, {"resistivity_max"}, {}}};
  AddDepthRanges({told}, section, messages);
  // The JSON has a single layer of 25 ohm-m from 2 to 10 m, where the file has parts ending at 9
  // and 10. The flag must reach both, or the hatching would stop at 9 m within one layer.
  EXPECT_EQ(section.columns[0].unresolved, (std::vector<bool>{false, true, true, true}));
  fs::remove_all(dir);
}

TEST(SectionDrawing, AFailedSoundingsPlaceIsMarkedAndTheLegendSaysWhy) {
  Section section = HandMade({0, 10, 20});
  // Starts from an empty column, so that no depths or resistivities of HandMade are left to be
  // drawn; number and distance are then given back so that the place in the line is kept.
  section.columns[1] = SectionColumn{};
  section.columns[1].number = "2";
  section.columns[1].distance = 10;
  section.columns[1].failed = true;
  section.columns[1].failure = "the file ends inside a point";
  // A failed column stands in `columns` but is no model, so the two counts differ: 3 columns, 2
  // models.
  EXPECT_EQ(section.ModelCount(), 2u);
  const SectionLayout l = LayOutSection(section, {});
  const std::vector<Shape> shapes = DrawSection(section, l, {});
  const std::vector<Shape> failed = ShapesOf(shapes, "failed");
  ASSERT_EQ(failed.size(), 1u);
  EXPECT_EQ(failed[0].x0, l.columnLeft[1]);
  // The cross at a failed sounding is made of two red lines in the group of the markers, so two
  // such lines mean one cross.
  int crosses = 0;
  for (const Shape& s : ShapesOf(shapes, "markers"))
    crosses += s.kind == Shape::Kind::kLine && s.colour == kCheckRed;
  EXPECT_EQ(crosses, 2);
  bool said = false;
  for (const Shape& s : ShapesOf(shapes, "legend"))
    said |= s.text == "failed: sounding 2 (the file ends inside a point)";
  EXPECT_TRUE(said);
  // Layers start at the left edge of their column, so none with this x0 means that nothing was
  // coloured where there is no model.
  for (const Shape& s : ShapesOf(shapes, "layers")) EXPECT_NE(s.x0, l.columnLeft[1]);
}

TEST(SectionDrawing, ALongLineHasRangeBandsEveryNthLabelAndASetHeight) {
  // 150 soundings at the report's width: columns of a few pixels.
  std::vector<double> distances;
  for (int j = 0; j < 150; ++j) distances.push_back(10.0 * j);
  Section section = HandMade(distances);
  for (SectionColumn& c : section.columns) c.depthRanges = {{1.5, 2.5}, {8, 13}};
  SectionOptions options;
  options.width = 928;
  const SectionLayout l = LayOutSection(section, options);
  EXPECT_TRUE(l.rangeBands);
  // More than 1 means that labels were thinned; otherwise the count below would be all 150 and
  // prove nothing.
  ASSERT_GT(l.labelEvery, 1u);
  const std::vector<Shape> shapes = DrawSection(section, l, options);
  // Bands, not bars: rectangles across whole columns, none a line.
  const std::vector<Shape> ranges = ShapesOf(shapes, "depth-ranges");
  ASSERT_FALSE(ranges.empty());
  for (const Shape& r : ranges) EXPECT_EQ(r.kind, Shape::Kind::kRect);
  // Every n-th number and misfit, none touching another, and the legend says which.
  for (const char* group : {"sounding-numbers", "misfits"}) {
    const std::vector<Shape> texts = ShapesOf(shapes, group);
    // The labels are 150 / n rounded up, and one more for the group's title. With n = 4 that is 1
    // + 153 / 4 = 39.
    EXPECT_EQ(texts.size(), 1 + (150 + l.labelEvery - 1) / l.labelEvery) << group;
    // Starts at 1 because the group's title comes first in the list. The labels follow from left
    // to right, so comparing neighbours is enough.
    for (std::size_t a = 1; a + 1 < texts.size(); ++a)
      EXPECT_FALSE(BoxOf(texts[a]).Overlaps(BoxOf(texts[a + 1]))) << group << a;
  }
  // The legend must name the same n as the layout uses, with the ending that suits it: 2nd, 3rd,
  // otherwise th.
  bool told = false;
  for (const LegendEntry& e : l.legend)
    told |= e.text.ends_with("of every " + std::to_string(l.labelEvery) +
                             (l.labelEvery == 2   ? "nd"
                              : l.labelEvery == 3 ? "rd"
                                                  : "th") +
                             " sounding");
  EXPECT_TRUE(told);
  // At the usual width the bars stay, with every label.
  const SectionLayout wide = LayOutSection(section, {});
  // Both parts must be false: no bands, and a plot of at least 4000 pixels. Without a width asked
  // for, the picture grows with the number of soundings and so keeps its columns wide enough for
  // bars.
  EXPECT_FALSE(wide.rangeBands || wide.plotWidth < 4000);
  // --height: the picture as tall as asked, the section taking what the rest leaves.
  options.height = 1600;
  const SectionLayout tall = LayOutSection(section, options);
  EXPECT_EQ(tall.height, 1600);
  // All but the plot takes less than 200 of the 1600 pixels, so the height asked for goes to the
  // section and not to empty margins.
  EXPECT_GT(tall.plotHeight, 1400);
}

TEST(SectionDrawing, AFewLayerSectionShowsItsInterfacesNotContours) {
  Section section = HandMade({0, 10, 20});
  for (SectionColumn& c : section.columns) {
    c.fewLayers = true;
    // Crossings are there to be drawn, so their absence from the picture is the layout's choice
    // and not a lack of data.
    c.crossings = {{2, 30, true}, {10, 300, true}};
  }
  const SectionLayout l = LayOutSection(section, {});
  EXPECT_TRUE(l.interfacesOnly);
  const std::vector<Shape> shapes = DrawSection(section, l, {});
  EXPECT_TRUE(ShapesOf(shapes, "contours").empty());
  EXPECT_TRUE(ShapesOf(shapes, "contour-labels").empty());
  EXPECT_EQ(ShapesOf(shapes, "interfaces").size(), 6u);  // two a column
  section.columns[0].fewLayers = false;                  // one smooth model: contours as before
  EXPECT_FALSE(LayOutSection(section, {}).interfacesOnly);
}

}  // namespace
}  // namespace survey
