#pragma once

// Files named on the command line (the CSV, the section, the positions and contour values):
// host paths, read and written through the programs' own file system, so a write is atomic
// and a name that is no plain file is refused as there.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace survey {

/// Reads a whole file, or what a pipe or device gives until it ends, of at most `largest` bytes
/// (more is errc::kFileTooLarge); throws platform::MachineError.
std::string ReadHostFile(const std::filesystem::path& path,
                         std::size_t largest = platform::FileSystem::kMaxReadBytes);

/// Reads what the open `fd` gives until it ends, of at most `largest` bytes (more is
/// errc::kFileTooLarge), and closes it; throws platform::MachineError naming `path`.
std::string ReadToEnd(int fd, const std::filesystem::path& path, std::size_t largest);

/// Writes a whole file to a temporary name beside it, then renames it over the old one; throws
/// platform::MachineError. A link at `path` is followed to the file it names, except in the
/// survey directory `survey` (when given) and below it, which may have come from anyone: there
/// the link itself is replaced, and a path that leaves that directory through a link is refused
/// (errc::kPathFileAccessError), so that nothing is written outside it by a link planted in it.
void WriteHostFile(const std::filesystem::path& path, std::string_view contents,
                   const std::filesystem::path& survey = {});

/// Why a file could not be written at `path` (with WriteHostFile's `survey`), in words (its
/// directory is missing or refuses, it is a directory, it leaves the survey directory through a
/// link); none when it can be, as far as can be told before writing.
std::optional<std::string> WhyNotWritable(const std::filesystem::path& path,
                                          const std::filesystem::path& survey = {});

/// Why a directory cannot be listed, in words ("permission denied"); none when it can be.
std::optional<std::string> WhyNotReadable(const std::filesystem::path& directory);

}  // namespace survey
