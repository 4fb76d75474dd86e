#include "survey/files/host_files.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <iterator>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "keltra/detail/ascii.h"
#include "platform/host_io.h"
#include "platform/temporary_files.h"
#include "survey/files/survey_error.h"

namespace survey {

namespace {

namespace fs = std::filesystem;

// Characters no name of KELTRA's drives holds, which keltra-survey refuses as they do.
bool BadName(std::string_view name) {
  return std::any_of(name.begin(), name.end(), [](char ch) {
    return static_cast<unsigned char>(ch) < 32 ||
           std::string_view(":*?\"<>|").find(ch) != std::string_view::npos;
  });
}

// The entry of `directory` that `leaf` opens, as on KELTRA's drives: the spelling given when it
// exists, else of those that differ from it only in letter case the first in character order,
// else `leaf` as given (a new file).
std::string SpellingIn(const fs::path& directory, const std::string& leaf) {
  std::error_code ec;
  if (fs::exists(fs::symlink_status(directory / leaf, ec))) return leaf;
  const std::string wanted = keltra::AsciiUpper(leaf);
  std::string found;
  for (fs::directory_iterator it(directory, ec), end; !ec && it != end; it.increment(ec)) {
    std::string entry = it->path().filename().string();
    if (keltra::AsciiUpper(entry) == wanted && (found.empty() || entry < found))
      found = std::move(entry);
  }
  return found.empty() ? leaf : found;
}

// The file `path` names in its directory, which must be one that can be read.
fs::path Place(const fs::path& path) {
  const fs::path absolute = fs::absolute(path);
  const std::string leaf = absolute.filename().string();
  if (leaf.empty() || leaf == "." || leaf == ".." || BadName(leaf))
    throw SurveyError(FailureKind::kBadName, path);
  const fs::path directory = absolute.parent_path();
  std::error_code ec;
  if (!fs::is_directory(directory, ec) || ::access(directory.c_str(), R_OK | X_OK) != 0)
    throw SurveyError(FailureKind::kNoDirectory, path);
  return directory / SpellingIn(directory, leaf);
}

// Numbers the temporary files of this process's writes.
std::atomic<unsigned long> temporaryCount{0};

}  // namespace

void ReplaceFileAtomically(const fs::path& file, std::string_view contents, const fs::path& named) {
  const fs::path directory = file.parent_path();
  // The file replaced keeps its mode (and, written by root, its owner); a link is replaced by a
  // file of the default mode.
  struct stat replaced {};
  const bool replacing = ::lstat(file.c_str(), &replaced) == 0 && S_ISREG(replaced.st_mode);
  platform::RemoveAbandonedTemporaryFiles(directory);
  fs::path temporary;
  int fd = -1;
  int slot = -1;
  for (int attempt = 0; fd < 0; ++attempt) {
    temporary = directory /
                platform::TemporaryFileName(static_cast<long>(::getpid()),
                                            temporaryCount.fetch_add(1, std::memory_order_relaxed));
    slot = platform::NoteTemporaryFile(temporary.native());
    // No more open than the file it replaces, so a private file is never readable on the way.
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                replacing ? (replaced.st_mode & 0777) : 0644);
    if (fd < 0) {
      const int error = errno;
      platform::ForgetTemporaryFile(slot);
      if (error != EEXIST || attempt >= 100) throw HostFailure(error, named);
    }
  }
  auto fail = [&](int error) {
    ::unlink(temporary.c_str());
    platform::ForgetTemporaryFile(slot);
    return HostFailure(error, named);
  };
  auto closeAndFail = [&](int error) {
    ::close(fd);
    return fail(error);
  };
  // Locked while it is written, so that no clean-up elsewhere (another container, another host
  // sharing the directory) takes it for abandoned; a file system without locks still takes it.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno != ENOLCK && errno != EOPNOTSUPP &&
      errno != EINVAL)
    throw closeAndFail(errno);
  if (replacing) {
    // Root gives the file back to its owner; where it cannot (a network mount that maps root
    // to nobody), the file is written all the same.
    if (::geteuid() == 0) (void)!::fchown(fd, replaced.st_uid, replaced.st_gid);
    if (::fchmod(fd, replaced.st_mode & 0777) != 0) throw closeAndFail(errno);
  }
  if (const int error = platform::WriteAll(fd, contents); error != 0) throw closeAndFail(error);
  // Renamed while it is still locked, once its data is on the disk; where the disk cannot be
  // synced, closed first so that close can still tell a failed write.
  const bool synced = ::fsync(fd) == 0;
  if (!synced && errno != EINVAL) throw closeAndFail(errno);
  if (!synced && ::close(fd) != 0) throw fail(errno);
  if (::rename(temporary.c_str(), file.c_str()) != 0) {
    const int error = errno;
    if (synced) ::close(fd);
    throw fail(error);
  }
  platform::ForgetTemporaryFile(slot);
  if (synced) ::close(fd);
}

namespace {}  // namespace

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
      throw HostFailure(error, path);
    }
    if (got == 0) break;
    contents.append(buffer, static_cast<std::size_t>(got));
    if (contents.size() > largest) {
      ::close(fd);
      throw SurveyError(FailureKind::kTooLarge, path);
    }
  }
  ::close(fd);
  return contents;
}

std::string ReadHostFile(const std::filesystem::path& path, std::size_t largest) {
  if (WrittenInPlace(path)) {
    // A pipe (the shell's <(...)) or a device, read as it streams, to the size a file may have.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) throw HostFailure(errno, path);
    return ReadToEnd(fd, path, largest);
  }
  return ReadRegularHostFile(path, largest);
}

void WriteHostFile(const std::filesystem::path& path, std::string_view contents,
                   const std::filesystem::path& survey) {
  const Placement placement = PlacementOf(path, survey);
  if (placement.leavesSurvey) throw SurveyError(FailureKind::kNotAFile, path);
  if (WrittenInPlace(placement.target, !placement.replaceLink)) {
    const int fd = ::open(placement.target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY |
                                                        (placement.replaceLink ? O_NOFOLLOW : 0));
    if (fd < 0) throw HostFailure(errno, path);
    const int error = platform::WriteAll(fd, contents);
    ::close(fd);
    if (error != 0) throw HostFailure(error, path);
    return;
  }
  const fs::path file = Place(placement.target);
  // A link is replaced, never followed (a link elsewhere was followed above): a link to a
  // directory too.
  std::error_code ec;
  if (fs::is_directory(fs::symlink_status(file, ec)))
    throw SurveyError(FailureKind::kNotAFile, path);
  ReplaceFileAtomically(file, contents, path);
}

std::string ReadRegularHostFile(const std::filesystem::path& path, std::size_t largest) {
  const fs::path file = Place(path);
  // What is no regular file is refused before it is opened, and looked at again once open: the
  // name may be replaced between, and the open never waits (a FIFO or terminal put there).
  struct stat status {};
  if (::stat(file.c_str(), &status) != 0) {
    const int error = errno;
    if (error == ENOENT) throw SurveyError(FailureKind::kNotFound, path);  // a broken link too
    if (error == ELOOP) throw SurveyError(FailureKind::kBadName, path);
    throw HostFailure(error, path);
  }
  // A FIFO, device or socket is no file to read: opening one may wait or act.
  if (S_ISDIR(status.st_mode)) throw SurveyError(FailureKind::kNotAFile, path);
  if (!S_ISREG(status.st_mode)) throw SurveyError(FailureKind::kNotFound, path);
  const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) throw SurveyError(FailureKind::kNotFound, path);
    throw HostFailure(errno, path);
  }
  if (::fstat(fd, &status) != 0) {
    const int error = errno;
    ::close(fd);
    throw HostFailure(error, path);
  }
  if (!S_ISREG(status.st_mode)) {
    ::close(fd);
    throw SurveyError(S_ISDIR(status.st_mode) ? FailureKind::kNotAFile : FailureKind::kNotFound,
                      path);
  }
  if (static_cast<std::uintmax_t>(status.st_size) > largest) {
    ::close(fd);
    throw SurveyError(FailureKind::kTooLarge, path);
  }
  // A regular file is read the ordinary way: a file system that honours the no-wait flag on
  // regular files could otherwise fail a read that only had to wait for the data.
  if (const int flags = ::fcntl(fd, F_GETFL); flags != -1)
    ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return ReadToEnd(fd, path, largest);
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

std::optional<std::string> WhyNotRegularFile(const std::filesystem::path& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) {
    switch (errno) {
      case ENOENT:
        return std::string(::lstat(path.c_str(), &status) == 0 ? "a broken link"
                                                               : "it does not exist");
      case ELOOP: return std::string("its links lead round in a loop");
      case EACCES: return std::string("permission denied");
      case ENOTDIR: return std::string("a directory on its path is a file");
      default: return std::string(std::strerror(errno));
    }
  }
  if (S_ISDIR(status.st_mode)) return std::string("it is a directory");
  if (S_ISFIFO(status.st_mode)) return std::string("it is a pipe or FIFO, not a regular file");
  if (S_ISSOCK(status.st_mode)) return std::string("it is a socket, not a regular file");
  if (!S_ISREG(status.st_mode)) return std::string("it is a device, not a regular file");
  if (::access(path.c_str(), R_OK) != 0) return std::string("permission denied");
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
