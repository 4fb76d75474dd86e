/*
 * Reads and writes single host files through a platform::FileSystem made for each call, with the
 * file's parent directory as its drive H. The two functions that tell why a path cannot be used
 * ask the host directly instead, and return the reason in words, or nothing when they find no
 * obstacle.
 */
#include "survey/host_files.h"

#include <unistd.h>

#include "platform/error.h"
#include "platform/file_system.h"

namespace survey {

namespace {

constexpr char kHostDrive = 'H';

// A file system whose drive H is the file's directory, and the file's path on it.
struct OnDrive {
  platform::FileSystem files;
  std::string path;
};

OnDrive Place(const std::filesystem::path& path) {
  const std::filesystem::path absolute = std::filesystem::absolute(path);
  const std::string leaf = absolute.filename().string();
  // A path such as "data/" has an empty last part, and "." and ".." name directories, so none of
  // them leaves a file name to put on the drive.
  if (leaf.empty() || leaf == "." || leaf == "..")
    throw platform::MachineError(platform::errc::kBadFileName, path.string());
  return {platform::FileSystem({{kHostDrive, absolute.parent_path()}}, absolute.parent_path()),
          std::string(1, kHostDrive) + ":\\" + leaf};
}

}  // namespace

std::string ReadHostFile(const std::filesystem::path& path) {
  OnDrive on = Place(path);
  return on.files.readFile(on.path);
}

void WriteHostFile(const std::filesystem::path& path, std::string_view contents) {
  OnDrive on = Place(path);
  on.files.writeFile(on.path, contents);
}

std::optional<std::string> WhyNotWritable(const std::filesystem::path& path) {
  namespace fs = std::filesystem;
  // Made absolute first because a bare name such as "out.csv" has an empty parent path, which
  // could not be tested as a directory.
  const fs::path absolute = fs::absolute(path);
  const fs::path directory = absolute.parent_path();
  std::error_code ec;
  if (!fs::exists(directory, ec)) return "the directory " + directory.string() + " does not exist";
  if (!fs::is_directory(directory, ec)) return directory.string() + " is not a directory";
  if (fs::is_directory(absolute, ec)) return "it is a directory";
  // The file is written beside itself and renamed, so its directory must take new files.
  if (::access(directory.c_str(), W_OK | X_OK) != 0) return std::string("permission denied");
  return std::nullopt;
}

std::optional<std::string> WhyNotReadable(const std::filesystem::path& directory) {
  std::error_code ec;
  // Opening the directory is the whole test; an empty one opens without error and so counts as
  // readable.
  std::filesystem::directory_iterator it(directory, ec);
  if (!ec) return std::nullopt;
  if (ec == std::errc::permission_denied) return std::string("permission denied");
  return ec.message();
}

}  // namespace survey
