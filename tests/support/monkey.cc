/*
 * Feeds the programs random keystrokes and then checks the files they left behind. PushScript
 * fills a machine's key script from a seed with weighted keys, typed lines and, for Keltra, whole
 * macros; Drive runs the program on another thread until those keys run out; CheckFiles then walks
 * the machine's root and puts the sounding and model files through their reader and writer. The
 * machine carries keys and files from one stage to the next, so the calls go in that order.
 */
#include "support/monkey.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <future>
#include <iterator>
#include <random>
#include <thread>

#include "kelsub/sounding_file.h"
#include "platform/devices.h"
#include "platform/error.h"
#include "platform/file_system.h"

namespace monkey {

namespace {

namespace fs = std::filesystem;
namespace key = platform::key;

// Wraps the machine's key script with one random generator from which every choice is drawn, so in
// one build the same seed gives the same keys. Adding or removing a draw changes all that follows
// it for existing seeds.
class Script {
 public:
  Script(platform::ScriptedMachine& m, std::uint64_t seed) : m_(m), rng_(seed) {}

  // Gives 0 to n - 1, both included. n must be at least 1: with 0 the upper bound would wrap round
  // to the largest size_t.
  std::size_t pick(std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_);
  }
  bool chance(int percent) { return pick(100) < static_cast<std::size_t>(percent); }
  template <typename T, std::size_t N>
  const T& any(const T (&items)[N]) {
    return items[pick(N)];
  }

  void key(const std::string& k) {
    m_.key(k);
    ++pushed_;
  }
  // Counts one key more than the text, for the line's end: "100" adds 4.
  void line(const std::string& text) {
    m_.line(text);
    pushed_ += text.size() + 1;
  }
  std::size_t pushed() const { return pushed_; }

  std::string extendedKey() {
    static const std::string kKeys[] = {key::kUp,   key::kDown, key::kLeft, key::kRight,
                                        key::kHome, key::kEnd,  key::kPgUp, key::kPgDn,
                                        key::kIns,  key::kDel,  key::kF1,   key::kF10};
    return any(kKeys);
  }

  // A quarter of the answers come from the odd list; of the rest, 3 in 100 are a 1 with 400 zeros,
  // more than a double can hold, and the others are whole numbers from 1, with one or two decimals
  // added to 30 in 100.
  std::string number() {
    static const char* const kOdd[] = {"0",     "-5",    "-1E30", "1E30",  "1e999",  "-1e999",
                                       ".0001", "1E-40", "99999", "32768", "-32769", "65535",
                                       "NaN",   "INF",   "7.5",   "0.7",   "3E38",   "5,5",
                                       "1.5.5", "--3",   "+4"};
    if (chance(25)) return any(kOdd);
    if (chance(3)) return "1" + std::string(400, '0');
    std::string n = std::to_string(1 + pick(chance(80) ? 500 : 100000));
    if (chance(30)) n += "." + std::to_string(pick(100));
    return n;
  }

  std::string text() {
    static const char* const kNames[] = {"North Valley", "FILE",  "file",      "A", "Lake Side 2",
                                         "a,b,c",        "\"Q\"", "12B",       "1", "2",
                                         "   ",          "X1",    "Z9Z9Z9Z9Z9"};
    if (chance(5)) return std::string(60 + pick(200), static_cast<char>('A' + pick(26)));
    if (chance(10)) {
      std::string s;
      // Codes 1 to 126, so control characters get typed too, but no NUL; n is drawn once, and 0
      // gives an empty line.
      for (std::size_t i = 0, n = pick(20); i < n; ++i) s += static_cast<char>(1 + pick(126));
      return s;
    }
    return any(kNames);
  }

 private:
  platform::ScriptedMachine& m_;
  std::mt19937_64 rng_;
  std::size_t pushed_ = 0;
};

// Now and then a run of keys that a user would type at one screen, so that random runs get past
// the entry of a whole sounding and on to the review, digitizing, interpretation and saving. It
// may land on another screen than the one it was meant for; that is part of the game.
void PushKeltraMacro(Script& s) {
  switch (s.pick(5)) {
    case 0:  // the points of a sounding, then its resistivities
      for (const char* a : {"1", "2", "5", "10", "20", "50", "100", "0"}) s.line(a);
      for (const char* r : {"100", "90", "70", "50", "60", "120", "200", "0"}) s.line(r);
      return;
    case 1:  // from the main menu to the entry of a sounding
      s.key("1");
      s.line(s.chance(70) ? "North Valley" : s.text());
      s.key("Y");
      s.key(s.chance(50) ? "M" : "F");
      s.line(s.chance(70) ? std::to_string(1 + s.pick(300)) : s.text());
      s.key(s.chance(80) ? "1" : "2");
      return;
    case 2:  // from the main menu to a sounding loaded from the file list
      s.key("2");
      s.line("North Valley");
      s.line("FILE");
      for (std::size_t i = 0, n = s.pick(3); i < n; ++i) s.key(key::kRight);
      s.key(key::kEnter);
      s.key("Y");
      return;
    case 3:  // the edit menu's way on, and the review's questions
      s.key("C");
      for (std::size_t i = 0, n = 3 + s.pick(8); i < n; ++i) s.key(s.chance(60) ? "Y" : "N");
      return;
    default:  // the drive menu, then the main menu
      s.key(s.chance(80) ? "C" : "B");
      s.key(std::string(1, static_cast<char>('1' + s.pick(4))));
      return;
  }
}

// One action per call: 12 in 100 are macros, and for the others one roll is compared with rising
// limits, so a branch's share is its limit less the one before: Enter has 60 - 52 = 8 in 100.
// Moving one limit alters the next branch's share as well.
void PushKeltraKey(Script& s) {
  if (s.chance(12)) return PushKeltraMacro(s);
  const std::size_t roll = s.pick(100);
  if (roll < 28)
    return s.key(s.chance(50) ? (s.chance(85) ? "Y" : "y") : (s.chance(85) ? "N" : "n"));
  if (roll < 42)
    return s.key(
        std::string(1, static_cast<char>('0' + (s.chance(85) ? 1 + s.pick(6) : s.pick(10)))));
  if (roll < 52) {
    static const char* const kLetters[] = {"F", "D", "M", "C", "A", "B", "E",
                                           "I", "L", "S", "Q", "c", "f", "m"};
    return s.key(s.chance(80) ? s.any(kLetters)
                              : std::string(1, static_cast<char>('A' + s.pick(26))));
  }
  if (roll < 60) return s.key(key::kEnter);
  if (roll < 65) return s.key(key::kEsc);
  if (roll < 69) return s.key(" ");
  if (roll < 74) return s.key(s.extendedKey());
  if (roll < 76) return s.key("\b");
  if (roll < 90) return s.line(s.number());
  return s.line(s.text());
}

// Uses rising limits in the same way, without macros or typed lines; the last tenth are printable
// characters, codes 32 to 126.
void PushMordaxKey(Script& s) {
  const std::size_t roll = s.pick(100);
  if (roll < 20) return s.key(s.chance(50) ? "Y" : "N");
  if (roll < 35) {
    static const char* const kDrives[] = {"A", "Q", "D", "R", "S", "r", "s"};
    return s.key(s.chance(50) ? (s.chance(80) ? "C" : "c") : s.any(kDrives));
  }
  if (roll < 55) return s.key(s.extendedKey());
  if (roll < 75) return s.key(key::kEnter);
  if (roll < 85) return s.key(" ");
  if (roll < 90) return s.key(key::kEsc);
  return s.key(std::string(1, static_cast<char>(32 + s.pick(95))));
}

bool IsTemporary(const std::string& name) { return name.rfind(".keltra-", 0) == 0; }

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string HostText(const fs::path& p) { return platform::ScriptedMachine::readHostFile(p); }

// Problems of one sounding or model file, read through a file system of its own directory.
void CheckFile(const fs::path& file, std::vector<std::string>& problems) {
  // The file's own directory becomes drive Z:, so the reader and the writer reach the file, and
  // the copy beside it, through drive-letter paths.
  const fs::path dir = file.parent_path();
  platform::FileSystem files({{'Z', dir}}, dir);
  const std::string name = file.filename().string();
  const std::string ext = Upper(file.extension().string());
  const std::string path = "Z:\\" + name;
  const std::string copy = "Z:\\~MONKEY.CHK";
  auto problem = [&](const std::string& what) { problems.push_back(file.string() + ": " + what); };
  try {
    if (ext == ".FLD" || ext == ".DGT") {
      keltra::PointArray a{}, rho{};
      const keltra::SoundingFileHeader h = kelsub::ReadSoundingFile(files, path, a, rho);
      if (h.unit != "FEET" && h.unit != "METERS") problem("unit '" + h.unit + "'");
      // Points count from 1. The negated comparison also catches NaN, which is not greater than 0;
      // isfinite adds infinity.
      for (int i = 1; i <= h.pointCount; ++i)
        if (!(a[i] > 0) || !(rho[i] > 0) || !std::isfinite(a[i]) || !std::isfinite(rho[i]))
          problem("point " + std::to_string(i) + " is not positive");
      kelsub::WriteSoundingFile(files, copy, h.title, h.unit, a, rho, h.pointCount);
    } else if (ext == ".LYR") {
      keltra::LayeredModel model;
      const keltra::LayeredModelFileHeader h = kelsub::ReadLayeredModelFile(files, path, model);
      const int n = model.layerCount;
      if (h.layerCountInFile != n || n < 1)
        problem("layer count " + std::to_string(h.layerCountInFile));
      if (h.unit != "FEET" && h.unit != "METERS") problem("unit '" + h.unit + "'");
      if (n >= 1 && model.layerDepths[n] != keltra::kBottomLayerDepth)
        problem("last depth is not 99999");
      for (int i = 1; i <= n; ++i) {
        if (!(model.layerResistivities[i] > 0) || !std::isfinite(model.layerResistivities[i]))
          problem("layer " + std::to_string(i) + " resistivity is not positive");
        // The last layer is left out, its depth having been held to the fixed bottom value above.
        // With n = 4 this compares layer 2 with 1 and 3 with 2.
        if (i > 1 && i < n && !(model.layerDepths[i] > model.layerDepths[i - 1]))
          problem("depths do not increase at layer " + std::to_string(i));
      }
      kelsub::WriteLayeredModelFile(files, copy, h.title, h.unit, model);
    } else {
      // Returns here because no copy was written that could be compared below.
      problem("a file of no kind the programs write");
      return;
    }
  } catch (const platform::MachineError& e) {
    problem(std::string("does not read back: ") + e.what());
    return;
  }
  // The writer's own form: what was read, written again, is the same bytes.
  const fs::path copyHost = dir / "~MONKEY.CHK";
  if (HostText(copyHost) != HostText(file)) problem("is not in the writer's form");
  fs::remove(copyHost);
}

}  // namespace

// The count in keys is a minimum, since the last action is not cut short: with 99 of 100 pushed,
// the line "North Valley" makes it 112. It must not be negative, as the cast would turn -1 into a
// huge count.
void PushScript(platform::ScriptedMachine& machine, Program program, std::uint64_t seed, int keys) {
  Script s(machine, seed);
  if (program == Program::kKeltra) s.key(" ");  // past the title screen, so every seed gets going
  while (s.pushed() < static_cast<std::size_t>(keys))
    program == Program::kKeltra ? PushKeltraKey(s) : PushMordaxKey(s);
}

RunResult Drive(platform::ScriptedMachine& machine, int (*program)(platform::Machine&),
                double seconds) {
  RunResult result;
  const std::size_t before = machine.keysLeft();
  auto task = std::async(std::launch::async, [&] {
    try {
      // Only an exception leaves this loop. A program that quits twice and runs out of keys in its
      // third run gives runs = 3.
      for (;;) {
        ++result.runs;
        program(machine.machine());  // ended by itself (quit, DONE): start it again
      }
    } catch (const platform::ScriptExhausted&) {
      // The normal end of a monkey run.
    } catch (const std::exception& e) {
      result.failure = std::string("the run ended with ") + e.what() + " on screen " +
                       machine.console().screenName();
    }
  });
  // The limit covers all the runs together. Leaving by return or throw would not help after a
  // timeout, as the destructor of a future from std::async waits for its task.
  if (task.wait_for(std::chrono::duration<double>(seconds)) == std::future_status::timeout) {
    // The program no longer reads keys and cannot be stopped from here: end the test loudly
    // rather than hang it.
    std::fprintf(stderr, "monkey run still going after %.0f s on screen %s with %zu keys left\n%s",
                 seconds, machine.console().screenName().c_str(), machine.keysLeft(),
                 machine.dump().c_str());
    std::abort();
  }
  task.get();
  result.keys = before - machine.keysLeft();
  return result;
}

// An empty result means that no check found a problem. The caller sets the start of checked, which
// is added to and not reset here; leftover temporary files are reported but not counted.
std::vector<std::string> CheckFiles(platform::ScriptedMachine& machine, int& checked) {
  std::vector<std::string> problems;
  std::vector<fs::path> found;
  for (const auto& entry : fs::recursive_directory_iterator(machine.root())) {
    if (!entry.is_regular_file()) continue;
    const std::string name = entry.path().filename().string();
    if (IsTemporary(name)) {
      problems.push_back(entry.path().string() + ": a temporary file was left");
      continue;
    }
    if (Upper(name) == "CONTVAL.DAT") continue;  // MORDAX's input, placed by the test
    found.push_back(entry.path());
  }
  // The walk gives files in no fixed order, so sorting makes the order of the checks repeatable.
  // The list is also complete before the first check, because CheckFile makes and removes a copy
  // in these same directories.
  std::sort(found.begin(), found.end());
  for (const fs::path& file : found) {
    CheckFile(file, problems);
    ++checked;
  }
  return problems;
}

}  // namespace monkey
