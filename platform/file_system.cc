#include "platform/file_system.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/error.h"
#include "platform/host_io.h"
#include "platform/temporary_files.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

bool isSeparator(char c) { return c == '\\' || c == '/'; }

bool badComponent(std::string_view c) {
  for (char ch : c)
    if (static_cast<unsigned char>(ch) < 32 || ch == ':' || ch == '*' || ch == '?' || ch == '"' ||
        ch == '<' || ch == '>' || ch == '|')
      return true;
  return false;
}

}  // namespace

int FileSystem::codeForErrno(int e) {
  switch (e) {
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
      return errc::kDiskFull;
    case EACCES:
    case EPERM:
    case EROFS: return errc::kPermissionDenied;
    case ENOENT:
    case ENOTDIR: return errc::kPathNotFound;
    case EEXIST:
    case ENOTEMPTY:
    case EISDIR: return errc::kPathFileAccessError;
    case ENAMETOOLONG:
    case ELOOP:  // links that lead round in a circle name nothing
      return errc::kBadFileName;
    default: return errc::kDeviceIoError;
  }
}

namespace {

[[noreturn]] void failErrno(const fs::path& p) {
  int e = errno;
  throw MachineError(FileSystem::codeForErrno(e), p.string());
}

bool isDir(const fs::path& p) {
  std::error_code ec;
  return fs::is_directory(p, ec);
}

// Numbers the temporary files of atomic writes across the whole process.
std::atomic<unsigned long> temporaryCount{0};

bool pathExists(const fs::path& p) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(p, ec)) || fs::exists(p, ec);
}

// Of the spellings of one name that differ only in case, the one a path opens: the spelling asked
// for when it exists, else the first in character-code order (capitals before small letters), so
// that a listing and an open always agree on the file.
const std::string& chooseSpelling(const std::vector<std::string>& spellings,
                                  const std::string& asked) {
  for (const std::string& s : spellings)
    if (s == asked) return s;
  return *std::min_element(spellings.begin(), spellings.end());
}

// The name of `dir`'s entry that matches `name` case-insensitively (by chooseSpelling), or "".
std::string findEntry(const fs::path& dir, const std::string& name) {
  if (pathExists(dir / name)) return name;
  std::string wanted = upper(name);
  std::vector<std::string> spellings;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::string entry = it->path().filename().string();
    if (upper(entry) == wanted) spellings.push_back(entry);
  }
  return spellings.empty() ? std::string{} : chooseSpelling(spellings, name);
}

// What a name stands for once its links are followed.
enum class Kind { kRegular, kDirectory, kOther, kMissing, kLoop, kFailed };

Kind kindOf(const fs::path& p, int* error = nullptr) {
  struct stat st {};
  if (::stat(p.c_str(), &st) != 0) {
    if (error) *error = errno;
    if (errno == ENOENT) return Kind::kMissing;  // a link to nothing is missing too
    if (errno == ELOOP) return Kind::kLoop;
    return Kind::kFailed;
  }
  if (S_ISREG(st.st_mode)) return Kind::kRegular;
  if (S_ISDIR(st.st_mode)) return Kind::kDirectory;
  return Kind::kOther;  // a FIFO, a device or a socket: opening one may wait for ever
}

// Refuses, with the code the programs expect, a name that is not a regular file to read.
void requireRegularFile(const fs::path& p) {
  int error = 0;
  switch (kindOf(p, &error)) {
    case Kind::kRegular: return;
    case Kind::kDirectory: throw MachineError(errc::kPathFileAccessError, p.string());
    case Kind::kOther:
    case Kind::kMissing: throw MachineError(errc::kFileNotFound, p.string());
    case Kind::kLoop: throw MachineError(errc::kBadFileName, p.string());
    case Kind::kFailed: errno = error; failErrno(p);
  }
}

// DOS-style match of one name part: '*' any run, '?' any one character (or none at the end).
bool matchPart(std::string_view pattern, std::string_view name) {
  if (pattern.empty()) return name.empty();
  if (pattern[0] == '*') {
    for (std::size_t i = 0; i <= name.size(); ++i)
      if (matchPart(pattern.substr(1), name.substr(i))) return true;
    return false;
  }
  if (pattern[0] == '?') {
    if (name.empty()) return matchPart(pattern.substr(1), name);
    return matchPart(pattern.substr(1), name.substr(1));
  }
  return !name.empty() && pattern[0] == name[0] && matchPart(pattern.substr(1), name.substr(1));
}

bool matchName(std::string_view pattern, std::string_view name) {
  auto split = [](std::string_view s) {
    std::size_t dot = s.find('.');
    if (dot == std::string_view::npos) return std::pair{s, std::string_view{}};
    return std::pair{s.substr(0, dot), s.substr(dot + 1)};
  };
  auto [pb, pe] = split(pattern);
  auto [nb, ne] = split(name);
  if (pattern.find('.') == std::string_view::npos) return matchPart(pb, nb) && ne.empty();
  return matchPart(pb, nb) && matchPart(pe, ne);
}

}  // namespace

FileSystem::FileSystem(std::map<char, fs::path> drives, fs::path workingDirectory)
    : drives_(std::move(drives)), workingDirectory_(std::move(workingDirectory)) {}

std::map<char, fs::path> FileSystem::parseDrives(std::string_view text) {
  std::map<char, fs::path> drives;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find(';', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view pair = text.substr(start, end - start);
    // Blanks round a pair are a slip of typing, not part of the letter or the directory.
    while (!pair.empty() && std::isspace(static_cast<unsigned char>(pair.front())))
      pair.remove_prefix(1);
    while (!pair.empty() && std::isspace(static_cast<unsigned char>(pair.back())))
      pair.remove_suffix(1);
    std::size_t eq = pair.find('=');
    if (eq == 1 && std::isalpha(static_cast<unsigned char>(pair[0])) && pair.size() > 2)
      drives[upper(pair.substr(0, 1))[0]] = fs::path(std::string(pair.substr(2)));
    start = end + 1;
  }
  return drives;
}

std::map<char, fs::path> FileSystem::drivesFromEnvironment() {
  const char* value = std::getenv("KELTRA_DRIVES");
  return parseDrives(value && *value ? value : "C=.");
}

void FileSystem::setDrive(char letter, fs::path directory) {
  letter = upper(std::string_view(&letter, 1))[0];
  drives_[letter] = std::move(directory);
  currentDirectory_.erase(letter);
}

fs::path FileSystem::driveDirectory(char letter) const {
  auto it = drives_.find(upper(std::string_view(&letter, 1))[0]);
  return it == drives_.end() ? fs::path{} : it->second;
}

bool FileSystem::validShortName(std::string_view name) {
  std::size_t dot = name.find('.');
  std::string_view base = name.substr(0, dot);
  std::string_view ext = dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
  if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
  if (dot != std::string_view::npos && ext.empty()) return false;
  // Capitals, digits and the punctuation a PC allows in a name; no blank, no second dot.
  auto ok = [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("!#$%&'()-@^_`{}~").find(c) != std::string_view::npos;
  };
  return std::all_of(base.begin(), base.end(), ok) && std::all_of(ext.begin(), ext.end(), ok);
}

void FileSystem::fault(FileOperation op, const fs::path& p) {
  if (faultHook_) faultHook_(op, p);
}

FileSystem::Resolved FileSystem::resolve(std::string_view path) {
  fs::path base = workingDirectory_;
  char driveLetter = 0;
  std::vector<std::string> components;
  std::string_view rest = path;
  if (path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':') {
    char letter = upper(path.substr(0, 1))[0];
    auto drive = drives_.find(letter);
    if (drive == drives_.end()) throw MachineError(errc::kDeviceUnavailable, std::string(path));
    base = drive->second;
    if (!isDir(base) || ::access(base.c_str(), R_OK | X_OK) != 0)
      throw MachineError(errc::kDiskNotReady, base.string());
    driveLetter = letter;
    rest = path.substr(2);
    if (rest.empty() || !isSeparator(rest[0])) components = currentDirectory_[letter];
  }
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= rest.size()) {
    std::size_t end = start;
    while (end < rest.size() && !isSeparator(rest[end])) ++end;
    std::string part(rest.substr(start, end - start));
    if (!part.empty()) parts.push_back(part);
    start = end + 1;
  }
  for (const std::string& part : parts) {
    if (part == ".") continue;
    if (part == "..") {
      if (!components.empty()) components.pop_back();
      continue;
    }
    if (badComponent(part)) throw MachineError(errc::kBadFileName, std::string(path));
    components.push_back(part);
  }
  Resolved r{base, {}, driveLetter, {}};
  for (std::size_t i = 0; i < components.size(); ++i) {
    std::string found = findEntry(r.parent, components[i]);
    bool last = i + 1 == components.size();
    r.components.push_back(found.empty() ? components[i] : found);
    if (last) {
      r.leaf = r.components.back();
    } else {
      if (found.empty() || !isDir(r.parent / found))
        throw MachineError(errc::kPathNotFound, std::string(path));
      r.parent /= found;
    }
  }
  return r;
}

fs::path FileSystem::hostPath(std::string_view path) {
  Resolved r = resolve(path);
  return r.leaf.empty() ? r.parent : r.parent / r.leaf;
}

void FileSystem::probeFile(std::string_view path) {
  beforeOperation();
  Resolved r = resolve(path);
  fs::path full = r.leaf.empty() ? r.parent : r.parent / r.leaf;
  fault(FileOperation::kRead, full);
  if (r.leaf.empty()) throw MachineError(errc::kPathFileAccessError, full.string());
  requireRegularFile(full);
  if (::access(full.c_str(), R_OK) != 0) failErrno(full);
}

std::string FileSystem::readFile(std::string_view path, std::size_t largest) {
  beforeOperation();
  Resolved r = resolve(path);
  fs::path full = r.leaf.empty() ? r.parent : r.parent / r.leaf;
  fault(FileOperation::kRead, full);
  if (r.leaf.empty()) throw MachineError(errc::kPathFileAccessError, full.string());
  requireRegularFile(full);
  // The name may be replaced between the look and the open: the open never waits (a FIFO or a
  // terminal put there meanwhile), and what was opened is looked at again before it is read.
  int fd = ::open(full.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) throw MachineError(errc::kFileNotFound, full.string());
    failErrno(full);
  }
  struct stat opened {};
  if (::fstat(fd, &opened) != 0) {
    int e = errno;
    ::close(fd);
    errno = e;
    failErrno(full);
  }
  if (!S_ISREG(opened.st_mode)) {
    ::close(fd);
    throw MachineError(S_ISDIR(opened.st_mode) ? errc::kPathFileAccessError : errc::kFileNotFound,
                       full.string());
  }
  auto tooLarge = [&] {
    ::close(fd);
    throw MachineError(errc::kFileTooLarge, full.string());
  };
  if (static_cast<std::uintmax_t>(opened.st_size) > largest) tooLarge();
  // A regular file is read the ordinary way: a file system that honours the no-wait flag on
  // regular files could otherwise fail a read that only had to wait for the data.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags != -1) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  std::string contents;
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      int e = errno;
      ::close(fd);
      errno = e;
      failErrno(full);
    }
    if (n == 0) break;
    contents.append(buffer, static_cast<std::size_t>(n));
    if (contents.size() > largest) tooLarge();  // it grew while it was read
  }
  ::close(fd);
  return contents;
}

void FileSystem::writeFile(std::string_view path, std::string_view contents) {
  beforeOperation();
  Resolved r = resolve(path);
  if (r.leaf.empty()) throw MachineError(errc::kPathFileAccessError, std::string(path));
  const fs::path full = r.parent / r.leaf;
  ReplaceFileAtomically(full, contents, [&] { fault(FileOperation::kWrite, full); });
}

void ReplaceFileAtomically(const fs::path& full, std::string_view contents,
                           const std::function<void()>& beforeReplace) {
  const fs::path parent = full.parent_path();
  // A link is replaced, never followed, whatever it names: so nothing is written outside a drive
  // by a link planted in it.
  std::error_code linkError;
  if (fs::is_directory(fs::symlink_status(full, linkError)))
    throw MachineError(errc::kPathFileAccessError, full.string());
  // The file replaced keeps its mode (and, written by root, its owner); a link is replaced by a
  // file of the default mode.
  struct stat replaced {};
  const bool replacing = ::lstat(full.c_str(), &replaced) == 0 && S_ISREG(replaced.st_mode);
  // A short hidden name in the same directory: never listed, never too long, and the rename is
  // atomic. The name is new for every write (process and a count), and created exclusively, so
  // writers in parallel, in this process or another, never share a temporary file. It is noted
  // before it exists, so that a signal ending the program removes it whenever it comes, and
  // locked while it is written, so that no clean-up elsewhere takes it for abandoned. It is made
  // no more open than the file it replaces, so a private file is never readable on the way.
  RemoveAbandonedTemporaryFiles(parent);
  fs::path temp;
  int fd = -1;
  int slot = -1;
  for (int attempt = 0; fd < 0; ++attempt) {
    temp = parent / TemporaryFileName(static_cast<long>(::getpid()),
                                      temporaryCount.fetch_add(1, std::memory_order_relaxed));
    slot = NoteTemporaryFile(temp.native());
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                replacing ? (replaced.st_mode & 0777) : 0644);
    if (fd < 0) {
      const int e = errno;
      ForgetTemporaryFile(slot);
      errno = e;
      if (e != EEXIST || attempt >= 100) failErrno(full);
    }
  }
  // Removes the temporary file, which is then no longer noted; keeps errno.
  auto removeTemp = [&] {
    const int e = errno;
    ::unlink(temp.c_str());
    ForgetTemporaryFile(slot);
    errno = e;
  };
  auto abandon = [&] {
    int e = errno;
    ::close(fd);
    errno = e;
    removeTemp();
    failErrno(full);
  };
  // A file system without locks (some network mounts) still takes the write.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno != ENOLCK && errno != EOPNOTSUPP &&
      errno != EINVAL)
    abandon();
  if (replacing) {
    // Root gives the file back to its owner; where it cannot (a network mount that maps root to
    // nobody), the file is written all the same.
    if (::geteuid() == 0) (void)!::fchown(fd, replaced.st_uid, replaced.st_gid);
    if (::fchmod(fd, replaced.st_mode & 0777) != 0) abandon();
  }
  if (int e = WriteAll(fd, contents); e != 0) {
    errno = e;
    abandon();
  }
  try {
    if (beforeReplace) beforeReplace();
  } catch (...) {
    ::close(fd);
    removeTemp();
    throw;
  }
  // Renamed while it is still locked, once its data is on the disk; where the disk cannot be
  // synced, closed first so that close can still tell a failed write.
  const bool synced = ::fsync(fd) == 0;
  if (!synced && errno != EINVAL) abandon();
  if (!synced && ::close(fd) != 0) {
    removeTemp();
    failErrno(full);
  }
  if (::rename(temp.c_str(), full.c_str()) != 0) {
    if (synced) ::close(fd);
    removeTemp();
    failErrno(full);
  }
  ForgetTemporaryFile(slot);
  if (synced) ::close(fd);
}

void FileSystem::makeDirectory(std::string_view path) {
  beforeOperation();
  Resolved r = resolve(path);
  if (r.leaf.empty()) throw MachineError(errc::kPathFileAccessError, std::string(path));
  fs::path full = r.parent / r.leaf;
  fault(FileOperation::kMakeDirectory, full);
  if (pathExists(full)) throw MachineError(errc::kPathFileAccessError, full.string());
  if (::mkdir(full.c_str(), 0755) != 0) failErrno(full);
}

void FileSystem::removeDirectory(std::string_view path) {
  beforeOperation();
  Resolved r = resolve(path);
  if (r.leaf.empty()) throw MachineError(errc::kPathFileAccessError, std::string(path));
  fs::path full = r.parent / r.leaf;
  fault(FileOperation::kRemoveDirectory, full);
  if (!isDir(full)) throw MachineError(errc::kPathNotFound, full.string());
  if (::rmdir(full.c_str()) != 0) failErrno(full);
}

void FileSystem::changeDirectory(std::string_view path) {
  beforeOperation();
  Resolved r = resolve(path);
  fs::path full = r.leaf.empty() ? r.parent : r.parent / r.leaf;
  fault(FileOperation::kChangeDirectory, full);
  if (!isDir(full)) throw MachineError(errc::kPathNotFound, full.string());
  if (r.drive == 0) return;  // the working directory has no current directory
  // The components as they exist on the disk: later paths then resolve without a search, and a
  // linked directory cannot turn into a way out of the drive.
  currentDirectory_[r.drive] = r.components;
}

std::vector<DirectoryEntry> FileSystem::list(std::string_view pattern) {
  beforeOperation();
  std::size_t cut = pattern.size();
  while (cut > 0 && !isSeparator(pattern[cut - 1]) && pattern[cut - 1] != ':') --cut;
  std::string directory(pattern.substr(0, cut));
  std::string wanted = upper(pattern.substr(cut));
  if (wanted.empty()) wanted = "*.*";
  std::vector<DirectoryEntry> entries;
  fs::path dir;
  try {
    dir = hostPath(directory.empty() ? "." : directory);
  } catch (const MachineError&) {
    return entries;  // the search finds nothing; callers have checked drive and directory
  }
  fault(FileOperation::kList, dir);
  if (!isDir(dir)) return entries;
  // Spellings of one name that differ only in case make one entry, the spelling an open of the
  // capitalised name chooses; the map keeps the names in character-code order.
  std::map<std::string, std::vector<std::string>> spellings;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (name.empty() || name[0] == '.') continue;
    std::string shortName = upper(name);
    if (!validShortName(shortName) || !matchName(wanted, shortName)) continue;
    spellings[shortName].push_back(name);
  }
  for (const auto& [shortName, names] : spellings) {
    const std::string& name = chooseSpelling(names, shortName);
    fs::path full = dir / name;
    DirectoryEntry entry{name, 0};
    // Only what can be opened as it is listed: a directory, or a regular file once links are
    // followed. A FIFO, device, socket or broken link is no file to load.
    switch (kindOf(full)) {
      case Kind::kDirectory: entry.attributes = attr::kDirectory; break;
      case Kind::kRegular: entry.attributes = attr::kArchive; break;
      default: continue;
    }
    if (::access(full.c_str(), W_OK) != 0) entry.attributes |= attr::kReadOnly;
    entries.push_back(entry);
  }
  return entries;
}

}  // namespace platform
