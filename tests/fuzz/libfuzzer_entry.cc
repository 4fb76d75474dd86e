// libFuzzer entry for one fuzz target, chosen when it is built (KELTRA_FUZZ_TARGET). A broken rule
// aborts, so libFuzzer keeps the input that found it.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "support/fuzz_targets.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (!fuzz::UseScratchDirectory()) std::exit(2);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static fuzz::Bench bench;
  static const fuzz::Target* target = fuzz::FindTarget(KELTRA_FUZZ_TARGET);
  if (!target) {
    std::fprintf(stderr, "no fuzz target %s\n", KELTRA_FUZZ_TARGET);
    std::abort();
  }
  fuzz::Finding finding =
      target->run(bench, std::string_view(reinterpret_cast<const char*>(data), size));
  if (!finding.empty()) {
    std::fprintf(stderr, "%s: %s\n", KELTRA_FUZZ_TARGET, finding.c_str());
    std::abort();
  }
  return 0;
}
