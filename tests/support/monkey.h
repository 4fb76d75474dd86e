#pragma once

// Monkey runs: a long random script of keys and typed lines from a fixed seed, driven through a
// program on the scripted machine until the script runs out, and a check that every file the run
// left on the drives is a well-formed file of its kind.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/machine.h"
#include "platform/scripted/scripted_machine.h"

namespace monkey {

/// Which keys a script favours: each program answers its own questions.
enum class Program { kKeltra, kMordax };

/// Pushes about `keys` keys onto the machine's script: single keys (letters, digits, Esc, Enter,
/// Backspace, extended keys) and typed lines (numbers negative, huge, beyond the real range, long
/// lines, names). The same seed gives the same script.
void PushScript(platform::ScriptedMachine& machine, Program program, std::uint64_t seed, int keys);

struct RunResult {
  int runs = 0;           // how often the program was started (a quit starts it again)
  std::size_t keys = 0;   // keys the program read
  bool timedOut = false;  // the run did not end within its time
  std::string failure;    // anything other than the script running out that ended a run
};

/// Runs `program` (keltra::Run or mordax::Run) on the machine until the script runs out,
/// starting it again whenever it ends by itself; gives up after `seconds` (a hang).
RunResult Drive(platform::ScriptedMachine& machine, int (*program)(platform::Machine&),
                double seconds);

/// Every file below `root`: FLD and DGT files read back by the sounding reader with at most 45
/// positive points and a unit of FEET or METERS; LYR files by the layered-model reader with
/// increasing depths ending in 99999; and each written again by its writer gives the same bytes.
/// No temporary file is left. Returns the problems found; `checked` counts the files looked at.
std::vector<std::string> CheckFiles(platform::ScriptedMachine& machine, int& checked);

}  // namespace monkey
