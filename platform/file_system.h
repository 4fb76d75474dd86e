#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

/// Attribute bits of a directory entry, as the directory search reports them.
namespace attr {
constexpr std::uint8_t kReadOnly = 1;
constexpr std::uint8_t kDirectory = 16;
constexpr std::uint8_t kArchive = 32;
}  // namespace attr

struct DirectoryEntry {
  std::string name;  // as it stands on the disk
  std::uint8_t attributes = 0;
};

enum class FileOperation {
  kRead,
  kWrite,
  kMakeDirectory,
  kRemoveDirectory,
  kChangeDirectory,
  kList
};

/// Drives by letter over host directories. Paths are in the programs' own form, `X:\DIR\NAME.EXT`
/// (absolute), `X:NAME` (relative to the drive's current directory) or `NAME` (relative to the
/// host working directory). Each component is matched case-insensitively against what exists (of
/// spellings that differ only in case, the one given when it exists, else the first in
/// character-code order); new names are created as given. A component never climbs above its
/// drive's directory. Failures throw MachineError with the programs' codes: 68 no such drive, 71
/// drive directory missing, 76 a directory on the path missing, 53 file missing, 75 directory
/// exists / access error, 70 write refused, 61 disk full, 64 bad name (links in a loop), 57 other
/// I/O failure. Only regular files are read: a directory gives 75, a FIFO, device, socket or broken
/// link 53, and no read waits.
/// Writes a whole file at the host path `full` as it is (no letter case matched, no listing): to
/// a temporary name in the same directory, then renamed over what stands there, so a failed write
/// leaves the earlier file intact. A link there is replaced, never followed; the file replaced
/// keeps its mode (and, for root, its owner). `beforeReplace`, when given, is called once the
/// data is in the temporary file (tests' faults). Throws MachineError.
void ReplaceFileAtomically(const std::filesystem::path& full, std::string_view contents,
                           const std::function<void()>& beforeReplace = {});

class FileSystem {
 public:
  using FaultHook = std::function<void(FileOperation, const std::filesystem::path&)>;

  FileSystem(std::map<char, std::filesystem::path> drives, std::filesystem::path workingDirectory);
  /// Drives from `KELTRA_DRIVES` ("A=/media/floppy;C=/home/me/surveys"; default "C=.").
  static std::map<char, std::filesystem::path> drivesFromEnvironment();
  static std::map<char, std::filesystem::path> parseDrives(std::string_view text);

  /// Maps (or remaps) a drive letter; its current directory becomes the root.
  void setDrive(char letter, std::filesystem::path directory);
  /// Host directory of a drive letter (empty when the letter is not mapped).
  std::filesystem::path driveDirectory(char letter) const;

  /// The largest file readFile reads: a sounding, model or contour-value file is a few kilobytes.
  static constexpr std::size_t kMaxReadBytes = 1 << 20;
  /// Reads a whole file. One larger than `largest` is refused with errc::kFileTooLarge before it
  /// is read.
  std::string readFile(std::string_view path, std::size_t largest = kMaxReadBytes);
  /// Learns whether a file can be opened for reading, with readFile's errors, without reading it.
  void probeFile(std::string_view path);
  /// Writes a whole file: to a temporary name in the same directory, then renamed over the old one,
  /// so a failed write leaves the earlier file intact.
  void writeFile(std::string_view path, std::string_view contents);
  void makeDirectory(std::string_view path);
  void removeDirectory(std::string_view path);
  /// Makes `path` the current directory of its drive.
  void changeDirectory(std::string_view path);
  /// The entries of a directory that match a pattern such as `A:\NORTHVAL\*.FLD` (wildcards `*` and
  /// `?`, case-insensitive), in character-code order of their capitalised names. Spellings that
  /// differ only in case give one entry, the one a path opens. Only directories and regular files
  /// (links followed) are listed; hidden (dot) files and names that are not valid 8.3 names once
  /// upper-cased are left out. A missing directory gives an empty list.
  std::vector<DirectoryEntry> list(std::string_view pattern);

  /// Host path a program path stands for (the last component need not exist).
  std::filesystem::path hostPath(std::string_view path);

  /// Tests inject faults here: called with the operation's host path before it acts (a write:
  /// after its data went to the temporary file, before that replaces the old one, so a fault shows
  /// what a failure half-way leaves behind); may throw.
  void setFaultHook(FaultHook hook) { faultHook_ = std::move(hook); }
  /// Called at the start of every operation that touches the disk (reading, probing, writing,
  /// making, removing and changing directories, listing): the machine shows its screen there, so
  /// that what announces the work is seen while the disk works.
  void setBeforeOperation(std::function<void()> hook) { beforeOperation_ = std::move(hook); }

  /// A PC 8.3 name in capitals: 1 to 8 characters, perhaps a dot and 1 to 3 more, each a capital,
  /// a digit or one of ! # $ % & ' ( ) - @ ^ _ ` { } ~.
  static bool validShortName(std::string_view name);
  /// The code a host failure (an errno value) is reported with.
  static int codeForErrno(int error);

 private:
  struct Resolved {
    std::filesystem::path parent;         // existing directory
    std::string leaf;                     // last component as it exists, or as given
    char drive = 0;                       // the drive letter, 0 for a path on the working directory
    std::vector<std::string> components;  // below the drive's directory, as they exist
  };
  Resolved resolve(std::string_view path);
  void fault(FileOperation op, const std::filesystem::path& p);
  void beforeOperation() {
    if (beforeOperation_) beforeOperation_();
  }

  std::map<char, std::filesystem::path> drives_;
  std::map<char, std::vector<std::string>> currentDirectory_;
  std::filesystem::path workingDirectory_;
  FaultHook faultHook_;
  std::function<void()> beforeOperation_;
};

}  // namespace platform
