#pragma once

namespace bench {

/// Allocations through operator new since the benchmark binary started, so a benchmark can show
/// that the work it measures allocates nothing.
long AllocationCount();

}  // namespace bench
