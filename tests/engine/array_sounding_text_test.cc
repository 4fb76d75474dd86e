/*
 * Tests the readers that turn a sounding's text into an ArraySounding, and the functions that
 * classify and measure electrode positions. Small files are built as strings and read either by a
 * reader picked from the file name through ArraySoundingReaderFor or by one called directly. The
 * first test writes one set of readings in many notations and compares them through Keys, which
 * removes the origin and the row order. Other tests pass electrodes directly to check geometric
 * factors, spacings, segments and depths, and a long table fixes the message for each refused
 * file.
 */
#include "keltra/array_sounding_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <tuple>
#include <vector>

#include "keltra/engine_error.h"

namespace keltra {
namespace {

constexpr double kPi = std::numbers::pi;

// A number written to the last digit, so that a file's value is the test's own.
std::string Exact(double x) {
  // Seventeen significant digits bring back the same double, and the longest such text, 24
  // characters, fits the buffer.
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", x);
  return text;
}

// One Schlumberger sounding: AB/2, MN/2, apparent resistivity, error in per cent. Two segments
// overlap at AB/2 3 and 10.
struct SchlumbergerReading {
  double ab2, mn2, rhoa, errorPercent;
};
const SchlumbergerReading kSchlumberger[] = {
    {1.5, 0.5, 112.5, 3}, {3, 0.5, 86.25, 3}, {3, 1, 88, 3.5}, {10, 1, 61.5, 5}, {10, 2.5, 63, 5},
};

// K of the Schlumberger array, from the table of geometric factors.
double SchlumbergerK(double ab2, double mn2) { return kPi * (ab2 * ab2 - mn2 * mn2) / (2 * mn2); }

// A reading as the comparison takes it: electrodes seen from A, value, error.
using Key = std::tuple<double, double, double, double, double>;
// Positions are taken from A, so files with different origins compare equal, while a mirrored
// layout would still differ. A missing error becomes -1, a value no real error has, and sorting
// removes the row order.
std::vector<Key> Keys(const ArraySounding& s) {
  std::vector<Key> keys;
  for (const ArrayReading& r : s.readings) {
    const Electrodes& e = r.electrodes;
    keys.emplace_back(e.b - e.a, e.m - e.a, e.n - e.a, r.apparentResistivity,
                      r.relativeError.value_or(-1));
  }
  std::sort(keys.begin(), keys.end());
  return keys;
}

// The format must take four doubles. %g keeps six digits, enough to write table values such as
// 86.25 in full.
std::string Rows(const std::string& format) {
  std::string rows;
  for (const SchlumbergerReading& r : kSchlumberger) {
    char line[160];
    std::snprintf(line, sizeof line, format.c_str(), r.ab2, r.mn2, r.rhoa, r.errorPercent);
    rows += line;
  }
  return rows;
}

// This changes every point in the text, so callers pass rows of numbers and keep the header out.
std::string WithDecimalCommas(std::string text) {
  std::replace(text.begin(), text.end(), '.', ',');
  return text;
}

// Every variant of the format holds the same five readings.
TEST(ArraySoundingText, EveryVariantReadsToTheSameReadings) {
  std::string positions = "xa,xb,xm,xn,rhoa,err\n";
  std::string resistances = "AB/2 [m];MN/2 [m];R (ohm);Err (%)\n";
  std::string volts = "ab2\tmn2\tV (mV)\tI (mA)\terr\n";
  // The unified format gives a count of electrodes and their positions, then a count of readings
  // and rows that name electrodes by number. The comment just before the rows names their columns.
  std::string unified = "# made by hand\n12 # electrodes\n# their positions:\n# x y z\n";
  // The list must hold plus and minus each AB/2 and MN/2 of the readings, since number looks them
  // up by exact comparison.
  const double xs[] = {-10, -3, -2.5, -1.5, -1, -0.5, 0.5, 1, 1.5, 2.5, 3, 10};
  for (double x : xs) unified += Exact(x) + " 0 0\n";
  unified += "5 # readings\n# a b m n rhoa err\n";
  // Electrodes count from 1: -10 is electrode 1 and 10 is electrode 12. A position missing from xs
  // would give 13, one past the last electrode.
  auto number = [&](double x) {
    return std::to_string(std::find(std::begin(xs), std::end(xs), x) - std::begin(xs) + 1);
  };
  for (const SchlumbergerReading& r : kSchlumberger) {
    positions += Exact(-r.ab2) + "," + Exact(r.ab2) + "," + Exact(-r.mn2) + "," + Exact(r.mn2) +
                 "," + Exact(r.rhoa) + "," + Exact(r.errorPercent) + "\n";
    // The reader has to multiply by K to get back to rhoa. For AB/2 = 1.5 and MN/2 = 0.5, K is pi
    // (2.25 - 0.25) / 1 = 6.283, so 112.5 is written as about 17.9 ohm.
    const double ohms = r.rhoa / SchlumbergerK(r.ab2, r.mn2);
    resistances += WithDecimalCommas(Exact(r.ab2) + ";" + Exact(r.mn2) + ";" + Exact(ohms) + ";" +
                                     Exact(r.errorPercent)) +
                   "\n";
    // 2 A into the ground: the voltage in millivolts.
    volts += WithDecimalCommas(Exact(r.ab2) + "\t" + Exact(r.mn2) + "\t" + Exact(ohms * 2000) +
                               "\t2000\t" + Exact(r.errorPercent)) +
             "\n";
    // Errors are fractions in this format and per cent in the tables, so 3 is written as 0.03.
    unified += number(-r.ab2) + " " + number(r.ab2) + " " + number(-r.mn2) + " " + number(r.mn2) +
               " " + Exact(r.rhoa) + " " + Exact(r.errorPercent / 100) + "\n";
  }
  // The name does two jobs: its extension picks the reader, and it becomes the title, as none of
  // these texts has a title line.
  const struct {
    std::string name, text;
  } variants[] = {
      {"comma.csv", "# array: schlumberger\nab/2,mn/2,rhoa,err\n" + Rows("%g,%g,%g,%g\n")},
      {"semicolon.csv", "AB/2;MN/2;rho_a;err\n" + WithDecimalCommas(Rows("%g;%g;%g;%g\n"))},
      {"tab.tsv", "ab_2\tmn_2\tapp_res\terr\r\n" + WithDecimalCommas(Rows("%g\t%g\t%g\t%g\r\n"))},
      {"blanks.txt", "  AB2 (m)  MN2 [m]   RHOA   ERR\n" + Rows("  %g   %g   %g   %g\n")},
      {"positions.csv", positions},
      {"resistance.csv", resistances},
      {"volts.tsv", volts},
      {"unified.ohm", unified},
      // Rows in another order, blank lines, comments, trailing delimiters, a quoted header.
      {"untidy.csv", "# a comment\n\n\"AB/2 (m)\",\"MN/2 (m)\",\"rhoa\",\"err\",,\n\n" +
                         Rows("%g,%g,%g,%g,,\n# between\n\n") + ",,,\n"},
  };
  // With A at -AB/2, B is 2 AB/2 away, M is AB/2 - MN/2 and N is AB/2 + MN/2. The reading with 10
  // and 2.5 gives 20, 7.5 and 12.5.
  std::vector<Key> expected;
  for (const SchlumbergerReading& r : kSchlumberger)
    expected.emplace_back(2 * r.ab2, r.ab2 - r.mn2, r.ab2 + r.mn2, r.rhoa, r.errorPercent / 100);
  std::sort(expected.begin(), expected.end());
  for (const auto& [name, text] : variants) {
    SCOPED_TRACE(name);
    // The lookup gives a null pointer for an extension it does not know, so the names above must
    // keep known ones.
    const ArraySounding s = ArraySoundingReaderFor(name)(text, name);
    EXPECT_EQ(s.array, ArrayKind::kSchlumberger);
    EXPECT_EQ(s.title, name);
    EXPECT_EQ(s.unit, keltra::LengthUnit::kMetres);
    const std::vector<Key> keys = Keys(s);
    // Fatal on purpose: the loop below indexes expected by the size of keys.
    ASSERT_EQ(keys.size(), expected.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
      const auto& [b, m, n, rho, err] = keys[i];
      const auto& [eb, em, en, erho, eerr] = expected[i];
      EXPECT_NEAR(b, eb, 1e-12) << i;
      EXPECT_NEAR(m, em, 1e-12) << i;
      EXPECT_NEAR(n, en, 1e-12) << i;
      // The bound is relative and not zero because the resistance and voltage variants go through
      // K and back, which rounds.
      EXPECT_NEAR(rho, erho, 1e-12 * erho) << i;
      EXPECT_NEAR(err, eerr, 1e-15) << i;
    }
  }
}

// A pole-dipole sounding (a = 2, n = 1, 2, 3) with B at infinity given four ways.
TEST(ArraySoundingText, ThePoleAtInfinityReadsAlikeEveryWay) {
  // B is left out by the named array, by an empty cell, by having no column, or by the electrode
  // number 0.
  const struct {
    std::string name, text;
  } variants[] = {
      {"spacing.csv", "# array: pole-dipole\na,n,rhoa\n2,1,50\n2,2,40\n2,3,30\n"},
      {"empty.csv", "xa,xb,xm,xn,rhoa\n5,,7,9,50\n5,,9,11,40\n5,,11,13,30\n"},
      {"none.tsv", "xm\txn\txa\trhoa\n-2\t-4\t0\t50\n-4\t-6\t0\t40\n-6\t-8\t0\t30\n"},
      // Electrodes 1 to 10, 1 m apart.
      {"zero.ohm",
       "10\n# x\n0\n1\n2\n3\n4\n5\n6\n7\n8\n9\n3\n# a b m n rhoa\n1 0 3 5 50\n"
       "1 0 5 7 40\n1 0 7 9 30\n"},
  };
  for (const auto& [name, text] : variants) {
    SCOPED_TRACE(name);
    const ArraySounding s = ArraySoundingReaderFor(name)(text, name);
    EXPECT_EQ(s.array, ArrayKind::kPoleDipole);
    ASSERT_EQ(s.readings.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
      const Electrodes& e = s.readings[i].electrodes;
      const double n = static_cast<double>(i + 1);
      EXPECT_EQ(e.b, kAtInfinity);
      // The variants differ in origin, and in one of them M and N lie on the negative side of A,
      // so distances are compared without sign.
      EXPECT_DOUBLE_EQ(std::abs(e.m - e.a), 2 * n);
      EXPECT_DOUBLE_EQ(std::abs(e.n - e.a), 2 * n + 2);
      // Gives 50, 40 and 30 for n = 1, 2 and 3. The readings are not sorted here, so the readers
      // must keep the order of the rows.
      EXPECT_EQ(s.readings[i].apparentResistivity, 50 - 10 * n + 10);
    }
  }
}

TEST(ArraySoundingText, MetadataAndTheUnitOfTheColumns) {
  // Metadata numbers may have decimal commas too, the unit may be in capitals, and the operator
  // line, which nothing below looks at, must not stop the read.
  const ArraySounding s = ReadSoundingTableText(
      "# Title: Ridge road S4\n# unit: FT\n# x: 512340,5\n# y: 7012 \n# elevation: -3,25\n"
      "# date: 2026-08-14\n# operator: J.\na;rhoa\n10;100\n",
      "s4.csv");
  EXPECT_EQ(s.title, "Ridge road S4");
  EXPECT_EQ(s.unit, keltra::LengthUnit::kFeet);
  EXPECT_EQ(s.x, 512340.5);
  EXPECT_EQ(s.y, 7012);
  EXPECT_EQ(s.elevation, -3.25);
  EXPECT_EQ(s.date, "2026-08-14");
  EXPECT_FALSE(s.hasErrors());
  // Without a unit line the unit comes from the header, either in brackets or as a suffix such as
  // a_m.
  EXPECT_EQ(ReadSoundingTableText("a (ft),rhoa\n1,2\n", "f.csv").unit, keltra::LengthUnit::kFeet);
  EXPECT_EQ(ReadSoundingTableText("a_m,rhoa_ohmm\n1,2\n", "f.csv").unit,
            keltra::LengthUnit::kMetres);
}

// Each way of giving an array's electrodes, with the array and the K of the table of geometric
// factors (reading 1: a = 2, n = 3).
TEST(ArraySoundingText, EachArraysElectrodes) {
  const double a = 2, n = 3;
  // The rows with positions hold the same a and n as the rows with spacings. In the first of them
  // A is at 12 and M at 18, a gap of 6 = n a, and K is pi * 3 * 4 * 5 * 2, about 377.
  const struct Case {
    std::string text;
    ArrayKind array;
    double k;
  } cases[] = {
      {"a,rhoa\n2,10\n", ArrayKind::kWenner, 2 * kPi * a},
      {"# array: pole-pole\na,rhoa\n2,10\n", ArrayKind::kPolePole, 2 * kPi * a},
      {"# array: Dipole Dipole\na,n,rhoa\n2,3,10\n", ArrayKind::kDipoleDipole,
       kPi * n * (n + 1) * (n + 2) * a},
      {"# array: pole-dipole\na,n,rhoa\n2,3,10\n", ArrayKind::kPoleDipole,
       2 * kPi * n * (n + 1) * a},
      // B A M N from the positions; the pole at infinity as an empty cell or no column.
      {"xa,xb,xm,xn,rhoa\n12,10,18,20,10\n", ArrayKind::kDipoleDipole,
       kPi * n * (n + 1) * (n + 2) * a},
      {"xa,xb,xm,xn,rhoa\n0,,6,8,10\n", ArrayKind::kPoleDipole, 2 * kPi * n * (n + 1) * a},
      {"xa,xm,rhoa\n5,3,10\n", ArrayKind::kPolePole, 2 * kPi * a},
      {"xa,xb,xm,xn,rhoa\n0,6,2,4,10\n", ArrayKind::kWenner, 2 * kPi * a},
      // Wenner beta (B A M N, a apart) is dipole-dipole with n = 1; gamma none of the arrays.
      {"xa,xb,xm,xn,rhoa\n2,0,4,6,10\n", ArrayKind::kDipoleDipole, 6 * kPi * a},
      {"xa,xb,xm,xn,rhoa\n0,4,2,6,10\n", ArrayKind::kGeneral, 3 * kPi * a},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const ArraySounding s = ReadSoundingTableText(c.text, "s.csv");
    EXPECT_EQ(s.array, c.array);
    ASSERT_EQ(s.readings.size(), 1u);
    const std::optional<double> k = GeometricFactorIfAny(s.readings[0].electrodes);
    // The factor is optional, so it must be known to exist before it is dereferenced below.
    ASSERT_TRUE(k);
    EXPECT_NEAR(*k, c.k, 1e-12 * c.k);
    // MakesArray has to agree with the kind the reader chose, for kGeneral as well.
    EXPECT_TRUE(MakesArray(c.array, s.readings[0].electrodes));
  }
}

TEST(ArraySoundingText, GeometricFactorsOfTheCommonArrays) {
  const double a = 1.5, n = 4, ab2 = 25, mn2 = 2;
  // The spacing is measured between dipole centres for dipole-dipole, (4 + 1) * 1.5 = 7.5, and
  // from A to the middle of MN for pole-dipole, 4.5 * 1.5 = 6.75. For the general case it is 1.5
  // a, half the stretch from 0 to 3a. The Schlumberger electrodes run from right to left, so the
  // direction must not matter.
  const struct Case {
    Electrodes e;
    double k;
    ArrayKind array;
    double spacing;
  } cases[] = {
      {{0, 3 * a, a, 2 * a}, 2 * kPi * a, ArrayKind::kWenner, a},
      {{a, 0, 2 * a, 3 * a}, 6 * kPi * a, ArrayKind::kDipoleDipole, 2 * a},
      {{0, 2 * a, a, 3 * a}, 3 * kPi * a, ArrayKind::kGeneral, 1.5 * a},
      {{ab2, -ab2, mn2, -mn2}, SchlumbergerK(ab2, mn2), ArrayKind::kSchlumberger, ab2},
      {{0, -a, n * a, (n + 1) * a},
       kPi * n * (n + 1) * (n + 2) * a,
       ArrayKind::kDipoleDipole,
       (n + 1) * a},
      {{0, kAtInfinity, -n * a, -(n + 1) * a},
       2 * kPi * n * (n + 1) * a,
       ArrayKind::kPoleDipole,
       (n + 0.5) * a},
      {{7, kAtInfinity, 7 + a, kAtInfinity}, 2 * kPi * a, ArrayKind::kPolePole, a},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.k);
    ASSERT_TRUE(GeometricFactorIfAny(c.e));
    EXPECT_NEAR(*GeometricFactorIfAny(c.e), c.k, 1e-12 * c.k);
    // ArrayOfElectrodes judges a whole set of readings, so a single one is passed as an array of
    // one.
    const Electrodes one[] = {c.e};
    EXPECT_EQ(ArrayOfElectrodes(one), c.array);
    EXPECT_NEAR(ArraySpacing(c.array, c.e), c.spacing, 1e-12);
  }
  // In turn: M on N, M on A, A at infinity, B on A, and M midway between A and B with N at
  // infinity, where the two potentials cancel. These functions report the collapse as an empty
  // value and a text.
  for (const Electrodes& collapsed :
       {Electrodes{0, 3, 1, 1}, Electrodes{0, 3, 0, 2}, Electrodes{kAtInfinity, 3, 1, 2},
        Electrodes{0, 0, 1, 2}, Electrodes{-1, 1, 0, kAtInfinity}}) {
    EXPECT_FALSE(GeometricFactorIfAny(collapsed));
    EXPECT_FALSE(CollapsedGeometry(collapsed).empty());
  }
}

TEST(ArraySoundingText, EachReadingsSpacingAndSegment) {
  const ArraySounding s =
      ReadSoundingTableText("ab/2,mn/2,rhoa,err\n" + Rows("%g,%g,%g,%g\n"), "s.csv");
  ASSERT_EQ(s.readings.size(), std::size(kSchlumberger));
  // Matching by index relies on the reader keeping the order of the rows.
  for (std::size_t i = 0; i < s.readings.size(); ++i) {
    EXPECT_DOUBLE_EQ(ArraySpacing(s.array, s.readings[i].electrodes), kSchlumberger[i].ab2);
    EXPECT_DOUBLE_EQ(SegmentLength(s.array, s.readings[i].electrodes), kSchlumberger[i].mn2);
  }
  // The segment of a dipole array is its dipole length, here 2 from A to B and from M to N. Wenner
  // has no segment length of its own and gives 0.
  const Electrodes dipoles{0, -2, 6, 8};
  EXPECT_DOUBLE_EQ(SegmentLength(ArrayKind::kDipoleDipole, dipoles), 2);
  EXPECT_DOUBLE_EQ(SegmentLength(ArrayKind::kWenner, Electrodes{0, 3, 1, 2}), 0);
}

// The median depths of investigation of the arrays over a uniform earth (Edwards 1977: 0.519 a
// for Wenner, 0.867 a for pole-pole, 0.416 a for dipole-dipole with n = 1; for Schlumberger with
// MN small the limit (2^(2/3) - 1)^(1/2) / 4 = 0.1916 AB), and each array's electrodes back from
// its spacing and segment.
TEST(ArraySoundingText, DepthsOfInvestigationAndElectrodesOfASpacing) {
  // The last case has AB = 100 and MN = 0.1, small enough for the limit formula to hold within the
  // bound.
  const struct {
    Electrodes e;
    double depth;
  } cases[] = {
      {{0, 3, 1, 2}, 0.519},
      {{0, kAtInfinity, 1, kAtInfinity}, 0.867},
      {{0, -1, 1, 2}, 0.416},
      {{-50, 50, -0.05, 0.05}, 0.1916 * 100},
  };
  // The factors are given to three digits, so rounding alone can shift them by about 0.1 per cent;
  // the bound is 0.2.
  for (const auto& c : cases)
    EXPECT_NEAR(MedianDepthOfInvestigation(c.e), c.depth, 0.002 * c.depth) << c.depth;
  for (ArrayKind array : {ArrayKind::kWenner, ArrayKind::kSchlumberger, ArrayKind::kDipoleDipole,
                          ArrayKind::kPoleDipole, ArrayKind::kPolePole}) {
    SCOPED_TRACE(ArrayName(array));
    // The spacing 7.5 with segment 2 means n = 2.75 for dipole-dipole and 3.25 for pole-dipole, so
    // n need not be a whole number.
    const std::optional<Electrodes> e = ArrayElectrodes(array, 7.5, 2);
    ASSERT_TRUE(e);
    EXPECT_TRUE(MakesArray(array, *e));
    EXPECT_DOUBLE_EQ(ArraySpacing(array, *e), 7.5);
    // The spacing alone fixes the electrodes of these two arrays, so the 2 passed above does not
    // come back from them.
    if (array != ArrayKind::kWenner && array != ArrayKind::kPolePole) {
      EXPECT_DOUBLE_EQ(SegmentLength(array, *e), 2);
    }
  }
  // With MN/2 equal to AB/2 the potential electrodes would stand on the current electrodes. A
  // general array has no rule that leads from a spacing back to positions, so both calls give no
  // value.
  EXPECT_FALSE(ArrayElectrodes(ArrayKind::kSchlumberger, 2, 2));
  EXPECT_FALSE(ArrayElectrodes(ArrayKind::kGeneral, 2, 1));
}

// The message of each bad file: its name, the line (and the column), the value quoted.
TEST(ArraySoundingText, BadFilesAreNamedWithTheirPlace) {
  // Lines count from 1 and include comments and metadata. In a table row or header the column is
  // the number of the cell, but in a metadata line it is the character where the value starts: 10
  // after "# array: ", 9 after "# unit: " and 6 after "# x: ".
  const struct Case {
    const char* name;
    std::string text;
    // Figures in the messages follow from the texts: K = 6.28319 is 2 pi for a = 1, and 0.242536
    // is 0.5 / sqrt(4.25), the distance of (1, 0) from the line through (0, 0) and (2, 0.5).
    std::string message;
  } cases[] = {
      {"s.csv", "", "s.csv: the file is empty"},
      {"s.csv", "# title: x\n\n", "s.csv: no header row naming the columns"},
      {"s.csv", "a,rhoa\n", "s.csv, line 1: no readings after the header"},
      {"s.csv", "a,rhoa\n1,12.5x\n", "s.csv, line 2, column 2 (rhoa): \"12.5x\" is not a number"},
      {"s.csv", "a,rhoa\n1,\n", "s.csv, line 2, column 2 (rhoa): the cell is empty"},
      {"s.csv", "a,rhoa,err\n1,5,nan\n", "s.csv, line 2, column 3 (err): \"nan\" is not a number"},
      {"s.csv", "a,rhoa\n1,2,3\n",
       "s.csv, line 2, column 3: the row has 3 cells, the header names 2 columns"},
      {"s.csv", "a,rhoa\n-1,2\n",
       "s.csv, line 2, column 1 (a): the spacing \"-1\" is negative: it must be above 0"},
      {"s.csv", "a,rhoa\n1,0\n",
       "s.csv, line 2, column 2 (rhoa): the apparent resistivity \"0\" is 0: it must be above 0"},
      {"s.csv", "a,r\n1,-0.3\n",
       "s.csv, line 2: the resistance \"-0.3\" gives a negative apparent resistivity with these "
       "electrodes (K = 6.28319)"},
      {"s.csv", "a,r\n1,0\n", "s.csv, line 2: the resistance \"0\" is 0"},
      {"s.csv", "a,rho_x\n1,2\n",
       "s.csv, line 1, column 2: unknown column \"rho_x\" (the columns are a, n, ab/2, mn/2, xa, "
       "xb, xm, xn, rhoa, r, v, i, err)"},
      {"s.csv", "ab/2,rhoa\n1,2\n", "s.csv, line 1: missing column mn/2 beside ab/2"},
      {"s.csv", "a,err\n1,2\n",
       "s.csv, line 1: missing column: no column gives the readings (rhoa; r; or v with i)"},
      {"s.csv", "rhoa\n1\n",
       "s.csv, line 1: missing column: no column gives the electrodes (a; ab/2 with mn/2; a with "
       "n; or xa, xb, xm, xn)"},
      {"s.csv", "a,v (mV)\n1,2\n", "s.csv, line 1: missing column i beside v"},
      {"s.csv", "a,v,i (mA)\n1,2,3\n",
       "s.csv, line 1, column 2 (v): name the unit of v: v (mV) or v (V)"},
      {"s.csv", "a,n,rhoa\n1,2,3\n",
       "s.csv, line 1: columns a and n need a line \"# array: dipole-dipole\" or \"# array: "
       "pole-dipole\" before the header"},
      {"s.csv", "# array: schlumberger\na,rhoa\n1,2\n",
       "s.csv, line 1, column 10 (# array): the array \"schlumberger\" does not go with a spacing "
       "a "
       "alone (wenner or pole-pole)"},
      {"s.csv", "# array: gradient\na,rhoa\n1,2\n",
       "s.csv, line 1, column 10 (# array): unknown array \"gradient\" (wenner, schlumberger, "
       "dipole-dipole, pole-dipole or pole-pole)"},
      {"s.csv", "# unit: yards\na,rhoa\n1,2\n",
       "s.csv, line 1, column 9 (# unit): the unit \"yards\" is neither metres nor feet (METERS, "
       "METRES, M, FEET or FT)"},
      {"s.csv", "# x: 5 km\na,rhoa\n1,2\n",
       "s.csv, line 1, column 6 (# x): \"5 km\" is not a number"},
      {"s.csv", "a,rhoa,err\n1,2,0\n",
       "s.csv, line 2, column 3 (err): an error of 0 \"0\" makes the reading exact"},
      {"s.csv", "a,rhoa,err\n1,2,150\n",
       "s.csv, line 2, column 3 (err): the error \"150\" is 100 % or over"},
      {"s.csv", "ab/2,mn/2,rhoa\n1,1,2\n",
       "s.csv, line 2, column 2 (mn/2): MN/2 \"1\" is not less than AB/2 \"1\""},
      {"s.csv", "xa,xb,xm,xn,rhoa\n0,10,4,4,2\n",
       "s.csv, line 2: collapsed geometry: M stands on N at 4"},
      {"s.csv", "xa,xb,xm,xn,rhoa\n0,10,0,4,2\n",
       "s.csv, line 2: collapsed geometry: A stands on M at 0"},
      {"s.csv", "xa,xb,xm,xn,rhoa\n-1,1,0,,2\n",
       "s.csv, line 2: collapsed geometry: the potential difference of these positions is 0 over "
       "any uniform earth (K is infinite)"},
      {"s.csv", "# array: schlumberger\nxa,xb,xm,xn,rhoa\n0,6,2,4,2\n0,6,1,4,2\n",
       "s.csv, line 4: the positions are not a schlumberger array, as \"# array:\" says"},
      {"s.csv", "a,rhoa,a\n1,2,3\n",
       "s.csv, line 1, column 3: column a is named twice, here and in column 1"},
      {"s.ohm", "2\n# x z\n0 0\n1 0\n1\n# a b m n r\n1 0 2 0 -5\n",
       "s.ohm, line 7: the resistance \"-5\" gives a negative apparent resistivity with these "
       "electrodes (K = 6.28319)"},
      {"s.ohm", "2\n0\n1\n1\n# a m rhoa err\n1 2 100 3\n",
       "s.ohm, line 6, column 4 (err): the error \"3\" is 100 % or over (in this format an error "
       "is "
       "a fraction: 0.03 for 3 %)"},
      {"s.ohm", "2\n0\n1\n1\n# a m rhoa err\n1 2 100 0\n",
       "s.ohm, line 6, column 4 (err): an error of 0 \"0\" makes the reading exact"},
      {"s.ohm", "2\n0\n1\n1\n# a m rhoa\n1 3 100\n",
       "s.ohm, line 6, column 2 (m): electrode \"3\" is beyond the 2 electrodes"},
      {"s.ohm", "2\n0\n1\n1\n# a m rhoa\n0 2 100\n",
       "s.ohm, line 6, column 1 (a): electrode 0 (at infinity) cannot be A"},
      {"s.ohm", "2\n0\n1\n1\n# a m rho\n1 2 100\n",
       "s.ohm, line 5, column 3: unknown column \"rho\" (a, b, m, n, rhoa, r, u, i, err, k, ip, "
       "iperr, valid)"},
      {"s.ohm", "2\n0\n1\n1\n# a m err\n1 2 0.1\n",
       "s.ohm, line 5: missing column: no column gives the readings (rhoa; r; or u with i)"},
      {"s.ohm", "3\n# x y\n0 0\n1 0\n2 0.5\n1\n# a m rhoa\n1 2 5\n",
       "s.ohm, line 4: electrode 2 is 0.242536 off the line from electrode 1 to electrode 3: the "
       "electrodes must stand on one straight line"},
      {"s.ohm", "3\n0\n1\n", "s.ohm: the file ends before the position of electrode 3"},
      {"s.ohm", "2\n0\n1\n3\n# a m rhoa\n1 2 5\n", "s.ohm: the file ends before data row 2 of 3"},
      {"s.ohm", "two\n", "s.ohm, line 1, column 1 (electrodes): \"two\" is not a count"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      ArraySoundingReaderFor(c.name)(c.text, c.name);
      // Reached when the reader accepts the text. It records a failure and the loop goes on with
      // the next case.
      ADD_FAILURE() << "read without a fault";
    } catch (const EngineError& e) {
      EXPECT_EQ(e.failure(), EngineFailure::kInvalidInput);
      // The whole message is compared, so any change of wording in a reader has to be made in the
      // table too.
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

TEST(ArraySoundingText, UnifiedFormatDetails) {
  // Electrodes on a line across x and y, an invalid row left out, u and i in named units.
  const ArraySounding s = ReadUnifiedDataText(
      "4 # electrodes\n# x y z\n0 0 0\n3 4 0\n6 8 0\n9 12 0\n3\n# a b m n u/mV i/mA valid\n"
      "1 4 2 3 1 1 1\n1 4 2 3 7 1 0\n1 0 2 0 2 4 1\n",
      "line.ohm");
  // Of the three rows the middle one has valid = 0 and must be dropped; its voltage of 7 would
  // give a different resistivity.
  ASSERT_EQ(s.readings.size(), 2u);
  EXPECT_EQ(s.title, "line.ohm");
  const Electrodes& wenner = s.readings[0].electrodes;
  // Positions become distances along the line: from (0, 0) to (3, 4) is sqrt(9 + 16) = 5.
  EXPECT_NEAR(wenner.m - wenner.a, 5, 1e-12);
  EXPECT_NEAR(s.readings[0].apparentResistivity, 2 * kPi * 5 * 1.0, 1e-9);
  EXPECT_EQ(s.readings[1].electrodes.b, kAtInfinity);
  // 2 mV over 4 mA is 0.5 ohm. N is at infinity like B, so this is a pole-pole reading with K = 2
  // pi * 5.
  EXPECT_NEAR(s.readings[1].apparentResistivity, 2 * kPi * 5 * 0.5, 1e-9);
  EXPECT_EQ(s.array, ArrayKind::kGeneral);  // a Wenner and a pole-pole reading
  // The extension is matched without regard to case, and an unknown one gives a null pointer that
  // callers must test before calling.
  EXPECT_EQ(ArraySoundingReaderFor("X.OHM"), &ReadUnifiedDataText);
  EXPECT_EQ(ArraySoundingReaderFor("x.Tsv"), &ReadSoundingTableText);
  EXPECT_EQ(ArraySoundingReaderFor("x.fld"), nullptr);
}

}  // namespace
}  // namespace keltra
