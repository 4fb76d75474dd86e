#pragma once

// Files named on the command line (the CSV, the section, the positions and contour values):
// host paths, read and written through the programs' own file system, so a write is atomic
// and a name that is no plain file is refused as there.

#include <filesystem>
#include <string>
#include <string_view>

namespace survey {

/// Reads a whole file; throws platform::MachineError.
std::string ReadHostFile(const std::filesystem::path& path);

/// Writes a whole file to a temporary name beside it, then renames it over the old one; throws
/// platform::MachineError.
void WriteHostFile(const std::filesystem::path& path, std::string_view contents);

}  // namespace survey
