#include "survey/files/host_files.h"

#include <algorithm>
#include <cerrno>
#include <iterator>

#include <fcntl.h>
#include <unistd.h>

#include "platform/error.h"
#include "platform/file_system.h"
#include "platform/host_io.h"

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

namespace {

// Where a write to `path` goes: a link to a file is followed to it, so that the write replaces
// the file and leaves the link; a link to nothing is followed to the file it names.
std::filesystem::path FollowedTarget(const std::filesystem::path& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!fs::is_symlink(path, ec)) return path;
  const fs::path target = fs::weakly_canonical(fs::absolute(path), ec);
  return ec ? path : target;
}

bool Within(const std::filesystem::path& path, const std::filesystem::path& directory) {
  auto [end, rest] = std::mismatch(directory.begin(), directory.end(), path.begin(), path.end());
  return end == directory.end() || (std::next(end) == directory.end() && end->empty());
}

// How a write to `path` is made with respect to the survey directory `survey`.
struct Placement {
  std::filesystem::path target;  // the file written (renamed over)
  bool replaceLink = false;      // in the survey directory: a link there is replaced
  bool leavesSurvey = false;     // reaches the survey directory's name, but leads out of it
};

Placement PlacementOf(const std::filesystem::path& path, const std::filesystem::path& survey) {
  namespace fs = std::filesystem;
  if (survey.empty()) return {FollowedTarget(path)};
  const fs::path absolute = fs::absolute(path).lexically_normal();
  const fs::path surveyAbsolute = fs::absolute(survey).lexically_normal();
  std::error_code parentError, surveyError;
  const fs::path parent = fs::weakly_canonical(absolute.parent_path(), parentError);
  const fs::path surveyCanonical = fs::weakly_canonical(surveyAbsolute, surveyError);
  if (parentError || surveyError) {
    if (Within(absolute.parent_path(), surveyAbsolute)) return {absolute, true};
  } else if (Within(parent, surveyCanonical)) {
    return {parent / absolute.filename(), true};
  } else if (Within(absolute.parent_path(), surveyAbsolute)) {
    return {absolute, false, true};
  }
  return {FollowedTarget(path)};
}

// A FIFO, terminal or other device (/dev/stdout, a pipe a shell made) that is read and written
// as it streams: renamed over, it would be replaced by a plain file, and the drives' reading takes
// plain files only. With `followLinks` false, a link is none of these: it is replaced.
bool WrittenInPlace(const std::filesystem::path& path, bool followLinks = true) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::file_status status = followLinks ? fs::status(path, ec) : fs::symlink_status(path, ec);
  return !ec && fs::exists(status) && !fs::is_regular_file(status) && !fs::is_directory(status) &&
         !fs::is_symlink(status);
}

}  // namespace

std::string ReadToEnd(int fd, const std::filesystem::path& path, std::size_t largest) {
  std::string contents;
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      const int error = errno;
      ::close(fd);
      throw platform::MachineError(platform::FileSystem::codeForErrno(error), path.string());
    }
    if (got == 0) break;
    contents.append(buffer, static_cast<std::size_t>(got));
    if (contents.size() > largest) {
      ::close(fd);
      throw platform::MachineError(platform::errc::kFileTooLarge, path.string());
    }
  }
  ::close(fd);
  return contents;
}

std::string ReadHostFile(const std::filesystem::path& path, std::size_t largest) {
  if (WrittenInPlace(path)) {
    // A pipe (the shell's <(...)) or a device, read as it streams, to the size a file may have.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
      throw platform::MachineError(platform::FileSystem::codeForErrno(errno), path.string());
    return ReadToEnd(fd, path, largest);
  }
  OnDrive on = Place(path);
  return on.files.readFile(on.path, largest);
}

void WriteHostFile(const std::filesystem::path& path, std::string_view contents,
                   const std::filesystem::path& survey) {
  const Placement placement = PlacementOf(path, survey);
  if (placement.leavesSurvey)
    throw platform::MachineError(platform::errc::kPathFileAccessError, path.string());
  if (WrittenInPlace(placement.target, !placement.replaceLink)) {
    const int fd = ::open(placement.target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY |
                                                        (placement.replaceLink ? O_NOFOLLOW : 0));
    if (fd < 0)
      throw platform::MachineError(platform::FileSystem::codeForErrno(errno), path.string());
    const int error = platform::WriteAll(fd, contents);
    ::close(fd);
    if (error != 0)
      throw platform::MachineError(platform::FileSystem::codeForErrno(error), path.string());
    return;
  }
  OnDrive on = Place(placement.target);
  on.files.writeFile(on.path, contents);
}

std::optional<std::string> WhyNotWritable(const std::filesystem::path& path,
                                          const std::filesystem::path& survey) {
  namespace fs = std::filesystem;
  const Placement placement = PlacementOf(path, survey);
  if (placement.leavesSurvey)
    return "it is in the survey directory's name but leads out of it through a link";
  if (WrittenInPlace(placement.target, !placement.replaceLink))
    return ::access(path.c_str(), W_OK) == 0 ? std::nullopt
                                             : std::optional<std::string>("permission denied");
  const fs::path absolute = fs::absolute(placement.target);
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
  std::filesystem::directory_iterator it(directory, ec);
  if (!ec) return std::nullopt;
  if (ec == std::errc::permission_denied) return std::string("permission denied");
  return ec.message();
}

}  // namespace survey
