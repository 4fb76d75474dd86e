#pragma once

// Files named on the command line (the CSV, the section, the positions and contour values):
// host paths, read and written by the rules of KELTRA's drives (a name in any letter case, an
// atomic write, a name that is no plain file refused), without a drive letter.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "survey/files/survey_error.h"

namespace survey {

/// The largest file read from a directory or the command line, but interpret's JSON: a
/// sounding, model, positions or contour-value file is a few kilobytes.
inline constexpr std::size_t kMaxReadBytes = 1 << 20;

/// Reads a whole file, or what a pipe or device gives until it ends, of at most `largest` bytes
/// (more is FailureKind::kTooLarge); throws SurveyError.
std::string ReadHostFile(const std::filesystem::path& path, std::size_t largest = kMaxReadBytes);

/// Reads a whole regular file of at most `largest` bytes, its name matched in any letter case
/// as on KELTRA's drives, never waiting on one that is no file: a FIFO, device, socket or broken
/// link is kNotFound, a directory kNotAFile; throws SurveyError.
std::string ReadRegularHostFile(const std::filesystem::path& path,
                                std::size_t largest = kMaxReadBytes);

/// Reads what the open `fd` gives until it ends, of at most `largest` bytes (more is
/// FailureKind::kTooLarge), and closes it; throws SurveyError naming `path`.
std::string ReadToEnd(int fd, const std::filesystem::path& path, std::size_t largest);

/// Writes a whole file to a temporary name beside it, then renames it over the old one; throws
/// SurveyError. A link at `path` is followed to the file it names, except in the
/// survey directory `survey` (when given) and below it, which may have come from anyone: there
/// the link itself is replaced, and a path that leaves that directory through a link is refused
/// (FailureKind::kNotAFile), so that nothing is written outside it by a link planted in it.
void WriteHostFile(const std::filesystem::path& path, std::string_view contents,
                   const std::filesystem::path& survey = {});

/// Writes `contents` at exactly `file` (no letter case matched, no listing), to a temporary
/// name beside it that is locked while written, then renamed over what stands there: a failed
/// write leaves the earlier file as it was, a link there is replaced, never followed, and the
/// file replaced keeps its mode (and, for root, its owner). Throws SurveyError naming `named`.
void ReplaceFileAtomically(const std::filesystem::path& file, std::string_view contents,
                           const std::filesystem::path& named);

/// Why a file could not be written at `path` (with WriteHostFile's `survey`), in words (its
/// directory is missing or refuses, it is a directory, it leaves the survey directory through a
/// link); none when it can be, as far as can be told before writing.
std::optional<std::string> WhyNotWritable(const std::filesystem::path& path,
                                          const std::filesystem::path& survey = {});

/// Why `path` cannot be read as a regular file, in words ("it does not exist", "it is a FIFO,
/// not a regular file", "its links lead round in a loop", "permission denied"); none when it can
/// be opened. For a file the user names that must be a file: a FIFO nobody writes would wait.
std::optional<std::string> WhyNotRegularFile(const std::filesystem::path& path);

/// Why a directory cannot be listed, in words ("permission denied"); none when it can be.
std::optional<std::string> WhyNotReadable(const std::filesystem::path& directory);

}  // namespace survey
