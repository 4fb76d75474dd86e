#pragma once

// Fuzz targets for the readers of text that comes from outside: the sounding and layered-model
// files, the contour-values file and free-format numbers; and for the directory listing and the
// opening of names over what a disk directory holds. Each target takes one input (the bytes of a
// file, a typed text, or the recipe of a directory), runs it through the code as the programs do
// and checks that code's own rules on what comes out. The files' readers take the text itself,
// without a disk. The libFuzzer entry, the random-input driver and the regression test all run
// these same targets.

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

/// What a target found wrong with one input; empty when the input was handled by the rules.
using Finding = std::string;

/// The scratch machine of the directory target, which builds its input on a disk: made once and
/// used for every input, so that a run of many inputs does not make a machine for each.
class Bench {
 public:
  Bench();
  ~Bench();
  Bench(const Bench&) = delete;
  Bench& operator=(const Bench&) = delete;
  struct Parts;
  Parts& parts() { return *parts_; }

 private:
  std::unique_ptr<Parts> parts_;
};

/// The first of `candidates` in which a directory can be made, or, when none takes one, a
/// message naming each candidate and why it failed.
struct ScratchChoice {
  std::string directory;  // empty when none was writable
  std::string failure;
};
ScratchChoice ChooseScratchDirectory(const std::vector<std::string>& candidates);

/// Sets TMPDIR, where the scratch machine's files go: TMPDIR as given, else a memory file system
/// (/dev/shm: a target writes a file per input, and a disk makes that the slow part), else /tmp,
/// each only when writable. False, with the places tried and the reasons on standard error, when
/// none is.
bool UseScratchDirectory();

struct Target {
  const char* name;  // also the name of its corpus and regression folders
  Finding (*run)(Bench& bench, std::string_view input);
  /// Inputs per hundred that the random driver gives this target, for one whose input is costly
  /// (a directory made on the disk for each).
  int runPercent = 100;
};

/// array-sounding-file (the tables and the unified format of any array), sounding-file,
/// layered-model-file, contour-values, number-text, directory-entries (a directory
/// of odd entries built from the input, listed and opened).
std::span<const Target> Targets();
/// The target of that name, or nullptr.
const Target* FindTarget(std::string_view name);

}  // namespace fuzz
