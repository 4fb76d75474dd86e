#pragma once

namespace platform {
struct Machine;
}

namespace mordax {

/// Runs MORDAX on `machine` from the printer question to "DONE". Returns 0 after "DONE" and 1
/// when a failure ended the run.
int Run(platform::Machine& machine);

}  // namespace mordax
