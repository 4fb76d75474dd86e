#pragma once

// Fuzz targets for the readers of text that comes from outside: the sounding and layered-model
// files, the contour-values file and free-format numbers. Each target takes one input (the bytes
// of a file, or a typed text), runs it through the reader as the programs do and checks the
// reader's own rules on what comes out. The libFuzzer entry, the random-input driver and the
// regression test all run these same targets.

#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace fuzz {

/// What a target found wrong with one input; empty when the input was handled by the rules.
using Finding = std::string;

/// The scratch machine that the targets write their input files to: made once and used for every
/// input, so that a run of many inputs does not make a directory for each.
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

/// Puts the scratch machine's files on a memory file system where there is one (unless TMPDIR
/// says otherwise): a target writes a file per input, and a disk makes that the slow part.
void UseMemoryDisk();

struct Target {
  const char* name;  // also the name of its corpus and regression folders
  Finding (*run)(Bench& bench, std::string_view input);
};

/// sounding-file, layered-model-file, contour-values, number-text.
std::span<const Target> Targets();
/// The target of that name, or nullptr.
const Target* FindTarget(std::string_view name);

}  // namespace fuzz
