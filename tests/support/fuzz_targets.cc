#include "support/fuzz_targets.h"

#include <array>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "kelsub/file_picker.h"
#include "kelsub/sounding_file.h"
#include "keltra/array_sounding_text.h"
#include "keltra/detail/number_text.h"
#include "keltra/engine_error.h"
#include "mordax/contour_values_screen.h"
#include "platform/error.h"
#include "platform/scripted/scripted_machine.h"
#include "support/odd_files.h"

namespace fuzz {

struct Bench::Parts {
  platform::ScriptedMachine machine;
  keltra::ContourValues presets = keltra::PresetContourValues();
};

Bench::Bench() : parts_(std::make_unique<Parts>()) {}

Bench::~Bench() = default;

namespace {

using keltra::PointArray;

// What the arrays hold before a read, so that elements a read must leave alone can be told apart.
constexpr float kUntouched = -4242.25f;

bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// A value written in free format and read back keeps its 7 significant digits. Values that are not
// finite have no free-format text that reads back ("INF" is not a number item), so they are not
// compared; numbers below the normal range keep fewer digits.
bool KeptByRoundTrip(float before, float after) {
  if (!std::isfinite(before) || before == after) return true;
  if (std::fabs(before) < FLT_MIN) return std::fabs(after - before) <= FLT_MIN;
  return std::fabs(after - before) <= 1e-6f * std::fabs(before);
}

std::string Show(float v) { return keltra::FormatNumber(v); }

bool HasLineEnd(std::string_view text) {
  return text.find_first_of("\r\n") != std::string_view::npos;
}

// A reader's failure must be the engine's text that ends early; anything else escaping a reader is
// a fault.
template <typename Read>
Finding ReadExpectingOnlyPastEnd(Read read, bool& failed) {
  failed = false;
  try {
    read();
  } catch (const keltra::EngineError& e) {
    failed = true;
    if (e.failure() != keltra::EngineFailure::kTextEndsEarly)
      return std::string("reader failed otherwise than at the text's end: ") + e.what();
  } catch (const std::exception& e) {
    failed = true;
    return std::string("reader threw something other than an EngineError: ") + e.what();
  }
  return {};
}

// The readers of the files' text, which the fuzzers give their input without a disk.
Finding SoundingFileTarget(Bench&, std::string_view input) {
  PointArray a, rho;
  a.fill(kUntouched);
  rho.fill(kUntouched);
  keltra::SoundingFileHeader header;
  bool failed = false;
  Finding f =
      ReadExpectingOnlyPastEnd([&] { header = keltra::ReadSoundingText(input, a, rho); }, failed);
  if (!f.empty()) return f;
  const int n = failed ? 0 : header.pointCount;
  if (n < 0 || n > keltra::kMaxPoints) return "point count " + std::to_string(n) + " outside 0..45";
  for (int i = 0; i <= keltra::kMaxPoints; ++i) {
    bool mayChange = i >= 1 && i <= n;
    auto at = static_cast<std::size_t>(i);
    if (!mayChange && (!SameBits(a[at], kUntouched) || !SameBits(rho[at], kUntouched)))
      return "element " + std::to_string(i) + " changed outside the points read (" +
             std::to_string(n) + (failed ? ", the read failed)" : ")");
  }
  if (failed) return {};
  if (HasLineEnd(header.title) || HasLineEnd(header.unit)) return "title or unit holds a line end";

  // What was read, written by the writer and read again, is the same sounding.
  const std::string copy = keltra::SoundingText(header.title, header.unit, a, rho, n);
  PointArray a2 = a, rho2 = rho;
  keltra::SoundingFileHeader again;
  f = ReadExpectingOnlyPastEnd([&] { again = keltra::ReadSoundingText(copy, a2, rho2); }, failed);
  if (!f.empty() || failed) return "the writer's copy does not read back: " + f;
  if (again.title != header.title)
    return "title '" + header.title + "' reads back as '" + again.title + "'";
  if (again.unit != header.unit)
    return "unit '" + header.unit + "' reads back as '" + again.unit + "'";
  if (again.pointCount != n)
    return std::to_string(n) + " points read back as " + std::to_string(again.pointCount);
  for (int i = 1; i <= n; ++i) {
    auto at = static_cast<std::size_t>(i);
    if (!KeptByRoundTrip(a[at], a2[at]) || !KeptByRoundTrip(rho[at], rho2[at]))
      return "point " + std::to_string(i) + " (" + Show(a[at]) + "," + Show(rho[at]) +
             ") reads back as (" + Show(a2[at]) + "," + Show(rho2[at]) + ")";
  }
  return {};
}

Finding LayeredModelFileTarget(Bench& bench, std::string_view input) {
  keltra::LayeredModel model;
  model.layerCount = -7;
  model.layerDepths.fill(kUntouched);
  model.layerResistivities.fill(kUntouched);
  const keltra::LayeredModel before = model;
  keltra::LayeredModelFileHeader header;
  bool failed = false;
  Finding f = ReadExpectingOnlyPastEnd([&] { header = keltra::ReadLayeredModelText(input, model); },
                                       failed);
  if (!f.empty()) return f;
  if (failed) {
    if (model.layerCount != before.layerCount ||
        std::memcmp(&model.layerDepths, &before.layerDepths, sizeof model.layerDepths) != 0 ||
        std::memcmp(&model.layerResistivities, &before.layerResistivities,
                    sizeof model.layerResistivities) != 0)
      return "a failed read changed the model";
    return {};
  }
  const int n = model.layerCount;
  if (n < 0 || n > keltra::kMaxPoints) return "layer count " + std::to_string(n) + " outside 0..45";
  for (int i = n + 1; i <= keltra::kMaxPoints; ++i) {
    auto at = static_cast<std::size_t>(i);
    if (!SameBits(model.layerDepths[at], kUntouched) ||
        !SameBits(model.layerResistivities[at], kUntouched))
      return "layer " + std::to_string(i) + " changed past the layers read";
  }

  const std::string text = keltra::LayeredModelText(header.title, header.unit, model);
  keltra::LayeredModel copy = before;
  keltra::LayeredModelFileHeader again;
  f = ReadExpectingOnlyPastEnd([&] { again = keltra::ReadLayeredModelText(text, copy); }, failed);
  if (!f.empty() || failed) return "the writer's copy does not read back: " + f;
  if (again.title != header.title || again.unit != header.unit) return "title or unit changed";
  if (copy.layerCount != n) return "layer count changed";
  for (int i = 1; i <= n; ++i) {
    auto at = static_cast<std::size_t>(i);
    if (!KeptByRoundTrip(model.layerDepths[at], copy.layerDepths[at]) ||
        !KeptByRoundTrip(model.layerResistivities[at], copy.layerResistivities[at]))
      return "layer " + std::to_string(i) + " does not read back";
  }

  // On to what MORDAX does with a model it read: refuse it, or find its contour depths. A curve
  // whose depths leave the single-precision range ends in the handler's message (a logarithm of a
  // value not positive, a division by zero).
  const int layers = header.layerCountInFile > keltra::kMaxPoints ? header.layerCountInFile : n;
  if (layers > keltra::kMaxPoints ||
      keltra::UsableModel(model.layerDepths, model.layerResistivities, layers) !=
          keltra::ModelProblem::kUsable)
    return {};
  keltra::ResistivityCurve curve;
  keltra::ContourDepths found;
  try {
    keltra::BuildResistivityCurve(model.layerDepths, model.layerResistivities, layers, curve);
    keltra::FindContourDepths(curve, bench.parts().presets, found);
  } catch (const keltra::EngineError& e) {
    if (e.failure() != keltra::EngineFailure::kNotPositive &&
        e.failure() != keltra::EngineFailure::kDivisionByZero)
      return std::string("contour depths failed: ") + e.what();
    return {};
  }
  if (curve.pointCount != 2 * layers - 1)
    return "curve of " + std::to_string(curve.pointCount) + " points";
  if (found.count < 0 || found.count > keltra::kMaxFound) return "found count out of range";
  for (int i = 1; i <= found.count; ++i) {
    auto at = static_cast<std::size_t>(i);
    keltra::FormatTemplate("   #####.#     #####.#", {found.depths[at], found.values[at]});
  }
  return {};
}

Finding ContourValuesTarget(Bench& bench, std::string_view input) {
  platform::ScriptedMachine& machine = bench.parts().machine;
  const keltra::ContourValues parsed = keltra::ParseContourValues(input);
  if (parsed.count < 0 || parsed.count > keltra::kMaxContourValues) return "count out of range";
  int ordered = parsed.count;
  for (int k = 2; k <= parsed.count; ++k)
    if (parsed.values[static_cast<std::size_t>(k)] <
        parsed.values[static_cast<std::size_t>(k - 1)]) {
      ordered = k - 1;
      break;
    }
  for (int k = 1; k <= parsed.count; ++k)
    if (std::isnan(parsed.values[static_cast<std::size_t>(k)])) return "a value is not a number";

  // The screen asks for one key press at most (after "ERROR VALUE OUT OF ORDER").
  if (machine.keysLeft() == 0) machine.keys(" ");
  keltra::ContourValues loaded;
  try {
    mordax::ContourValuesFromText(machine.console(), input, loaded);
  } catch (const platform::ScriptExhausted&) {
    return "loading asked for more than one key";
  } catch (const std::exception& e) {
    return std::string("loading threw: ") + e.what();
  }
  const bool keyUsed = machine.keysLeft() == 0;
  if (!keltra::HoldsContourValues(input)) {
    // The presets, after the message and its key press.
    if (!keyUsed || loaded.count != keltra::PresetContourValues().count)
      return "a file of no contour values did not give the presets after its message";
    return {};
  }
  if (keyUsed != (ordered != parsed.count))
    return "key press without the out-of-order message, or the reverse";
  if (loaded.count != ordered)
    return "loaded " + std::to_string(loaded.count) + " values, not " + std::to_string(ordered);
  for (int k = 2; k <= loaded.count; ++k)
    if (loaded.values[static_cast<std::size_t>(k)] < loaded.values[static_cast<std::size_t>(k - 1)])
      return "loaded values out of order";
  return {};
}

// Whether a text starts with a number, leading blanks skipped: a sign, then a digit or a point
// followed by a digit.
bool StartsWithNumber(std::string_view t) {
  std::size_t i = t.find_first_not_of(' ');
  if (i == std::string_view::npos) return false;
  if (t[i] == '+' || t[i] == '-') ++i;
  auto digit = [&](std::size_t j) { return j < t.size() && t[j] >= '0' && t[j] <= '9'; };
  return digit(i) || (i < t.size() && t[i] == '.' && digit(i + 1));
}

// Free-format text must read back as the float the C library reads it as, and must have the form
// the files rely on: a sign place, at most 7 digits with point and exponent, one blank.
Finding CheckFormat(float v) {
  if (!std::isfinite(v)) return {};
  const std::string s = keltra::FormatNumber(v);
  if (s.size() < 3 || s.size() > 15 || (s.front() != ' ' && s.front() != '-') || s.back() != ' ')
    return "FormatNumber gives '" + s + "'";
  const float exact = std::strtof(s.c_str(), nullptr);
  const float read = keltra::ValueOf(s);
  if (!SameBits(read, exact) && !(read == 0 && exact == 0))
    return "'" + s + "' reads as " + std::to_string(read) + ", the nearest float is " +
           std::to_string(exact);
  if (keltra::ValueOf(keltra::FormatNumber(read)) != read)
    return "'" + s + "' is not stable under a second write";
  return {};
}

Finding NumberTextTarget(Bench&, std::string_view input) {
  const float v = keltra::ValueOf(input);
  if (std::isnan(v)) return "ValueOf gives NaN";
  const std::string blank = " " + std::string(input);
  if (!SameBits(keltra::ValueOf(blank), v)) return "a leading blank changes the value";
  if (!StartsWithNumber(input) && v != 0) return "a text without a number reads as " + Show(v);
  if (Finding f = CheckFormat(v); !f.empty()) return f;
  if (input.size() >= sizeof(float)) {
    float bits;
    std::memcpy(&bits, input.data(), sizeof bits);
    if (Finding f = CheckFormat(bits); !f.empty()) return f;
    keltra::FormatTemplate("   #####.#     #####.#", {v, bits});
    keltra::RoundToInteger(bits);
  }
  keltra::RoundToInteger(v);
  return {};
}

// --- directory entries ------------------------------------------------------------------------

namespace fs = std::filesystem;

std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

std::string HostText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The input is a recipe for a directory: per entry a kind byte, a length byte and the name's
// characters, drawn from PC name characters, case twins and characters no PC name holds.
struct Recipe {
  struct Entry {
    std::string name;
    int kind;  // 0-3 regular file, 4 FIFO, 5 broken link, 6 link to itself, 7 device, 8 directory,
               // 9 link to the first entry
  };
  std::vector<Entry> entries;
  int capacity = 0;  // of the cut listing
};

Recipe ReadRecipe(std::string_view input) {
  static const std::string kAlphabet = "ABXYZabxyz019_-!#$%&'()@^`{}~.. +,;=[]\xe9\x01";
  Recipe recipe;
  std::size_t at = 0;
  auto next = [&]() -> unsigned {
    return at < input.size() ? static_cast<unsigned char>(input[at++]) : 0;
  };
  recipe.capacity = static_cast<int>(next() % 6);
  std::set<std::string> names;
  while (at < input.size() && recipe.entries.size() < 12) {
    Recipe::Entry e;
    e.kind = static_cast<int>(next() % 10);
    std::size_t length = 1 + next() % 13;
    for (std::size_t i = 0; i < length; ++i) e.name += kAlphabet[next() % kAlphabet.size()];
    if (e.name == "." || e.name == ".." || !names.insert(e.name).second) continue;
    recipe.entries.push_back(e);
  }
  return recipe;
}

void MakeEntry(const fs::path& dir, const Recipe::Entry& e, const std::string& first) {
  using testing_support::OddKind;
  const fs::path p = dir / e.name;
  switch (e.kind) {
    case 4: testing_support::MakeOddEntry(p, OddKind::kFifo); break;
    case 5: testing_support::MakeOddEntry(p, OddKind::kBrokenLink); break;
    case 6: fs::create_symlink(e.name, p); break;
    case 7: testing_support::MakeOddEntry(p, OddKind::kDevice); break;
    case 8: fs::create_directory(p); break;
    case 9: fs::create_symlink(first, p); break;
    default: platform::ScriptedMachine::writeHostFile(p, e.name); break;
  }
}

// The code reading a name that is no regular file must fail with.
int RefusalCode(const fs::path& p) {
  struct stat st {};
  if (::stat(p.c_str(), &st) != 0)
    return errno == ELOOP ? platform::errc::kBadFileName : platform::errc::kFileNotFound;
  return S_ISDIR(st.st_mode) ? platform::errc::kPathFileAccessError : platform::errc::kFileNotFound;
}

template <typename F>
int CodeOf(F&& call) {
  try {
    call();
  } catch (const platform::MachineError& e) {
    return e.code();
  }
  return 0;
}

// Checks the rules of listing and opening over one directory: only regular files are listed as
// files and only directories as directories, each name once, sorted, cut after sorting; a listed
// name opens the file spelled as listed, else the first spelling in code order; whatever is no
// regular file is refused with its code, never waited on.
Finding CheckDirectory(platform::FileSystem& files, const fs::path& dir, const Recipe& recipe) {
  std::map<std::string, std::vector<std::string>> spellings;  // valid 8.3 names by capitals
  for (const Recipe::Entry& e : recipe.entries)
    if (e.name[0] != '.' && platform::FileSystem::validShortName(Upper(e.name)))
      spellings[Upper(e.name)].push_back(e.name);
  std::vector<std::string> wantFiles, wantDirectories;
  std::map<std::string, std::string> chosen;
  for (auto& [name, all] : spellings) {
    std::string pick = *std::min_element(all.begin(), all.end());
    if (std::find(all.begin(), all.end(), name) != all.end()) pick = name;
    chosen[name] = pick;
    std::error_code ec;
    fs::file_status st = fs::status(dir / pick, ec);
    if (fs::is_regular_file(st)) wantFiles.push_back(name);
    if (fs::is_directory(st)) wantDirectories.push_back(name);
  }
  const std::string pattern = "C:\\D\\*.*";
  for (int mode : {kelsub::kAllEntries, kelsub::kDirectoriesOnly}) {
    const std::vector<std::string>& want =
        mode == kelsub::kAllEntries ? wantFiles : wantDirectories;
    std::vector<std::string> names(20);
    const std::int16_t count = kelsub::ListFiles(files, names, 19, pattern, mode);
    if (std::vector<std::string>(names.begin() + 1, names.begin() + 1 + count) != want)
      return std::string(mode == kelsub::kAllEntries ? "files" : "directories") +
             " listed are not the sorted names of their kind";
    bool cut = false;
    std::vector<std::string> few(20);
    const int room = recipe.capacity;
    const std::int16_t kept =
        kelsub::ListFiles(files, few, static_cast<std::int16_t>(room), pattern, mode, &cut);
    const int wantKept = std::min<int>(room, static_cast<int>(want.size()));
    if (kept != wantKept || cut != (static_cast<int>(want.size()) > room) ||
        !std::equal(few.begin() + 1, few.begin() + 1 + kept, want.begin()))
      return "a cut listing does not keep the first names";
  }
  for (const std::string& name : wantFiles) {
    std::string text;
    if (CodeOf([&] { text = files.readFile("C:\\D\\" + name); }) != 0 ||
        text != HostText(dir / chosen[name]))
      return "listed " + name + " does not open " + chosen[name];
  }
  // Typed as they stand, and in capitals: a regular file reads, anything else is refused.
  for (const Recipe::Entry& e : recipe.entries) {
    for (const std::string& typed : {e.name, Upper(e.name)}) {
      fs::path host = dir / typed;
      if (typed != e.name) {
        auto group = spellings.find(typed);
        if (group == spellings.end()) continue;
        host = dir / chosen[typed];
      }
      std::error_code ec;
      const bool regular = fs::is_regular_file(fs::status(host, ec));
      std::string text;
      const int read = CodeOf([&] { text = files.readFile("C:\\D\\" + typed); });
      const int probed = CodeOf([&] { files.probeFile("C:\\D\\" + typed); });
      const bool control = std::any_of(typed.begin(), typed.end(),
                                       [](char c) { return static_cast<unsigned char>(c) < 32; });
      const int want = control ? platform::errc::kBadFileName : regular ? 0 : RefusalCode(host);
      if (read != want || probed != want)
        return "'" + typed + "' gives " + std::to_string(read) + "/" + std::to_string(probed) +
               ", not " + std::to_string(want);
      if (want == 0 && text != HostText(host)) return "'" + typed + "' reads another file";
    }
  }
  return {};
}

Finding DirectoryEntriesTarget(Bench& bench, std::string_view input) {
  platform::ScriptedMachine& machine = bench.parts().machine;
  const fs::path dir = machine.driveDirectory('C') / "D";
  fs::remove_all(dir);
  fs::create_directories(dir);
  const Recipe recipe = ReadRecipe(input);
  std::vector<fs::path> fifos;
  for (const Recipe::Entry& e : recipe.entries) {
    MakeEntry(dir, e, recipe.entries.front().name);
    if (e.kind == 4) fifos.push_back(dir / e.name);
  }
  Finding finding;
  const bool inTime = testing_support::FinishesWithin(
      std::chrono::seconds(10), [&] { finding = CheckDirectory(machine.files(), dir, recipe); },
      fifos);
  if (!inTime) return "a listing or a read waited on an entry";
  return finding;
}

// Both readers of the sounding files of any array: a fault is the engine's invalid input naming
// the file; a sounding read has readings an interpretation can take.
Finding ArraySoundingFileTarget(Bench&, std::string_view input) {
  for (const char* name : {"s.csv", "s.ohm"}) {
    keltra::ArraySounding sounding;
    try {
      sounding = keltra::ArraySoundingReaderFor(name)(input, name);
    } catch (const keltra::EngineError& e) {
      if (e.failure() != keltra::EngineFailure::kInvalidInput)
        return std::string(name) + ": a fault of another kind: " + e.what();
      if (!std::string_view(e.what()).starts_with(name))
        return std::string(name) + ": a message not naming the file: " + e.what();
      continue;
    } catch (const std::exception& e) {
      return std::string(name) + ": " + e.what() + " escaped the reader";
    }
    if (sounding.readings.empty()) return std::string(name) + ": no readings, and no fault";
    if (sounding.title.empty()) return std::string(name) + ": no title";
    for (const keltra::ArrayReading& r : sounding.readings) {
      const std::string where = std::string(name) + ", line " + std::to_string(r.line) + ": ";
      if (!keltra::GeometricFactorIfAny(r.electrodes)) return where + "collapsed electrodes";
      if (!std::isfinite(r.apparentResistivity) || r.apparentResistivity <= 0)
        return where + "apparent resistivity " + std::to_string(r.apparentResistivity);
      if (r.relativeError.has_value() != sounding.hasErrors())
        return where + "errors for some readings only";
      if (r.relativeError && !(*r.relativeError > 0 && *r.relativeError < 1))
        return where + "error " + std::to_string(*r.relativeError);
    }
  }
  return {};
}

constexpr std::array<Target, 6> kTargets{{
    {"array-sounding-file", ArraySoundingFileTarget},
    {"sounding-file", SoundingFileTarget},
    {"layered-model-file", LayeredModelFileTarget},
    {"contour-values", ContourValuesTarget},
    {"number-text", NumberTextTarget},
    {"directory-entries", DirectoryEntriesTarget, 10},
}};

}  // namespace

ScratchChoice ChooseScratchDirectory(const std::vector<std::string>& candidates) {
  ScratchChoice choice;
  for (const std::string& candidate : candidates) {
    std::string probe = candidate + "/keltra-fuzz-probe-XXXXXX";
    if (::mkdtemp(probe.data())) {
      ::rmdir(probe.c_str());
      choice.directory = candidate;
      choice.failure.clear();
      return choice;
    }
    choice.failure +=
        (choice.failure.empty() ? "" : "; ") + candidate + ": " + std::strerror(errno);
  }
  choice.failure = "no writable temporary directory (" + choice.failure + ")";
  return choice;
}

bool UseScratchDirectory() {
  const char* given = std::getenv("TMPDIR");
  const std::vector<std::string> candidates = given && *given
                                                  ? std::vector<std::string>{given}
                                                  : std::vector<std::string>{"/dev/shm", "/tmp"};
  const ScratchChoice choice = ChooseScratchDirectory(candidates);
  if (choice.directory.empty()) {
    std::fprintf(stderr, "fuzz: %s%s\n", choice.failure.c_str(),
                 given && *given ? ", as TMPDIR says" : "; set TMPDIR to one");
    return false;
  }
  ::setenv("TMPDIR", choice.directory.c_str(), 1);
  return true;
}

std::span<const Target> Targets() { return kTargets; }

const Target* FindTarget(std::string_view name) {
  for (const Target& t : kTargets)
    if (name == t.name) return &t;
  return nullptr;
}

}  // namespace fuzz
