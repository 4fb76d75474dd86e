#pragma once

namespace platform {
struct Machine;
}

namespace kelsub {

/// The machine's print-screen request: the screen as it stands goes to the printer. A graphics
/// screen is printed by the resident dump driver installed at start-up; nothing here checks that
/// one is resident. Printer faults throw MachineError 24, 25 or 27.
void PrintScreen(platform::Machine& machine);

}  // namespace kelsub
