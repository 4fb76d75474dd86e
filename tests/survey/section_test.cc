// The section: which models it takes, its size, its colours at known places, its contours, and an
// SVG that is well-formed XML.

#include "survey/section.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "kelsub/sounding_file.h"
#include "keltra/contour_values.h"
#include "platform/scripted/scripted_machine.h"
#include "survey/section_picture.h"
#include "survey/survey_directory.h"

namespace survey {
namespace {

namespace fs = std::filesystem;

// Tags open and close in order, attributes are quoted, "&" starts an entity, no "<" in text.
bool WellFormedXml(const std::string& xml, std::string& why) {
  // Names of the elements entered and not yet closed, innermost last. A closing tag must match the
  // last one, which is how crossed tags are caught.
  std::vector<std::string> open;
  std::size_t at = 0;
  bool root = false;
  while (at < xml.size()) {
    const std::size_t lt = xml.find('<', at);
    const std::string text = xml.substr(at, lt == std::string::npos ? std::string::npos : lt - at);
    for (std::size_t amp = text.find('&'); amp != std::string::npos;
         amp = text.find('&', amp + 1)) {
      // The entity runs from the ampersand to the next semicolon in the same stretch of text. With
      // no semicolon it becomes the empty string, which matches none of the five names, so a bare
      // ampersand is refused. Numeric references such as "&#39;" are refused too.
      const std::size_t semi = text.find(';', amp);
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
    // The text after the last tag has gone through the checks above before the loop ends here.
    if (lt == std::string::npos) break;
    const std::size_t gt = xml.find('>', lt);
    if (gt == std::string::npos) return why = "unclosed tag", false;
    std::string tag = xml.substr(lt + 1, gt - lt - 1);
    // Moves past the tag before the branches below, since two of them continue the loop and would
    // otherwise read the same tag for ever.
    at = gt + 1;
    if (tag.starts_with("?")) {
      if (!tag.ends_with("?")) return why = "bad declaration", false;
      continue;
    }
    // Attribute values are quoted and hold no "<".
    int quotes = 0;
    for (char ch : tag) quotes += ch == '"';
    if (quotes % 2) return why = "unbalanced quotes in <" + tag + ">", false;
    if (tag.starts_with("/")) {
      // The name is compared exactly, so "</g >" would not close "<g>".
      if (open.empty() || open.back() != tag.substr(1))
        return why = "</" + tag.substr(1) + "> closes nothing open", false;
      open.pop_back();
      continue;
    }
    // A self-closing tag counts as an element and can be the root, but is not pushed, because no
    // closing tag will come for it. The slash also ends the name, so "<g/>" gives "g".
    const bool empty = tag.ends_with("/");
    const std::string name = tag.substr(0, tag.find_first_of(" /\n"));
    if (name.empty()) return why = "tag without a name", false;
    if (open.empty() && root) return why = "a second root", false;
    root = true;
    if (!empty) open.push_back(name);
  }
  if (!open.empty()) return why = "<" + open.back() + "> left open", false;
  // Input without a single element is refused here, although nothing was left open.
  return root;
}

// Writes four small models into a folder of its own for each test and removes them afterwards. The
// expected numbers in the tests come from these models, so changing a depth or resistivity here
// changes column counts, depth range, colours and messages there.
class SectionTest : public ::testing::Test {
 protected:
  SectionTest() : files(SurveyFileSystem(Area())) {
    // Clears what an interrupted earlier run may have left, so that no stray model joins the
    // section.
    fs::remove_all(Area());
    fs::create_directories(Area());
    // Each depth is the bottom of its layer. The last one, 99999, stands for the bottom layer and
    // does not reach the column: the four depths of AREA2 load as 3, 10 and 30.
    Model("AREA1.LYR", "METERS", {2, 10, 99999}, {10, 100, 1000});
    Model("AREA2.LYR", "METERS", {3, 10, 30, 99999}, {50, 50, 500, 500});
    Model("AREA10.LYR", "METERS", {1, 5, 20, 99999}, {400, 40, 100, 20});
    Model("AREA7.LYR", "METERS", {4, 99999}, {30, 300});  // two layers: MORDAX takes no such model
  }
  ~SectionTest() override { fs::remove_all(Area()); }
  // Static because the constructor needs the path to initialise files. The running test's name is
  // part of it, so different tests of this fixture do not share a folder. The name is available
  // only while a test runs, which holds for the fixture's whole life.
  static fs::path Area() {
    return fs::temp_directory_path() /
           ("section-test-" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name())) /
           "AREA";
  }
  // The two lists run in parallel, and rhos must be at least as long as depths, whose size sets
  // the layer count.
  void Model(const std::string& name, const std::string& unit, std::vector<float> depths,
             std::vector<float> rhos) {
    kelsub::LayeredModel model;
    model.layerCount = static_cast<std::int16_t>(depths.size());
    for (std::size_t i = 0; i < depths.size(); ++i) {
      // The model's arrays count layers from 1, so element 0 of each list goes to slot 1.
      model.layerDepths[i + 1] = depths[i];
      model.layerResistivities[i + 1] = rhos[i];
    }
    kelsub::WriteLayeredModelFile(files, SurveyPath(name), "AREA " + name, unit, model);
  }
  Section Load(const mordax::ContourValues& contours,
               const std::optional<std::map<std::string, double>>& positions = {}) {
    // Starts afresh so that messages holds what this load reported. A test that loads twice
    // compares the second list alone.
    messages.clear();
    return LoadSection(files, "AREA", contours, positions, messages);
  }

  platform::FileSystem files;
  std::vector<std::string> messages;
};

// Numbers are strings, yet they sort by value: as text, "10" would come before "2".
TEST_F(SectionTest, ModelsInOrderOfNumberAndTheRefusedOneLeftOut) {
  const Section section = Load(mordax::ContourValues{});
  ASSERT_EQ(section.columns.size(), 3u);
  EXPECT_EQ(section.columns[0].number, "1");
  EXPECT_EQ(section.columns[1].number, "2");
  EXPECT_EQ(section.columns[2].number, "10");
  EXPECT_EQ(messages, (std::vector<std::string>{
                          "left out AREA7.LYR: MORDAX takes no model of fewer than 3 layers"}));
  EXPECT_EQ(section.columns[1].depths, (std::vector<double>{3, 10, 30}));
}

TEST_F(SectionTest, SizeAndColoursAtKnownPlaces) {
  const Section section = Load(mordax::ContourValues{});  // no contours to draw over the colours
  const SectionLayout layout = LayOutSection(section);
  // Three columns: the narrowest plot, 480 pixels; 400 pixels of depth.
  EXPECT_EQ(layout.width, 72 + 480 + 24 + 20 + 8 + 64);
  EXPECT_EQ(layout.height, 56 + 400 + 16);
  // Depth from the shallowest first-layer depth (1) to twice the deepest interface (2 x 30).
  EXPECT_DOUBLE_EQ(layout.depthTop, 1);
  EXPECT_DOUBLE_EQ(layout.depthBottom, 60);
  const std::vector<Shape> shapes = DrawSection(section, layout);
  const std::string png = SectionPng(shapes, layout.width, layout.height);
  // The width and height read below take up bytes 16 to 23, after the PNG signature and the first
  // chunk's length and type.
  ASSERT_GT(png.size(), 24u);
  auto bigEndian = [&](std::size_t at) {
    // Without the casts a byte above 127 could be negative where char is signed, and its sign bits
    // would spoil the other bytes in the OR.
    return (static_cast<unsigned char>(png[at]) << 24) |
           (static_cast<unsigned char>(png[at + 1]) << 16) |
           (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
  };
  EXPECT_EQ(png.substr(1, 3), "PNG");
  EXPECT_EQ(bigEndian(16), layout.width);
  EXPECT_EQ(bigEndian(20), layout.height);

  const platform::RgbImage image = RasteriseSection(shapes, layout.width, layout.height);
  // Pixels lie row after row, three bytes each with no padding, so pixel (x, y) starts at (y *
  // width + x) * 3.
  auto at = [&](double x, double y) {
    const std::size_t i =
        (static_cast<std::size_t>(std::lround(y)) * static_cast<std::size_t>(image.width) +
         static_cast<std::size_t>(std::lround(x))) *
        3;
    return Rgb{image.rgb[i], image.rgb[i + 1], image.rgb[i + 2]};
  };
  // Resistivities 10 to 1000: the colour scale spans two decades.
  struct Place {
    // Index into the section's columns, not the sounding's number: column 2 is sounding 10.
    std::size_t column;
    double depth;
    // The scale is logarithmic from 10 to 1000, so a resistivity sits at (log10 - 1) / 2: 40 ohm-m
    // gives about 0.30 and 500 about 0.85.
    Rgb colour;
  } places[] = {
      {0, 5, Viridis(0.5)},                           // sounding 1, 100 ohm-m between 2 and 10
      {0, 40, Viridis(1.0)},                          // sounding 1's bottom layer, 1000 ohm-m
      {1, 20, Viridis((std::log10(500.0) - 1) / 2)},  // sounding 2, 500 ohm-m below 10 m
      {2, 2, Viridis((std::log10(40.0) - 1) / 2)},
      {2, 50, Viridis((std::log10(20.0) - 1) / 2)},
  };
  for (const Place& p : places)
    EXPECT_EQ(at(layout.columnCentre[p.column], layout.DepthY(p.depth)), p.colour)
        << "column " << p.column << " depth " << p.depth;
  // The colour bar: 2-pixel bands, the highest resistivity at its top (1000 ohm-m, within a
  // band), the lowest at its foot, 100 ohm-m halfway.
  const int top = layout.plotTop, foot = layout.plotTop + layout.plotHeight;
  // A band takes the colour of its middle. The first covers top and top + 1 and is valued at top +
  // 1; the last starts at foot - 2 and is valued at foot - 1. The bar spans two decades in 400
  // pixels, so one pixel is 0.005 of a decade, about 1.2 percent, which fits the 2.5 percent
  // tolerance.
  EXPECT_EQ(at(layout.barLeft + 10, top + 1), layout.ColourOf(layout.ResistivityAtBarY(top + 1)));
  EXPECT_NEAR(layout.ResistivityAtBarY(top + 1), 1000, 1000 * 0.025);
  EXPECT_EQ(at(layout.barLeft + 10, foot - 2), layout.ColourOf(layout.ResistivityAtBarY(foot - 1)));
  EXPECT_NEAR(layout.ResistivityAtBarY(foot - 1), 10, 10 * 0.025);
  EXPECT_EQ(at(layout.barLeft + 10, (top + foot) / 2),
            layout.ColourOf(layout.ResistivityAtBarY((top + foot) / 2 + 1)));
  EXPECT_NEAR(layout.ResistivityAtBarY((top + foot) / 2 + 1), 100, 100 * 0.025);
  // Viridis runs from dark violet to yellow.
  EXPECT_EQ(Viridis(0), (Rgb{68, 1, 84}));
  EXPECT_EQ(Viridis(1), (Rgb{253, 231, 37}));
}

TEST_F(SectionTest, ContoursJoinNeighboursAndTheSvgIsWellFormed) {
  const Section section = Load(mordax::PresetContourValues());
  // MORDAX's own depths: sounding 1 (10, 100, 1000 ohm-m at 2 and 10 m) passes 100 at 4.5 m.
  bool found = false;
  // 4.472 is the square root of 2 x 10, the middle of the 100 ohm-m layer on a logarithmic depth
  // scale. Rising means that resistivity grows with depth.
  for (const SectionColumn::Crossing& c : section.columns[0].crossings)
    if (c.value == 100) found = std::abs(c.depth - 4.472) < 0.01 && c.rising;
  EXPECT_TRUE(found);
  const SectionLayout layout = LayOutSection(section);
  const std::vector<Shape> shapes = DrawSection(section, layout);
  // 100 ohm-m rises through soundings 1 and 2: one line joins their crossings.
  const double x0 = layout.columnCentre[0], x1 = layout.columnCentre[1];
  int joins = 0;
  for (const Shape& s : shapes)
    if (s.kind == Shape::Kind::kLine && s.group == "contours" && s.x0 == x0 && s.x1 == x1 &&
        std::abs(s.y0 - layout.DepthY(4.472)) < 0.1)
      ++joins;
  EXPECT_EQ(joins, 2);  // its dark edge and its light middle
  const std::string svg = SectionSvg(shapes, layout.width, layout.height);
  std::string why;
  EXPECT_TRUE(WellFormedXml(svg, why)) << why;
  EXPECT_NE(svg.find("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"668\" height=\"472\""),
            std::string::npos);
  EXPECT_NE(svg.find("<g class=\"contours\">"), std::string::npos);
  EXPECT_NE(svg.find(">100</text>"), std::string::npos);
  EXPECT_NE(svg.find(">ohm-m</text>"), std::string::npos);
  // The checker itself refuses what is not well-formed.
  EXPECT_FALSE(WellFormedXml("<svg><g></svg></g>", why));
  // No semicolon follows the ampersand, so the entity comes out empty and is refused.
  EXPECT_FALSE(WellFormedXml("<svg><text>a & b</text></svg>", why));
  // The tag holds a single quote mark, an odd count.
  EXPECT_FALSE(WellFormedXml("<svg><rect x=\"1/></svg>", why));
}

TEST(SectionContours, ACrossingOnlyOneColumnHasIsNotTiedToADeeperOne) {
  // 100 ohm-m rises at 20 m, 22 m and 25 m through three soundings; the middle one also passes it
  // rising at 1 m (a thin resistive skin). The deep crossings join; the shallow one is a mark of
  // its own.
  Section section;
  // The section is built by hand, without model files, so the crossings are given rather than
  // computed and the test covers layout and drawing alone.
  section.depthUnit = "METERS";
  const std::vector<std::vector<double>> crossings = {{20}, {1, 22}, {25}};
  for (std::size_t j = 0; j < crossings.size(); ++j) {
    SectionColumn column;
    column.number = std::to_string(j + 1);
    column.distance = static_cast<double>(j);
    column.depths = {0.5, 30};
    column.resistivities = {50, 60, 300};
    // Value and direction are the same for all four crossings, which leaves depth as the one thing
    // that tells the right partner from the wrong one.
    for (double depth : crossings[j]) column.crossings.push_back({depth, 100, true});
    section.columns.push_back(column);
  }
  const SectionLayout layout = LayOutSection(section);
  std::vector<std::array<double, 4>> lines;
  // A contour is drawn as two strokes, and the width test keeps one of them, so the count at the
  // end is of contours, not strokes.
  for (const Shape& s : DrawSection(section, layout))
    if (s.kind == Shape::Kind::kLine && s.group == "contours" && s.lineWidth > 1)
      lines.push_back({s.x0, s.y0, s.x1, s.y1});
  // Compares the ends in order, left end first, to a hundredth of a pixel.
  auto drawn = [&](double xa, double da, double xb, double db) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::array<double, 4>& l) {
      return std::abs(l[0] - xa) < 0.01 && std::abs(l[1] - layout.DepthY(da)) < 0.01 &&
             std::abs(l[2] - xb) < 0.01 && std::abs(l[3] - layout.DepthY(db)) < 0.01;
    });
  };
  const std::vector<double>& x = layout.columnCentre;
  EXPECT_TRUE(drawn(x[0], 20, x[1], 22));
  EXPECT_TRUE(drawn(x[1], 22, x[2], 25));
  EXPECT_TRUE(drawn(x[1] - 8, 1, x[1] + 8, 1));  // the shallow one's own mark
  // Two joins and one mark. The exact count rules out a further line, such as one from 20 m to the
  // crossing at 1 m.
  EXPECT_EQ(lines.size(), 3u);
}

// The parsed text also covers a heading, a comment line, a blank line and a space after the comma.
// Columns follow distance here, not number, so sounding 10 at 0 m comes first.
TEST_F(SectionTest, PositionsPlaceTheColumnsAndSoundingsWithoutOneAreLeftOut) {
  const auto positions =
      ParsePositions("number,distance_m\n# line 3 is sounding 10\n10, 0\n1,100\n\n2,400\n");
  const Section section = Load(mordax::ContourValues{}, positions);
  ASSERT_EQ(section.columns.size(), 3u);
  EXPECT_EQ(section.columns[0].number, "10");
  EXPECT_EQ(section.columns[2].number, "2");
  const SectionLayout layout = LayOutSection(section);
  // Columns reach halfway to their neighbours: 10 from -50 to 50, 1 from 50 to 250, 2 to 550.
  const double perMetre = layout.plotWidth / 600.0;
  EXPECT_NEAR(layout.columnRight[0] - layout.columnLeft[0], 100 * perMetre, 1e-9);
  EXPECT_NEAR(layout.columnRight[1] - layout.columnLeft[1], 200 * perMetre, 1e-9);
  EXPECT_NEAR(layout.columnCentre[2], layout.plotLeft + 450 * perMetre, 1e-9);
  const auto some = ParsePositions("1,0\n2,10\n");
  Load(mordax::ContourValues{}, some);
  // AREA7 has no position either, but its layer count is the one reason reported for it.
  EXPECT_EQ(messages, (std::vector<std::string>{
                          "left out AREA7.LYR: MORDAX takes no model of fewer than 3 layers",
                          "left out AREA10.LYR: no position for sounding 10"}));
}

TEST(ParsePositions, RefusesWhatIsNoPosition) {
  // The bad row comes second in each case, because a first line that is no position can pass as a
  // heading, as in the test above.
  EXPECT_THROW(ParsePositions("1,0\n2,x\n"), std::runtime_error);
  EXPECT_THROW(ParsePositions("1,0\n1,5\n"), std::runtime_error);
  EXPECT_THROW(ParsePositions("1,0\n,5\n"), std::runtime_error);
  // Windows line ends, a negative distance and an exponent are accepted, and 1e2 reads as 100. The
  // sounding's number is stored in capitals, so "12b" is found under "12B".
  EXPECT_EQ(ParsePositions("1,-5.5\r\n12b,1e2\r\n").at("12B"), 100);
}

}  // namespace
}  // namespace survey
