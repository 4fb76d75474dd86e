#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace platform {

/// Looks up an environment variable: nullptr when it is not set.
using EnvironmentLookup = std::function<const char*(const char*)>;

/// A setting's value in double quotes, control characters shown as '?' so that a message stays
/// on one line.
std::string QuotedSetting(std::string_view value);

/// What is wrong with one setting's value, as the rest of a line that starts with the variable's
/// name ("" when the value is allowed). An unset variable keeps its default and is never wrong;
/// a variable set to an empty text is.
std::string DisplaySettingProblem(std::string_view value);   // KELTRA_DISPLAY: E, M, C or N
std::string GraphicsSettingProblem(std::string_view value);  // KELTRA_GRAPHICS: auto, pixels, cells
std::string DrivesSettingProblem(std::string_view value);    // KELTRA_DRIVES: L=DIR;L=DIR...
std::string PrinterSettingProblem(std::string_view value);   // KELTRA_PRINTER: a file or |COMMAND

/// The first of KELTRA_DISPLAY, KELTRA_GRAPHICS, KELTRA_DRIVES and KELTRA_PRINTER whose value is
/// not allowed, as one line naming the variable, the value and what is allowed; "" when all are
/// fine.
std::string SettingsProblem(const EnvironmentLookup& lookup);

}  // namespace platform
