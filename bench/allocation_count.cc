#include "bench/allocation_count.h"

#include <cstdlib>
#include <new>

namespace {
long allocations = 0;
}  // namespace

namespace bench {
long AllocationCount() { return allocations; }
}  // namespace bench

// Kept in a file of its own so the compiler does not pair these with its own inline new.
void* operator new(std::size_t size) {
  ++allocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
