#include "survey/host_files.h"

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

}  // namespace survey
