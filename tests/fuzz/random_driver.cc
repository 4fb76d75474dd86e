// Deterministic random-input driver for the fuzz targets, for machines without libFuzzer: from a
// fixed seed it builds files of the readers' own shape with damaged parts, mutates the seed files
// of the corpus and adds plain random bytes, and runs each through the targets. The same seed gives
// the same inputs, so a failure in CI repeats on any machine.
//
//   fuzz-random [--runs N] [--seed N] [--corpus DIR] [--save DIR] [TARGET ...]
//
// Runs N inputs per target (default 20000; a costly target takes its share of them): a count, not
// a time, so that every machine runs the same inputs.
// Seeds come from DIR/corpus/<target> and DIR/regressions/<target>. An input that breaks a rule is
// written to the --save folder and the driver exits with status 1.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "support/fuzz_targets.h"

namespace {

namespace fs = std::filesystem;

// An empty corpus path means no seed files, and an empty target list is filled with the name of
// each known target in main.
struct Options {
  long runs = 20000;
  std::uint64_t seed = 1;
  fs::path corpus;
  fs::path save = ".";
  std::vector<std::string> targets;
};

// Makes the inputs for one target. All choices draw from the single generator rng_, so adding,
// dropping or reordering a draw changes every later input of the same seed.
class Inputs {
 public:
  Inputs(std::uint64_t seed, std::vector<std::string> seeds)
      : rng_(seed), seeds_(std::move(seeds)) {}

  // Two draws in ten give up to 599 plain random bytes and three mutate a seed. The other five
  // build a number or a file; without seeds the mutation share falls through to them as well.
  std::string next(bool numberText) {
    switch (pick(10)) {
      case 0:
      case 1: return randomBytes(pick(600));
      case 2:
      case 3:
      case 4:
        if (!seeds_.empty()) return mutate(seeds_[pick(seeds_.size())]);
        [[fallthrough]];
      default: return numberText ? mutateSometimes(number()) : mutateSometimes(file());
    }
  }

 private:
  // Gives 0 to n - 1. For n = 0 the upper bound would wrap round to the largest size_t, so 0 is
  // returned without a draw; a caller indexing a container must still make sure that it isn't
  // empty.
  std::size_t pick(std::size_t n) {
    return n == 0 ? 0 : std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_);
  }
  // chance(30) is true for draws 0 to 29 out of 0 to 99.
  bool chance(int percent) { return pick(100) < static_cast<std::size_t>(percent); }

  std::string randomBytes(std::size_t n) {
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(pick(256));
    return s;
  }

  // May return an empty string, and leading zeros are allowed; number() relies on both for its
  // damaged forms.
  std::string digits(std::size_t n) {
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s += static_cast<char>('0' + pick(10));
    return s;
  }

  // Numbers as files and typed lines may hold them, sound and damaged.
  std::string number() {
    // Several entries sit on either side of a float's limits: 3.4028235E+38 still fits and
    // 3.4028236E+38 overflows, while 1.4E-45 rounds to the smallest subnormal and 1E-46 to zero.
    static const char* const kOdd[] = {"NaN",
                                       "nan",
                                       "INF",
                                       "-INF",
                                       "Infinity",
                                       "1e999",
                                       "-1e999",
                                       "1E+39",
                                       "3.4028235E+38",
                                       "3.4028236E+38",
                                       "1.4E-45",
                                       "1E-46",
                                       "99999",
                                       "0",
                                       "-0",
                                       ".",
                                       "-",
                                       "+",
                                       "E5",
                                       "1E",
                                       "1E+",
                                       "1D3",
                                       "--5",
                                       "+.5",
                                       "-.5",
                                       "0x1p3",
                                       "1,5",
                                       "4294967296"};
    if (chance(20)) return kOdd[pick(std::size(kOdd))];
    std::string s;
    if (chance(30)) s += chance(50) ? "-" : "+";
    // Usually 0 to 8 digits, now and then 300 to 499, which is more than a double can hold. With
    // no digits, no fraction and no exponent the result may be a bare sign or an empty string.
    std::size_t whole = chance(5) ? 300 + pick(200) : pick(9);
    s += digits(whole);
    if (chance(50)) s += "." + digits(chance(5) ? 300 + pick(200) : pick(9));
    if (chance(30)) {
      // The index stops at 3, so the literal's closing NUL is never picked. The exponent may end
      // up without digits, as in "12E+".
      s += "EeDd"[pick(4)];
      if (chance(70)) s += chance(50) ? "-" : "+";
      s += digits(pick(chance(10) ? 6 : 3));
    }
    return s;
  }

  std::string lineEnd() {
    switch (pick(6)) {
      case 0: return "\n";
      case 1: return "\r";
      default: return "\r\n";
    }
  }

  // One time in six this is a line end, which splits a point over two lines.
  std::string separator() {
    switch (pick(6)) {
      case 0: return ",";
      case 1: return " , ";
      case 2: return "\t";
      case 3: return lineEnd();
      default: return std::string(1 + pick(14), ' ');
    }
  }

  std::string text() {
    static const char* const kTitles[] = {"NORTH VALLEY 12B",
                                          "NORTH, VALLEY 12B",
                                          "\"QUOTED\", AREA",
                                          "",
                                          "   ",
                                          ",",
                                          "A,B,C,D",
                                          "FEET",
                                          "99999"};
    // The chances are tried in turn: 10 percent long runs of X, then 20 percent of the remaining
    // 90, that is 18 percent, random bytes. Those may contain line ends and so move the lines that
    // follow.
    if (chance(10)) return std::string(200 + pick(3000), 'X');
    if (chance(20)) return randomBytes(pick(40));
    return kTitles[pick(std::size(kTitles))];
  }

  std::string unit() {
    static const char* const kUnits[] = {"FEET", "METERS", "feet",  "Meters",       "METRES",
                                         "FT",   "",       " FEET", "FEET, METERS", "5"};
    return kUnits[pick(std::size(kUnits))];
  }

  // A sounding, layered-model or contour-values file: two text lines, perhaps a count, then pairs.
  std::string file() {
    std::string s;
    // Leaving out the title or the unit shifts the next line into its place, so a reader meets
    // numbers where it expects text.
    if (!chance(10)) s += text() + lineEnd();
    if (!chance(10)) s += unit() + lineEnd();
    // Mostly 0 to 49 point lines, and one time in ten 900 to 1199.
    std::size_t lines = chance(10) ? 900 + pick(300) : pick(50);
    if (chance(60)) {
      static const char* const kCounts[] = {"-1",     "0",   "1",   "2",  "3",    "45",
                                            "46",     "50",  "51",  "90", "1000", "32768",
                                            "-32769", "1e9", "NaN", "2.5"};
      // Seven counts in ten tell the truth; the others come from the list and may be negative, too
      // large or no whole number. The explicit std::string gives both arms of the conditional one
      // type.
      s += (chance(70) ? std::to_string(lines) : std::string(kCounts[pick(std::size(kCounts))])) +
           lineEnd();
    }
    for (std::size_t i = 0; i < lines; ++i) {
      s += " " + (chance(85) ? std::to_string(1 + i) : number()) + separator();
      // Leaving out a second number makes the item count odd, so for a reader that takes items
      // rather than lines the later numbers change places.
      if (!chance(3)) s += " " + (chance(80) ? std::to_string(10 + pick(1000)) : number()) + " ";
      s += lineEnd();
    }
    // Bytes after the end mark are noise that a reader stopping at Ctrl-Z must not see.
    if (chance(10)) s += "\x1a" + randomBytes(pick(20));
    return s;
  }

  std::string mutateSometimes(std::string s) { return chance(30) ? mutate(std::move(s)) : s; }

  std::string mutate(std::string s) {
    // The tokens are std::string because one of them is a single NUL byte; as a plain literal it
    // would become an empty string.
    static const std::string kTokens[] = {
        "\r\n",  "\n", ",",   " ", "-", ".", "E+07", "1e999", "NaN", "\x1a", std::string(1, '\0'),
        "99999", "45", "1000"};
    std::size_t count = 1 + pick(8);
    for (std::size_t m = 0; m < count; ++m) {
      // Drawn again for each edit, since the length changes. The + 1 admits the end of the string,
      // a valid position for insert, erase, substr and resize.
      std::size_t at = pick(s.size() + 1);
      switch (pick(7)) {
        case 0:
          // Flips one bit. This edit needs an existing byte, so the end position is pulled back to
          // the last one and an empty string is left alone.
          if (!s.empty()) s[std::min(at, s.size() - 1)] ^= static_cast<char>(1 << pick(8));
          break;
        case 1: s.insert(at, 1, static_cast<char>(pick(256))); break;
        case 2: s.insert(at, kTokens[pick(std::size(kTokens))]); break;
        case 3: s.erase(at, pick(16)); break;
        case 4: s.insert(at, s.substr(pick(s.size() + 1), pick(64))); break;
        // at never exceeds the size, so this cuts the tail off and never pads.
        case 5: s.resize(at); break;
        default: s.insert(at, number()); break;
      }
    }
    return s;
  }

  std::mt19937_64 rng_;
  std::vector<std::string> seeds_;
};

// Seeds are later picked by index, so adding, removing or renaming a file changes the inputs that
// a given seed produces.
std::vector<std::string> ReadSeeds(const fs::path& corpus, const std::string& target) {
  std::vector<std::string> seeds;
  if (corpus.empty()) return seeds;
  for (const char* kind : {"corpus", "regressions"}) {
    fs::path dir = corpus / kind / target;
    // The error_code overload reports a missing folder as false instead of throwing; a target
    // without seeds is normal.
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) continue;
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(dir)) files.push_back(entry.path());
    std::sort(files.begin(), files.end());  // the directory's order would change the inputs
    for (const fs::path& p : files) {
      std::ifstream in(p, std::ios::binary);
      seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
  }
  return seeds;
}

std::string Escaped(const std::string& s) {
  std::string out;
  // unsigned char matters: a signed byte such as 0xe9 would be widened to a negative int and print
  // as ffffffe9.
  for (unsigned char c : s.substr(0, 300)) {
    if (c >= 32 && c < 127) {
      out += static_cast<char>(c);
    } else {
      char b[8];
      std::snprintf(b, sizeof b, "\\x%02x", c);
      out += b;
    }
  }
  return s.size() > 300 ? out + "..." : out;
}

int RunTarget(const fuzz::Target& target, const Options& options, fuzz::Bench& bench) {
  // Each target starts a fresh generator from the same seed, so its inputs don't depend on which
  // targets ran before it.
  Inputs inputs(options.seed, ReadSeeds(options.corpus, target.name));
  const bool numberText = std::string(target.name) == "number-text";
  const auto start = std::chrono::steady_clock::now();
  auto elapsed = [&] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  // Whole-number arithmetic rounds down: 20000 runs at 25 percent give 5000, but 3 runs give 0.
  // Multiplying first keeps small percentages from becoming zero.
  const long runs = options.runs * target.runPercent / 100;
  long run = 0;
  for (; run < runs; ++run) {
    const std::string input = inputs.next(numberText);
    fuzz::Finding finding = target.run(bench, input);
    if (finding.empty()) continue;
    fs::path saved = options.save / (std::string(target.name) + "-seed" +
                                     std::to_string(options.seed) + "-input" + std::to_string(run));
    // The temporary stream closes at the end of this statement, so the file is written out before
    // the message names it.
    std::ofstream(saved, std::ios::binary) << input;
    std::cerr << target.name << ": input " << run << " breaks a rule: " << finding
              << "\n  input: \"" << Escaped(input) << "\"\n  saved as " << saved << "\n";
    return 1;
  }
  std::printf("%-20s %8ld inputs in %6.2f s (seed %llu)\n", target.name, run, elapsed(),
              static_cast<unsigned long long>(options.seed));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // Takes the argument after the option and moves i past it, so the loop doesn't read the value
    // as a target name.
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) {
        std::cerr << arg << " needs a value\n";
        std::exit(2);
      }
      return argv[++i];
    };
    // Whatever matches no option counts as a target name, so a mistyped option ends in the "no
    // fuzz target" message below.
    if (arg == "--runs")
      options.runs = std::stol(value());
    else if (arg == "--seed")
      options.seed = std::stoull(value());
    else if (arg == "--corpus")
      options.corpus = value();
    else if (arg == "--save")
      options.save = value();
    else
      options.targets.push_back(arg);
  }
  if (options.targets.empty())
    for (const fuzz::Target& t : fuzz::Targets()) options.targets.push_back(t.name);
  if (!fuzz::UseScratchDirectory()) return 2;
  fuzz::Bench bench;
  int status = 0;
  for (const std::string& name : options.targets) {
    const fuzz::Target* target = fuzz::FindTarget(name);
    if (!target) {
      std::cerr << "no fuzz target " << name << "\n";
      return 2;
    }
    // A broken rule in one target doesn't stop the ones after it; the OR keeps the 1 for the exit
    // status.
    status |= RunTarget(*target, options, bench);
  }
  return status;
}
