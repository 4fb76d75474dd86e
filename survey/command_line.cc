/*
 * Turns the arguments after the program's name into one CommandLine, and holds the usage and help
 * texts. ParseCommandLine first looks for a request for help or version, then takes the first word
 * as the command and hands the others to that command's parser through one Arguments cursor. The
 * parsers for section and report share ParseDrawingOptions, which calls back for the options only
 * one of them has. The cursor moves forward only, so a parser asks for an option's value straight
 * after reading its name, and asks once. What depends on several options together is checked after
 * the last argument, since options come in any order. Each refusal is a UsageError thrown on the
 * spot, so no half-filled command is returned.
 */
#include "survey/command_line.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <vector>

#include "keltra/detail/number_text.h"
#include "keltra/few_layer_fit.h"
#include "survey/files/text_encoding.h"

namespace survey {

namespace {

// A decimal number written whole: sign, digits with at most one point, an exponent.
bool IsDecimalNumber(std::string_view text) {
  // The index i moves over one part of the number at a time, and each part checks the bound before
  // it reads a character, so an empty text or one that breaks off early is read no further than
  // its end.
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  // One flag serves the digits on both sides of the point: "5." and ".5" pass, while "." and "+"
  // have no digit and are refused.
  bool digits = false;
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i, digits = true;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i, digits = true;
  }
  if (!digits) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    // Once an e is read, at least one digit must follow: "1e3" and "1e-3" pass, "1e" and "1e+" do
    // not.
    bool exponent = false;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])))
      ++i, exponent = true;
    if (!exponent) return false;
  }
  // Whatever is left over makes the text no number, so "8x", "1,5", "0x10" and "5 " with its
  // trailing space are refused.
  return i == text.size();
}

// The value KELTRA's options screen takes from the same text, which must be a positive number.
float PositiveOption(std::string_view name, std::string_view text) {
  // Checked before the conversion, so that words such as "inf" and "nan" or a number with a unit
  // behind it never reach ValueOf.
  if (!IsDecimalNumber(text))
    throw UsageError(std::string(name) + " needs a number, not \"" + std::string(text) + "\"");
  const float value = keltra::ValueOf(text);
  // Negated rather than written as value <= 0, so that a NaN fails as well. The second test
  // refuses a value that came out infinite. Callers may therefore rely on a finite result above 0.
  if (!(value > 0) || !std::isfinite(value))
    throw UsageError(std::string(name) + " must be a positive number, not " + std::string(text));
  return value;
}

// A whole number written in digits alone, within [low, high]; none otherwise.
std::optional<int> WholeNumberIn(std::string_view text, int low, int high) {
  // Digits are taken in only while the value is at most 100000, so it never passes 1000009 and
  // cannot overflow an int. For "99999999999" it grows to 999999 and stays there, still too large
  // for the limits used here. A caller with a high limit above 100000 would need a larger stop
  // value.
  int value = 0;
  bool digits = !text.empty();
  for (char ch : text) {
    if (!std::isdigit(static_cast<unsigned char>(ch)))
      digits = false;
    else if (value <= 100000)
      value = value * 10 + (ch - '0');
  }
  // An empty text fails through the digits flag, and so does a sign: "+8" and "-8" are refused,
  // while "008" is read as 8.
  if (!digits || value < low || value > high) return std::nullopt;
  return value;
}

// Serves both "-j 8" and "-j8", so both spellings have the same limits and message. A count of 0
// is refused rather than taken as a request for the default.
int JobCount(std::string_view text) {
  if (const std::optional<int> jobs = WholeNumberIn(text, 1, 4096)) return *jobs;
  throw UsageError("-j needs a number of jobs from 1 to 4096, not \"" + std::string(text) + "\"");
}

// The names are matched exactly, in lower case: "Blocky" is refused. A new method needs its name
// here, in the message, and in the usage and help texts.
Method MethodOption(std::string_view text) {
  if (text == "smooth") return Method::kSmooth;
  if (text == "blocky") return Method::kBlocky;
  if (text == "occam") return Method::kOccam;
  if (text == "line") return Method::kLine;
  throw UsageError("--method is smooth, blocky, occam or line, not \"" + std::string(text) + "\"");
}

// --layers N (2 to 8) or auto (0).
int LayerCount(std::string_view text) {
  if (text == "auto") return 0;
  // The length test keeps this to one digit, so "10" and "08" are refused and the subtraction
  // yields 2 to 8. The 0 returned for auto cannot be mistaken for a count.
  if (text.size() == 1 && text[0] >= '2' && text[0] <= '8') return text[0] - '0';
  throw UsageError("--layers is a count from 2 to 8 or auto, not \"" + std::string(text) + "\"");
}

// Compares the end of the text without regard to letter case. Only the text is lowered, so `end`
// must be given in lower case: ".png" matches "MAP.PNG", but ".PNG" would match nothing.
bool EndsWith(std::string_view text, std::string_view end) {
  // Without this test the subtraction in the loop would wrap around for a text shorter than the
  // ending.
  if (text.size() < end.size()) return false;
  for (std::size_t i = 0; i < end.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[text.size() - end.size() + i])) != end[i])
      return false;
  return true;
}

// Walks the arguments: options (with their values) and the positional words.
class Arguments {
 public:
  // Keeps views only, and the words and values it hands out point into the caller's strings, so
  // those must outlive the cursor. The parsers copy what they keep.
  explicit Arguments(std::span<const std::string_view> arguments) : arguments_(arguments) {}

  // Must be false before next() is called, which reads its argument without a check of its own.
  bool done() const { return at_ >= arguments_.size(); }
  // The next argument; for "--name=value" the name, with the value kept for value().
  std::string_view next() {
    std::string_view word = arguments_[at_++];
    // A value attached to the previous word and never asked for is dropped here, so it cannot pass
    // to the next option. An option without a value must therefore call noValue() before the
    // cursor moves on.
    hasAttached_ = false;
    // Only long names are split at "=". The bare "--" is left whole, and so is every word after
    // it, so that a directory named "--a=b" can still be given.
    if (!optionsEnded_ && word.starts_with("--") && word.size() > 2) {
      // The first "=" parts name from value, so later ones belong to the value: "--title=a=b"
      // gives "--title" and "a=b".
      const std::size_t eq = word.find('=');
      if (eq != std::string_view::npos) {
        attached_ = word.substr(eq + 1);
        // A flag of its own, because an attached value may be empty: "--title=" has been given a
        // value and must not take the next argument for one.
        hasAttached_ = true;
        return word.substr(0, eq);
      }
    }
    return word;
  }
  std::string_view value(std::string_view name) {
    // The attached value comes first and is used up by the call. Otherwise the next argument is
    // taken whatever it looks like: "--title --force" makes "--force" the title, and "--shift -5"
    // reaches the number check, which refuses it.
    if (hasAttached_) {
      hasAttached_ = false;
      return attached_;
    }
    if (done()) throw UsageError(std::string(name) + " needs a value");
    return arguments_[at_++];
  }
  // The value of an option that names a file, which cannot be empty.
  std::string_view fileName(std::string_view name) {
    const std::string_view file = value(name);
    // Refused here because the commands keep an empty path to mean that the option was not given.
    if (file.empty()) throw UsageError(std::string(name) + " needs a file name");
    return file;
  }
  // An option that takes no value must not have been given one.
  void noValue(std::string_view name) const {
    if (hasAttached_) throw UsageError(std::string(name) + " takes no value");
  }
  bool isOption(std::string_view word) const {
    // A lone "-" is a positional word, not an option. Once the options have ended every word is
    // positional, whatever it begins with.
    return !optionsEnded_ && word.size() > 1 && word[0] == '-';
  }
  void endOptions() { optionsEnded_ = true; }
  bool optionsEnded() const { return optionsEnded_; }

 private:
  std::span<const std::string_view> arguments_;
  std::size_t at_ = 0;
  std::string_view attached_;  // the value of "--name=value"
  bool hasAttached_ = false;
  bool optionsEnded_ = false;
};

// Called once all words are collected, since options may stand on either side of the directory.
// Exactly one word must be left; of several, the second is named as the one too many.
std::string TakeDirectory(std::vector<std::string>& words, std::string_view command) {
  if (words.empty()) throw UsageError(std::string(command) + " needs a survey directory");
  if (words.size() > 1) throw UsageError("unexpected argument \"" + words[1] + "\"");
  return words[0];
}

// Reads the options in a loop that checks each value by itself, then checks the combinations. An
// option given twice keeps its last value, and a combination is judged by the final --method,
// wherever it stood.
InterpretCommand ParseInterpret(Arguments& args) {
  InterpretCommand command;
  std::vector<std::string> words;
  // The texts as typed, for the messages after the loop. A number that is accepted has a text that
  // is not empty, so lateralText also tells whether --lateral was given.
  std::string bottomText, lateralText;
  // Notes that --target was given at all, so that it is refused with another method whatever its
  // value.
  bool targetGiven = false;
  while (!args.done()) {
    const std::string_view word = args.next();
    // Only the first "--" ends the options. A second one falls through to the next branch and
    // counts as a positional word.
    if (word == "--" && !args.optionsEnded()) {
      args.endOptions();
    } else if (!args.isOption(word)) {
      words.emplace_back(word);
    } else if (word == "--layers-per-cycle") {
      command.options.layersPerCycle = PositiveOption(word, args.value(word));
    } else if (word == "--shift") {
      command.options.shiftFactor = PositiveOption(word, args.value(word));
    } else if (word == "--bottom") {
      // The value is fetched once and kept, because a second call to value() would take the
      // following argument.
      bottomText = args.value(word);
      command.options.lastLayerRho = PositiveOption(word, bottomText);
    } else if (word == "--metres" || word == "--meters") {
      args.noValue(word);
      command.metres = true;
    } else if (word == "--dry-run") {
      args.noValue(word);
      command.dryRun = true;
    } else if (word == "--force") {
      args.noValue(word);
      command.force = true;
    } else if (word == "-j" || word == "--jobs") {
      command.jobs = JobCount(args.value(word));
    } else if (word.starts_with("-j") && !word.starts_with("--")) {
      // The short form with its number attached: "-j8" passes "8" on. The plain "-j" is caught by
      // the branch before, so the text here is never empty.
      command.jobs = JobCount(word.substr(2));
    } else if (word == "--csv") {
      command.csvPath = args.fileName(word);
    } else if (word == "--json") {
      command.jsonPath = args.fileName(word);
    } else if (word == "--method") {
      command.method = MethodOption(args.value(word));
    } else if (word == "--layers") {
      command.layers = LayerCount(args.value(word));
    } else if (word == "--target") {
      targetGiven = true;
      command.targetPercent = PositiveOption(word, args.value(word));
    } else if (word == "--prior") {
      command.priorPath = args.fileName(word);
    } else if (word == "--positions") {
      command.positionsPath = args.fileName(word);
    } else if (word == "--lateral") {
      lateralText = args.value(word);
      command.lateral = PositiveOption(word, lateralText);
    } else {
      throw UsageError("unknown option " + std::string(word) + " for interpret");
    }
  }
  // Comes after the loop, so a wrong option is reported before a missing or surplus directory.
  command.directory = TakeDirectory(words, "interpret");
  const bool fewLayers = command.method == Method::kBlocky || command.method == Method::kLine;
  // A count of 0 stands both for auto and for no --layers at all, so "--layers auto" is accepted
  // with every method.
  if (command.layers != 0 && !fewLayers) throw UsageError("--layers needs --method blocky or line");
  if (!command.priorPath.empty() && !fewLayers)
    throw UsageError("--prior needs --method blocky or line");
  // One message serves two options: it names --positions if that was given, alone or together with
  // --lateral, and otherwise --lateral.
  if (command.method != Method::kLine && (!command.positionsPath.empty() || !lateralText.empty()))
    throw UsageError(std::string(command.positionsPath.empty() ? "--lateral" : "--positions") +
                     " for interpret needs --method line");
  // A factor of 1 would tie every sounding to the same model; above 1 any tie is allowed.
  if (!lateralText.empty() && !(command.lateral > 1))
    throw UsageError(
        "--lateral must be a factor above 1 (1.3: about 30 % from one sounding to "
        "the next), not " +
        lateralText);
  if (targetGiven && command.method != Method::kOccam)
    throw UsageError("--target needs --method occam");
  // PositiveOption returns only values above 0, so a --bottom that was accepted always meets this
  // test, even a very small one.
  if (command.options.lastLayerRho > 0 && command.method == Method::kOccam)
    throw UsageError("--bottom is for --method smooth, blocky or line: occam fits every layer");
  // The few-layer fit keeps every resistivity within its search range; a bottom beyond it would
  // fail every sounding alike.
  const double bottom = command.options.lastLayerRho;
  // Both limits themselves are allowed. The message writes them out as text, so it has to change
  // along with the constants. The smooth method is not held to this range.
  if (fewLayers && bottom > 0 &&
      (bottom < keltra::kMinResistivity || bottom > keltra::kMaxResistivity))
    throw UsageError("--bottom for --method " + std::string(MethodText(command.method)) +
                     " must be from 0.001 to 1000000 ohm-m, not " + bottomText);
  return command;
}

// "MIN,MAX" in ohm-m, both positive, MIN below MAX.
std::pair<double, double> ResistivityRange(std::string_view text) {
  // Without a comma the whole text becomes `low` and `high` is empty, which the number check
  // refuses. With two commas, as in "1,2,3", `high` is "2,3" and is refused too.
  const std::size_t comma = text.find(',');
  const std::string_view low = text.substr(0, comma);
  const std::string_view high = comma == std::string_view::npos ? "" : text.substr(comma + 1);
  if (!IsDecimalNumber(low) || !IsDecimalNumber(high))
    throw UsageError("--range needs MIN,MAX in ohm-m, not \"" + std::string(text) + "\"");
  // strtod needs text that ends in a null character, which a view into a longer string lacks,
  // hence the copies.
  const double a = std::strtod(std::string(low).c_str(), nullptr);
  const double b = std::strtod(std::string(high).c_str(), nullptr);
  // A finite MAX above MIN makes MIN finite as well, so one test is enough. "10,10" is refused as
  // an empty range, and "1,1e999" because its MAX overflows to infinity.
  if (!(a > 0) || !(b > a) || !std::isfinite(b))
    throw UsageError("--range needs 0 < MIN < MAX, not " + std::string(text));
  return {a, b};
}

// The limits stand in the call and again in the message, and the two must agree. Digits alone are
// accepted, so "800px" is refused.
int PictureWidth(std::string_view text) {
  if (const std::optional<int> width = WholeNumberIn(text, 320, 20000)) return *width;
  throw UsageError("--width needs a number of pixels from 320 to 20000, not \"" +
                   std::string(text) + "\"");
}

// Works as PictureWidth does, but with a lower limit of 300 instead of 320.
int PictureHeight(std::string_view text) {
  if (const std::optional<int> height = WholeNumberIn(text, 300, 20000)) return *height;
  throw UsageError("--height needs a number of pixels from 300 to 20000, not \"" +
                   std::string(text) + "\"");
}

// The options `section` and `report` share, and through `own` those of the command alone (it
// takes a word it knows and returns true). Returns the survey directory.
std::string ParseDrawingOptions(Arguments& args, std::string_view name, SurveyDrawingFiles& files,
                                std::string& title, std::optional<std::pair<double, double>>& range,
                                const std::function<bool(std::string_view word)>& own) {
  // Words that are no options are gathered here and judged only at the end, as in ParseInterpret.
  std::vector<std::string> words;
  while (!args.done()) {
    const std::string_view word = args.next();
    if (word == "--" && !args.optionsEnded()) {
      args.endOptions();
    } else if (!args.isOption(word)) {
      words.emplace_back(word);
    } else if (word == "-o" || word == "--output") {
      // Taken with value() and not fileName(): an empty name is left for the caller, whose own
      // check then says what -o needs for that command.
      files.output = args.value(word);
    } else if (word.starts_with("-o") && !word.starts_with("--")) {
      // The name attached to the short option: "-omap.png" gives "map.png". A "=" is not split off
      // here, so "-o=map.png" names the file "=map.png".
      files.output = word.substr(2);
    } else if (word == "--positions") {
      files.positionsPath = args.fileName(word);
    } else if (word == "--json") {
      files.jsonPath = args.fileName(word);
    } else if (word == "--contours") {
      files.contoursPath = args.fileName(word);
    } else if (word == "--title") {
      title = ValidUtf8(args.value(word));
    } else if (word == "--range") {
      range = ResistivityRange(args.value(word));
    } else if (word == "--force") {
      args.noValue(word);
      files.force = true;
    } else if (!own(word)) {
      throw UsageError("unknown option " + std::string(word) + " for " + std::string(name));
    }
  }
  return TakeDirectory(words, name);
}

// Hands its command over as the shared set of files, and the title and range separately because
// they lie in the section's options. The lambda writes straight into the same command, and the
// output name is checked once all options are read.
SectionCommand ParseSection(Arguments& args) {
  SectionCommand command;
  command.directory = ParseDrawingOptions(
      args, "section", command, command.options.title, command.options.range,
      [&](std::string_view word) {
        if (word == "--depth") {
          const std::string_view scale = args.value(word);
          if (scale == "linear")
            command.options.depthScale = DepthScale::kLinear;
          else if (scale == "log")
            command.options.depthScale = DepthScale::kLog;
          else
            throw UsageError("--depth is linear or log, not \"" + std::string(scale) + "\"");
        } else if (word == "--width") {
          command.options.width = PictureWidth(args.value(word));
        } else if (word == "--height") {
          command.options.height = PictureHeight(args.value(word));
        } else {
          // Passes the word back untouched, and ParseDrawingOptions reports it as unknown for this
          // command.
          return false;
        }
        return true;
      });
  if (command.output.empty()) throw UsageError("section needs -o FILE (a .png or .svg name)");
  // The ending alone decides the format, in any letter case: "Map.SVG" is drawn as SVG. There is
  // no option that could contradict the name.
  if (EndsWith(command.output, ".png")) {
    command.format = PictureFormat::kPng;
  } else if (EndsWith(command.output, ".svg")) {
    command.format = PictureFormat::kSvg;
  } else {
    throw UsageError("the section's file name must end in .png or .svg: " + command.output);
  }
  return command;
}

// Follows the same course as ParseSection, with --panels as its one extra option. Here the title
// and range lie in the command itself.
ReportCommand ParseReport(Arguments& args) {
  ReportCommand command;
  command.directory = ParseDrawingOptions(
      args, "report", command, command.title, command.range, [&](std::string_view word) {
        // Returns before value() is called, so an unknown word does not use up the argument after
        // it.
        if (word != "--panels") return false;
        const std::string_view which = args.value(word);
        if (which == "all")
          command.panels = Panels::kAll;
        else if (which == "check")
          command.panels = Panels::kCheck;
        else if (which == "none")
          command.panels = Panels::kNone;
        else
          throw UsageError("--panels is all, check or none, not \"" + std::string(which) + "\"");
        return true;
      });
  if (command.output.empty()) throw UsageError("report needs -o FILE.html");
  // Either ending passes, in any letter case; there is no format to choose, so nothing is stored.
  if (!EndsWith(command.output, ".html") && !EndsWith(command.output, ".htm"))
    throw UsageError("the report's file name must end in .html: " + command.output);
  return command;
}

}  // namespace

// The help and version scans run before any command is parsed, so they answer even when the rest
// of the line is wrong: "interpret --bad --help" gives the help. The scans do not know which words
// are values, so "--title --help" asks for help too.
CommandLine ParseCommandLine(std::span<const std::string_view> arguments) {
  CommandLine line;
  if (arguments.empty()) throw UsageError("no command given");
  // --help and --version answer wherever they stand before "--", --help first.
  for (std::string_view word : arguments) {
    // What follows "--" is positional, so there "--help" may be the name of a directory.
    if (word == "--") break;
    if (word == "--help" || word == "-h") {
      line.action = CommandLine::Action::kHelp;
      return line;
    }
  }
  // A second pass rather than a second test in the first loop: with "--version --help" the help
  // must win although it stands later.
  for (std::string_view word : arguments) {
    if (word == "--") break;
    if (word == "--version") {
      line.action = CommandLine::Action::kVersion;
      return line;
    }
  }
  // The list is known not to be empty here, so there is a first word to leave out. That word must
  // be the command: an option before it, as in "--force interpret DIR", is reported as an unknown
  // command.
  Arguments args(arguments.subspan(1));
  const std::string_view command = arguments[0];
  if (command == "interpret") {
    line.action = CommandLine::Action::kInterpret;
    // Only the member that belongs to the action is filled; the other two keep their defaults and
    // say nothing about the command line.
    line.interpret = ParseInterpret(args);
  } else if (command == "section") {
    line.action = CommandLine::Action::kSection;
    line.section = ParseSection(args);
  } else if (command == "report") {
    line.action = CommandLine::Action::kReport;
    line.report = ParseReport(args);
  } else {
    throw UsageError("unknown command \"" + std::string(command) + "\"");
  }
  return line;
}

// The short summary, also built into HelpText so that the two cannot differ. The text is written
// by hand, not derived from the parsers, so a new option must be added here as well. The spellings
// -h, --jobs, --output and --meters are accepted but not listed.
std::string UsageText() {
  return "usage: keltra-survey interpret DIR [--method smooth|blocky|occam|line]\n"
         "                                  [--layers N|auto] [--target X] [--layers-per-cycle X]\n"
         "                                  [--shift X] [--bottom X]\n"
         "                                  [--metres] [--dry-run] [-j N] [--csv FILE]\n"
         "                                  [--json FILE] [--force] [--prior FILE]\n"
         "                                  [--positions FILE] [--lateral C]\n"
         "       keltra-survey section DIR -o FILE.png|FILE.svg [--positions FILE] [--contours "
         "FILE]\n"
         "                                  [--depth linear|log] [--title TEXT] [--range MIN,MAX]\n"
         "                                  [--width PX] [--height PX] [--json FILE] [--force]\n"
         "       keltra-survey report DIR -o FILE.html [--json FILE] [--title TEXT]\n"
         "                                  [--positions FILE] [--contours FILE] [--range "
         "MIN,MAX]\n"
         "                                  [--panels all|check|none] [--force]\n"
         "       keltra-survey --help | --version\n";
}

// UsageText() returns a std::string, which is what lets the literals on both sides be joined with
// +. Limits and defaults are repeated here as text, such as the 2 to 8 layers that LayerCount
// enforces, and must be changed together with the code.
std::string HelpText() {
  return "keltra-survey: a whole survey of soundings (Wenner, Schlumberger, dipole-dipole, pole\n"
         "arrays) interpreted at once, checked against the exact layered earth, and drawn as a\n"
         "resistivity section.\n"
         "\n" +
         UsageText() +
         "\n"
         "interpret DIR   interprets every sounding of the survey-area directory DIR (its DGT "
         "file,\n"
         "                else its FLD file digitized, as KELTRA does; or its file of any array:\n"
         "                .csv, .tsv, .txt or .ohm) and saves its LYR file.\n"
         "  --method smooth|blocky|occam  smooth (default): KELTRA's interpretation, Wenner\n"
         "                        only; blocky: few layers fitted to each reading with the exact\n"
         "                        response, weighted by the readings' errors, with the range of\n"
         "                        each value; occam: the smoothest earth of many thin layers\n"
         "                        that fits to the target misfit\n"
         "  --layers N|auto       blocky: 2 to 8 layers; auto (default) a layer more only where\n"
         "                        it fits better than the data's noise explains\n"
         "  --target X            occam: the RMS misfit in per cent aimed at for readings without\n"
         "                        errors (default 2; with errors chi-squared per reading 1)\n"
         "  --method line         every sounding (of any array) fitted as one survey line, each\n"
         "                        value tied to its neighbours', started from their blocky\n"
         "                        fits; --layers as blocky (the count most soundings choose)\n"
         "  --prior FILE          blocky and line: known values, CSV lines\n"
         "                        sounding,what,value,uncertainty: what is \"depth N\" (the N-th\n"
         "                        interface, metres) or \"resistivity N\" (the N-th layer),\n"
         "                        uncertainty a factor (1.05: within 5 %) or \"fixed\"\n"
         "  --positions FILE      line: CSV lines number,distance_m (as section reads them);\n"
         "                        default: equal steps in order of sounding number\n"
         "  --lateral C           line: the factor a value may change by from one sounding to\n"
         "                        the next at the median step (default 1.3), looser with the\n"
         "                        square root of a longer step; a step over three medians\n"
         "                        breaks the line\n"
         "  --layers-per-cycle X  layers per decade of depth (default 8)\n"
         "  --shift X             fixed depth-shift factor (default: searched)\n"
         "  --bottom X            fixed bottom-layer resistivity in ohm-m (default: free)\n"
         "  --metres              convert soundings in feet to metres first\n"
         "  --dry-run             write no LYR file\n"
         "  -j N                  soundings interpreted at once (default: all cores)\n"
         "  --csv FILE            the table also as CSV\n"
         "  --json FILE           every sounding and its layers (with ranges) as JSON\n"
         "  --force               --csv and --json may write over a file they did not write\n"
         "  A table goes to standard output: file, title, points, layers, passes, rms_percent "
         "(the\n"
         "  model against the digitized curve through the filter), exact_rms_percent (through the\n"
         "  exact layered-earth response), status (ok, check or failed), message, method, array\n"
         "  and chi2 (chi-squared per reading, for readings with errors); for blocky, occam and\n"
         "  line both misfits are the exact one against the readings. The CSV adds\n"
         "  residuals_percent, each reading's 100 (measured - model) / measured, and doi_m\n"
         "  (blocky, occam and line: the depth of investigation from the model's own\n"
         "  sensitivity, metres).\n"
         "\n"
         "section DIR -o FILE   draws the LYR models of DIR as one section, PNG or SVG by the "
         "name.\n"
         "  --positions FILE      CSV lines number,distance_m place the soundings\n"
         "  --contours FILE       contour values (default: contval.dat here, or the presets)\n"
         "  --depth linear|log    the depth axis from the surface (default linear), or "
         "logarithmic\n"
         "  --title TEXT          the picture's title (default: the survey's name)\n"
         "  --range MIN,MAX       the colour scale in ohm-m, so that sections compare\n"
         "  --width PX            the picture's width in pixels (default: from the soundings)\n"
         "  --height PX           the picture's height in pixels (default: the section 400 high),\n"
         "                        with --width for a picture to print\n"
         "  --json FILE           interpret's JSON: each interface's depth range as a bar\n"
         "  --force               -o may write over a file that is not a section picture\n"
         "  Below what a sounding sees (half its largest Wenner spacing; of another array, its\n"
         "  widest reading's median depth of investigation) a column is grey.\n"
         "\n"
         "report DIR -o FILE.html   the whole survey as one HTML page that prints on A4: the\n"
         "                section, the measured pseudosection, a table of the models and a\n"
         "                panel per sounding with its curves, model and residuals.\n"
         "  --json FILE           the JSON of interpret: its methods, misfits and ranges\n"
         "  --title TEXT          the report's and the section's title\n"
         "  --positions FILE, --contours FILE   as for section\n"
         "  --range MIN,MAX       the colour scale in ohm-m (default: the models' range)\n"
         "  --panels all|check|none   the soundings with a panel: all (default), those that\n"
         "                        are check or failed, or none; over 500 panels go 500 to a\n"
         "                        page of their own (FILE-2.html ...), linked from the table\n"
         "  --force               -o may write over a file that is not a report\n"
         "\n"
         "No output writes over a sounding or model file (FLD, DGT, LYR, and in the survey\n"
         "directory CSV, TXT, TSV, OHM), contval.dat or a file the command reads; nor, without\n"
         "--force, over a file that is not what the option writes.\n"
         "Exit status: 0 all went well, 1 a sounding or model failed, 2 a wrong command line\n"
         "or an output refused.\n";
}

}  // namespace survey
