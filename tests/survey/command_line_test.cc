/*
 * Checks how the survey tool reads its command line and how it words its reports. Command-line
 * tests pass in words and compare the parsed command, or the exact text of the error raised.
 * Report tests fill SoundingResult values by hand, so no survey is read, and compare the CSV,
 * table or progress text made from them. Many expected strings are complete, so a changed wording,
 * column order or number of decimals in the tool fails here and has to be changed on both sides.
 */
#include "survey/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "survey/interpret/report.h"

namespace survey {
namespace {

CommandLine Parse(std::vector<std::string_view> words) { return ParseCommandLine(words); }

// Gives the message of a UsageError, or an empty string when the words parse. No message expected
// below is empty, so a line accepted by mistake fails its comparison; an exception of another type
// escapes and fails the test.
std::string ErrorOf(std::vector<std::string_view> words) {
  try {
    ParseCommandLine(words);
  } catch (const UsageError& e) {
    return e.what();
  }
  return "";
}

TEST(CommandLine, Interpret) {
  // Mixes the spellings the parser has to take: a value after an equals sign or as the next word,
  // a number joined to -j, and options on both sides of the directory.
  const CommandLine line =
      Parse({"interpret", "--shift=.45", "DIR", "--layers-per-cycle", "7.5", "--bottom", "20",
             "--metres", "--dry-run", "-j3", "--csv", "out.csv"});
  ASSERT_EQ(line.action, CommandLine::Action::kInterpret);
  const InterpretCommand& c = line.interpret;
  EXPECT_EQ(c.directory, "DIR");
  // An exact comparison: .45, typed without its leading zero, must become the float nearest to
  // 0.45.
  EXPECT_EQ(c.options.shiftFactor, 0.45f);
  EXPECT_EQ(c.options.layersPerCycle, 7.5f);
  EXPECT_EQ(c.options.lastLayerRho, 20.0f);
  EXPECT_TRUE(c.metres);
  EXPECT_TRUE(c.dryRun);
  EXPECT_EQ(c.jobs, 3);
  EXPECT_EQ(c.csvPath, "out.csv");
  // The defaults: KELTRA's options screen left alone, all cores.
  const InterpretCommand d = Parse({"interpret", "DIR"}).interpret;
  EXPECT_EQ(d.options.shiftFactor, 0.0f);
  EXPECT_EQ(d.options.layersPerCycle, 8.0f);
  EXPECT_EQ(d.options.lastLayerRho, 0.0f);
  EXPECT_FALSE(d.metres || d.dryRun);
  // 0 means that no number of jobs was given; typing -j 0 is an error, as the table of wrong lines
  // shows.
  EXPECT_EQ(d.jobs, 0);
  // After a bare -- a word that begins with a minus sign is taken as the directory, not as an
  // option.
  EXPECT_EQ(Parse({"interpret", "-j", "8", "--", "-odd-name"}).interpret.directory, "-odd-name");
  EXPECT_EQ(d.method, Method::kSmooth);
  EXPECT_EQ(d.layers, 0);
  EXPECT_EQ(d.jsonPath, "");
  const InterpretCommand b =
      Parse({"interpret", "DIR", "--method=blocky", "--layers", "4", "--json", "out.json"})
          .interpret;
  EXPECT_EQ(b.method, Method::kBlocky);
  EXPECT_EQ(b.layers, 4);
  EXPECT_EQ(b.jsonPath, "out.json");
  // auto is stored as 0, the same value as when --layers is left out.
  EXPECT_EQ(Parse({"interpret", "DIR", "--method", "blocky", "--layers=auto"}).interpret.layers, 0);
}

TEST(CommandLine, Section) {
  const SectionCommand s =
      Parse({"section", "D", "-o", "x.SVG", "--positions", "p.csv", "--contours=c.dat"}).section;
  EXPECT_EQ(s.directory, "D");
  EXPECT_EQ(s.output, "x.SVG");
  // The format comes from the ending of the output name, in capitals or not.
  EXPECT_EQ(s.format, PictureFormat::kSvg);
  EXPECT_EQ(s.positionsPath, "p.csv");
  EXPECT_EQ(s.contoursPath, "c.dat");
  EXPECT_EQ(Parse({"section", "D", "-ox.png"}).section.format, PictureFormat::kPng);
  // The title literal is split because a hex escape swallows all hex digits after it, and the d
  // would otherwise join the escape before it.
  const SectionOptions o = Parse({"section", "D", "-o", "x.png", "--depth", "log", "--title",
                                  "S\xc3\xbc"
                                  "d\xff",
                                  "--range=0.5,2e3", "--width", "1200", "--height", "900"})
                               .section.options;
  EXPECT_EQ(o.depthScale, DepthScale::kLog);
  // The stray byte ff becomes U+FFFD, encoded as ef bf bd, while the valid two-byte letter before
  // it passes through unchanged.
  EXPECT_EQ(o.title,
            "S\xc3\xbc"
            "d\xef\xbf\xbd");  // what is no UTF-8 is marked, not passed on
  ASSERT_TRUE(o.range.has_value());
  EXPECT_EQ(*o.range, (std::pair{0.5, 2000.0}));
  EXPECT_EQ(o.width, 1200);
  EXPECT_EQ(o.height, 900);
  const SectionOptions d = Parse({"section", "D", "-o", "x.png"}).section.options;
  EXPECT_EQ(d.depthScale, DepthScale::kLinear);
  EXPECT_FALSE(d.range.has_value());
  // 0 means that no width was given; it cannot be confused with a typed one, since those start at
  // 320.
  EXPECT_EQ(d.width, 0);
}

TEST(CommandLine, HelpAndVersion) {
  EXPECT_EQ(Parse({"--help"}).action, CommandLine::Action::kHelp);
  // A request for help wins even when the rest of the line is a complete command.
  EXPECT_EQ(Parse({"interpret", "DIR", "--help"}).action, CommandLine::Action::kHelp);
  EXPECT_EQ(Parse({"--version"}).action, CommandLine::Action::kVersion);
  EXPECT_NE(HelpText().find(UsageText()), std::string::npos);
}

TEST(CommandLine, WrongCommandLines) {
  // Each row pairs a command line with its whole message, which quotes a value as typed (1e999,
  // 2e6) and not as parsed. Some rows sit just outside a limit: 1 and 9 for a count from 2 to 8,
  // 299 for a height from 300. 1e999 is a number in form but too large for a double, so it gets a
  // different message from abc. One row puts --bottom before --method blocky: the limit that
  // depends on the method must hold in either order.
  const struct {
    std::vector<std::string_view> words;
    std::string message;
  } cases[] = {
      {{}, "no command given"},
      {{"draw", "D"}, "unknown command \"draw\""},
      {{"interpret"}, "interpret needs a survey directory"},
      {{"interpret", "A", "B"}, "unexpected argument \"B\""},
      {{"interpret", "D", "--shift"}, "--shift needs a value"},
      {{"interpret", "D", "--shift", "abc"}, "--shift needs a number, not \"abc\""},
      {{"interpret", "D", "--shift", "0.5x"}, "--shift needs a number, not \"0.5x\""},
      {{"interpret", "D", "--layers-per-cycle", "0"},
       "--layers-per-cycle must be a positive number, not 0"},
      {{"interpret", "D", "--bottom", "-3"}, "--bottom must be a positive number, not -3"},
      {{"interpret", "D", "--shift", "1e999"}, "--shift must be a positive number, not 1e999"},
      {{"interpret", "D", "-j", "0"}, "-j needs a number of jobs from 1 to 4096, not \"0\""},
      {{"interpret", "D", "-jx"}, "-j needs a number of jobs from 1 to 4096, not \"x\""},
      {{"interpret", "D", "--dry-run=yes"}, "--dry-run takes no value"},
      {{"interpret", "D", "--colour"}, "unknown option --colour for interpret"},
      {{"interpret", "D", "--method", "fuzzy"},
       "--method is smooth, blocky, occam or line, not \"fuzzy\""},
      {{"interpret", "D", "--method", "blocky", "--layers", "9"},
       "--layers is a count from 2 to 8 or auto, not \"9\""},
      {{"interpret", "D", "--method", "blocky", "--layers", "1"},
       "--layers is a count from 2 to 8 or auto, not \"1\""},
      {{"interpret", "D", "--layers", "3"}, "--layers needs --method blocky or line"},
      {{"interpret", "D", "--prior", "p.csv"}, "--prior needs --method blocky or line"},
      {{"interpret", "D", "--method", "blocky", "--positions", "p.csv"},
       "--positions for interpret needs --method line"},
      {{"interpret", "D", "--lateral", "2"}, "--lateral for interpret needs --method line"},
      {{"interpret", "D", "--method", "line", "--lateral", "1"},
       "--lateral must be a factor above 1 (1.3: about 30 % from one sounding to the next), not "
       "1"},
      {{"interpret", "D", "--method", "line", "--bottom", "2e6"},
       "--bottom for --method line must be from 0.001 to 1000000 ohm-m, not 2e6"},
      {{"interpret", "D", "--method", "blocky", "--bottom", "2e6"},
       "--bottom for --method blocky must be from 0.001 to 1000000 ohm-m, not 2e6"},
      {{"interpret", "D", "--bottom", "0.0005", "--method", "blocky"},
       "--bottom for --method blocky must be from 0.001 to 1000000 ohm-m, not 0.0005"},
      {{"interpret", "D", "--json="}, "--json needs a file name"},
      {{"section", "D"}, "section needs -o FILE (a .png or .svg name)"},
      {{"section", "D", "-o", "x.jpg"}, "the section's file name must end in .png or .svg: x.jpg"},
      {{"section", "-o", "x.png"}, "section needs a survey directory"},
      {{"section", "D", "-o", "x.png", "--csv", "c"}, "unknown option --csv for section"},
      {{"section", "D", "-o", "x.png", "--depth", "square"},
       "--depth is linear or log, not \"square\""},
      {{"section", "D", "-o", "x.png", "--range", "10"},
       "--range needs MIN,MAX in ohm-m, not \"10\""},
      {{"section", "D", "-o", "x.png", "--range", "a,b"},
       "--range needs MIN,MAX in ohm-m, not \"a,b\""},
      {{"section", "D", "-o", "x.png", "--range", "100,10"},
       "--range needs 0 < MIN < MAX, not 100,10"},
      {{"section", "D", "-o", "x.png", "--range", "0,10"}, "--range needs 0 < MIN < MAX, not 0,10"},
      {{"section", "D", "-o", "x.png", "--width", "100"},
       "--width needs a number of pixels from 320 to 20000, not \"100\""},
      {{"section", "D", "-o", "x.png", "--width", "12.5"},
       "--width needs a number of pixels from 320 to 20000, not \"12.5\""},
      {{"section", "D", "-o", "x.png", "--height", "299"},
       "--height needs a number of pixels from 300 to 20000, not \"299\""},
      {{"interpret", "D", "--force=yes"}, "--force takes no value"},
  };
  // EXPECT rather than ASSERT, so one wrong message does not hide the rows after it.
  for (const auto& c : cases) EXPECT_EQ(ErrorOf(c.words), c.message);
}

TEST(Report, CsvQuotesWhatNeedsIt) {
  SoundingResult r;
  r.file = "A1.FLD";
  r.title = "AREA \"NORTH\", 1";
  r.points = 12;
  r.layers = 12;
  r.passes = 2;
  // Figures are printed with three decimals: 1.23449 becomes 1.234, and 2.5 becomes 2.500.
  r.rmsPercent = 1.23449;
  r.exactRmsPercent = 2.5;
  r.status = Status::kOk;
  const std::vector<SoundingResult> rows{r};
  // The title contains a comma and quotes, so the field is quoted and its inner quotes are
  // doubled. Cells without a value stay empty but keep their commas, so the row has fourteen
  // fields like the header.
  EXPECT_EQ(
      FormatCsv(rows),
      "file,title,points,layers,passes,rms_percent,exact_rms_percent,status,message,method,array,"
      "chi2,residuals_percent,doi_m\r\n"
      "A1.FLD,\"AREA \"\"NORTH\"\", 1\",12,12,2,1.234,2.500,ok,,smooth,wenner,,,\r\n");
  // With errors: chi-squared; and each reading's residual.
  r.chiSquaredPerReading = 1.04251;
  // The fifth value of each reading is the residual: 1.0 and -0.8333 share one cell as 1.000
  // -0.833, with a space between them.
  r.readings = {{1, std::nullopt, 10, 9.9, 1.0, 3.0}, {2, std::nullopt, 12, 12.1, -0.8333, 3.0}};
  const std::vector<SoundingResult> weighted{r};
  EXPECT_TRUE(FormatCsv(weighted).ends_with(",ok,,smooth,wenner,1.043,1.000 -0.833,\r\n"))
      << FormatCsv(weighted);
  std::swap(r.readings[0], r.readings[1]);  // a list that begins with a minus sign is a text
  const std::vector<SoundingResult> negative{r};
  EXPECT_TRUE(FormatCsv(negative).ends_with(",1.043,'-0.833 1.000,\r\n")) << FormatCsv(negative);
  r.chiSquaredPerReading.reset();
  r.readings.clear();
  // The escape byte is shown as a question mark and the printable characters after it stay, so a
  // title cannot send a control sequence to the terminal.
  r.title = "bad\x1b[2Jtitle";
  const std::vector<SoundingResult> strange{r};
  EXPECT_NE(FormatTable(strange).find("bad?[2Jtitle"), std::string::npos);
  // Five of ten in 2 seconds fill half the bar and give 5 / 2 = 2.5 per second. The leading
  // carriage return lets each progress line overwrite the last.
  EXPECT_EQ(ProgressLine(5, 10, 2.0), "\r[###############...............] 5/10  2.5 soundings/s ");
}

// A terminal narrower than the table gets one that fits it: shorter figure headings, then the
// messages cut short with "...", then left out; every line within the width, and the CSV whole.
TEST(Report, TheTableFitsTheTerminalsWidth) {
  SoundingResult ok;
  ok.file = "NORT12.DGT";
  ok.title = "NORTH VALLEY 12";
  ok.points = ok.layers = 16;
  ok.passes = 1;
  ok.rmsPercent = 1.657;
  ok.exactRmsPercent = 1.664;
  ok.status = Status::kOk;
  SoundingResult check = ok;
  check.file = "NORT13.DGT";
  check.status = Status::kCheck;
  check.message =
      "the exact misfit 5.368 % is more than 2 points worse than 1.956 % through the filter";
  SoundingResult failed;
  // Split because D is a hex digit too and would be read as part of the escape.
  failed.file =
      "S\xc3\xbc"
      "D1.FLD";  // two bytes, one column
  failed.message = "reading: the file ends inside a point, \xc3\xbc";
  const std::vector<SoundingResult> rows{ok, check, failed};
  const std::string full = FormatTable(rows);
  // Finds the longest line in columns, not bytes: UTF-8 continuation bytes, whose top two bits are
  // 10, are skipped, so the two-byte letter counts once. Only text that ends in a newline is
  // measured.
  auto widest = [](const std::string& text) {
    std::size_t most = 0, start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
      const std::string line = text.substr(start, end - start);
      const auto columns =
          std::count_if(line.begin(), line.end(), [](char c) { return (c & 0xC0) != 0x80; });
      most = std::max(most, static_cast<std::size_t>(columns));
    }
    return most;
  };
  struct Case {
    std::size_t width;
    const char* heading;  // how the header row starts its figures
    bool messages;        // the message column is there
    bool cut;
  };
  // Width 0 sets no limit and must give the same table as 500. At 120 the messages are present but
  // shortened, at 80 and 40 they are gone; both count as cut.
  const Case cases[] = {
      {0, "points  layers  passes  rms_percent  exact_rms_percent  status  message", true, false},
      {500, "points  layers  passes  rms_percent  exact_rms_percent  status  message", true, false},
      {120, "pts  lay  pass   rms%  exact%  status  message", true, true},
      {80, "pts  lay  pass   rms%  exact%  status  method", false, true},
      {40, "pts  lay  pass   rms%  exact%  status  method", false, true},
  };
  for (const Case& c : cases) {
    // Starts as the opposite of the expected value, so a call that leaves the flag unwritten
    // fails.
    bool cut = !c.cut;
    const std::string table = FormatTable(rows, c.width, &cut);
    EXPECT_NE(table.find(c.heading), std::string::npos) << c.width << "\n" << table;
    EXPECT_EQ(cut, c.cut) << c.width;
    EXPECT_EQ(table.find("the exact misfit") != std::string::npos, c.messages) << table;
    // The widest line is measured at 120 and 80; at 40 the short heading, the flag and the absent
    // messages are checked.
    if (c.width == 0 || c.width == 500) {
      EXPECT_EQ(table, full);
    } else if (c.width >= 80) {
      EXPECT_LE(widest(table), c.width) << table;
    }
    if (c.width == 120) {
      EXPECT_NE(table.find("..."), std::string::npos) << table;
    }
    // The method column stays at each width tried, even where the messages are dropped.
    EXPECT_NE(table.find("smooth"), std::string::npos);
  }
  // Without a message to cut, fitting says nothing was cut.
  bool cut = true;
  // The flag goes in as true, so the call has to clear it.
  FormatTable(std::vector<SoundingResult>{ok}, 60, &cut);
  EXPECT_FALSE(cut);
  // The CSV has no width to fit, so it carries the full message that the narrow tables shorten or
  // drop.
  EXPECT_NE(FormatCsv(rows).find(check.message), std::string::npos);
}

// A title, message or file name in the CSV as the table shows it (no control character) and
// never taken by a spreadsheet for a formula.
TEST(Report, CsvTextsAreNeitherControlsNorFormulas) {
  // The second case shows how the steps combine: the apostrophe goes inside the quotes, before the
  // equals sign, and the inner quotes are doubled. In the last case the equals sign is not the
  // first character, so the text stays as it is.
  const struct {
    std::string title, field;
  } cases[] = {
      {"bell\a and \x1b]0;window\x07", "bell? and ?]0;window?"},
      {"=HYPERLINK(\"http://x\")", "\"'=HYPERLINK(\"\"http://x\"\")\""},
      {"+1+2", "'+1+2"},
      {"-2+3", "'-2+3"},
      {"@SUM(A1)", "'@SUM(A1)"},
      {"a = b", "a = b"},
  };
  for (const auto& c : cases) {
    SoundingResult r;
    // The file name and the message also begin with risky characters, so each case checks those
    // two columns along with the title.
    r.file = "@1.FLD";
    r.title = c.title;
    r.status = Status::kFailed;
    r.message = "-reading: \x1b[31mred";
    const std::vector<SoundingResult> rows{r};
    const std::string csv = FormatCsv(rows);
    // Skips the header row, which ends at the first CR LF. Figures that were not set come out as
    // empty cells, not as zeros.
    EXPECT_EQ(csv.substr(csv.find("\r\n") + 2),
              "'@1.FLD," + c.field + ",,,,,,failed,'-reading: ?[31mred,smooth,wenner,,,\r\n")
        << c.title;
  }
}

}  // namespace
}  // namespace survey
