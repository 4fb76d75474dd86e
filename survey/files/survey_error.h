#pragma once

// keltra-survey's one exception: what failed in words, the file (and the line in it when it is
// known) and the kind of failure. The kind is what callers act on: a file that is not there
// stands for the contour presets, one that cannot be read fails its sounding (`failed` in the
// table) and a file of the command line that cannot be read or written ends the run (status 1).

#include <filesystem>
#include <stdexcept>
#include <string>

namespace survey {

enum class FailureKind {
  kNotFound,      // no such file (or a FIFO, device, socket or broken link, which is none)
  kPathNotFound,  // a directory on the path is missing
  kNotAFile,      // a directory or other thing that is no regular file
  kNoDirectory,   // the file's directory is missing or cannot be read
  kDenied,        // permission denied
  kBadName,       // a name that names nothing (too long, links in a loop)
  kTooLarge,      // far larger than any file keltra-survey reads
  kEndsEarly,     // a sounding or model file that ends inside an item
  kDiskFull,
  kIo,  // any other failure of the host
};

/// The words keltra-survey's messages give a kind of failure: "file not found", "disk full" ...
std::string KindInWords(FailureKind kind);

class SurveyError : public std::runtime_error {
 public:
  /// A failure of `file` told in the kind's own words.
  SurveyError(FailureKind kind, std::filesystem::path file);
  /// A failure of `file` (at `line`, counted from 1; 0 when not known) in words of its own.
  SurveyError(FailureKind kind, std::filesystem::path file, std::string words, int line = 0);

  FailureKind kind() const { return kind_; }
  const std::filesystem::path& file() const { return file_; }
  int line() const { return line_; }
  /// What failed, for a message: the same as what().
  std::string words() const { return what(); }

 private:
  FailureKind kind_;
  std::filesystem::path file_;
  int line_ = 0;
};

/// The failure a host call's errno stands for, of `file`.
SurveyError HostFailure(int error, std::filesystem::path file);

}  // namespace survey
