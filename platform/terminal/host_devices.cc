/*
 * Supplies the host's clock and two printers, one appending to a file and one piping into a shell
 * command, with the printer chosen from the environment. File output is written line by line,
 * while command output gathers in a buffer until the listing ends or a screen dump forces it out.
 * A command run goes in a fixed order: spawn, feed, close the pipe, then wait for the exit status,
 * all against one deadline. Host errors reach the caller as MachineError.
 */
#include "platform/terminal/host_devices.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <thread>

#include "platform/error.h"
#include "platform/host_io.h"
#include "platform/png_image.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void printerFault(int error, const fs::path& file) {
  bool full = error == ENOSPC || error == EDQUOT;
  throw MachineError(full ? errc::kOutOfPaper : errc::kDeviceFault, file.string());
}

// Both ends of a pipe, closed when it goes.
struct Pipe {
  // -1 marks an end this object does not own, so code that closes an end early must reset it or it
  // is closed twice.
  int read = -1, write = -1;
  ~Pipe() {
    if (read >= 0) ::close(read);
    if (write >= 0) ::close(write);
  }
};

// The input written to the command; stops early (without SIGPIPE) when the command has stopped
// reading, or when the time is up. A command that leaves its input unread is judged by its status.
void Feed(int fd, const std::string& input, std::chrono::steady_clock::time_point deadline) {
  sigset_t pipeSignal, before;
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  ::pthread_sigmask(SIG_BLOCK, &pipeSignal, &before);
  std::size_t done = 0;
  while (done < input.size()) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd out{fd, POLLOUT, 0};
    // A time-out or an interrupted poll goes round again, so that the deadline check above decides
    // when to stop.
    if (::poll(&out, 1, static_cast<int>(left.count())) <= 0) continue;
    ssize_t n = ::write(fd, input.data() + done, input.size() - done);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  // A SIGPIPE raised by a write to a command that had gone is taken here, not by the program.
  timespec now{};
  // The zero timeout makes this a check, not a wait. It has to come before the old mask returns,
  // as a pending SIGPIPE would be delivered at that moment.
  while (::sigtimedwait(&pipeSignal, nullptr, &now) == SIGPIPE) {
  }
  ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

}  // namespace

double HostClock::secondsSinceMidnight() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  std::tm local{};
  ::localtime_r(&now.tv_sec, &local);
  // At 13:30:15.5 this gives 46800 + 1800 + 15.5 = 48615.5.
  return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec +
         static_cast<double>(now.tv_nsec) / 1e9;
}

void HostClock::sleep(double seconds) {
  // Written as a negation so that NaN returns here too, along with zero and negative values.
  if (!(seconds > 0)) return;
  // The cap of one day also keeps infinity and huge values within what the cast to time_t can
  // hold.
  if (seconds > 86400) seconds = 86400;
  timespec left{};
  left.tv_sec = static_cast<time_t>(seconds);
  left.tv_nsec = static_cast<long>((seconds - std::floor(seconds)) * 1e9);
  // nanosleep puts the unslept time back into `left`, so each retry waits only for the remainder.
  while (::nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

fs::path FilePrinter::fileFromEnvironment() {
  const char* value = std::getenv("KELTRA_PRINTER");
  return value && *value ? fs::path(value) : fs::path("printer.txt");
}

void FilePrinter::printLine(std::string_view line) {
  int fd = ::open(file_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) printerFault(errno, file_);
  std::string text(line);
  text += '\n';
  if (int e = WriteAll(fd, text); e != 0) {
    ::close(fd);
    printerFault(e, file_);
  }
  // Some file systems report a failed write only at close, so its result counts as well.
  if (::close(fd) != 0) printerFault(errno, file_);
}

fs::path FilePrinter::picture(int number) const {
  std::string stem = file_.stem().string();
  if (stem.empty()) stem = "printer";
  // Exactly enough for the largest int: a dash, ten digits, ".png" and the terminating zero make
  // 16.
  char suffix[16];
  std::snprintf(suffix, sizeof suffix, "-%04d.png", number);
  return file_.parent_path() / (stem + suffix);
}

void FilePrinter::printScreen(const Screen& screen) {
  // The first free number. A name that looked free is created exclusively all the same, never
  // through a link planted there meanwhile; when it was taken, the next number is tried.
  for (int n = 1;; ++n) {
    const fs::path path = picture(n);
    std::error_code ec;
    // symlink_status does not follow links, so a link whose target is missing still counts as a
    // taken name.
    if (fs::exists(fs::symlink_status(path, ec))) continue;
    bool written = false;
    try {
      written = WritePngAsNewFile(screen, path);
    } catch (const MachineError& e) {
      throw MachineError(e.code() == errc::kDiskFull ? errc::kOutOfPaper : errc::kDeviceFault,
                         path.string());
    }
    if (!written) continue;
    printLine("[screen dump: " + path.filename().string() + "]");
    return;
  }
}

}  // namespace platform

namespace platform {

CommandPrinter::~CommandPrinter() {
  // An exception leaving a destructor would end the program.
  try {
    endListing();
  } catch (const MachineError&) {
  }
}

void CommandPrinter::printLine(std::string_view line) {
  listing_.append(line);
  listing_ += '\n';
  pending_ = true;
}

void CommandPrinter::endListing() {
  if (!pending_) return;
  std::string listing;
  // The buffer is emptied before the run, so a listing whose run throws is not sent again by a
  // later call or the destructor.
  listing.swap(listing_);
  pending_ = false;
  run(listing);
}

void CommandPrinter::printScreen(const Screen& screen) {
  // Pending lines go first, to keep the order of printing; if they fail, the picture is not sent.
  endListing();
  run(EncodePng(RenderAsShown(screen)));
}

void CommandPrinter::run(const std::string& input) {
  Pipe in;
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) throw MachineError(errc::kDeviceFault, command_);
  in.read = ends[0];
  in.write = ends[1];
  ::fcntl(in.write, F_SETFL, O_NONBLOCK);

  posix_spawn_file_actions_t files;
  posix_spawnattr_t attributes;
  ::posix_spawn_file_actions_init(&files);
  ::posix_spawn_file_actions_adddup2(&files, in.read, STDIN_FILENO);
  ::posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  ::posix_spawn_file_actions_adddup2(&files, STDOUT_FILENO, STDERR_FILENO);
  ::posix_spawnattr_init(&attributes);
  // A group of its own, so that a time-out ends all of it and Ctrl-C at the terminal does not
  // reach it; the signals this program handles or ignores start as the defaults there.
  sigset_t defaults, none;
  sigemptyset(&defaults);
  for (int signal : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP})
    sigaddset(&defaults, signal);
  sigemptyset(&none);
  ::posix_spawnattr_setsigdefault(&attributes, &defaults);
  ::posix_spawnattr_setsigmask(&attributes, &none);
  ::posix_spawnattr_setpgroup(&attributes, 0);
  ::posix_spawnattr_setflags(
      &attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  std::string shell = "/bin/sh", dashC = "-c", command = command_;
  char* argv[] = {shell.data(), dashC.data(), command.data(), nullptr};
  pid_t child = -1;
  // posix_spawn returns the error number itself and does not report through errno.
  int spawned = ::posix_spawn(&child, "/bin/sh", &files, &attributes, argv, environ);
  ::posix_spawn_file_actions_destroy(&files);
  ::posix_spawnattr_destroy(&attributes);
  if (spawned != 0) throw MachineError(errc::kDeviceFault, command_);
  ::close(in.read);
  // With the parent's copy of the read end closed, writes fail once the command stops reading,
  // which is how Feed notices.
  in.read = -1;

  auto deadline = std::chrono::steady_clock::now() +
                  std::chrono::milliseconds(static_cast<long long>(timeLimit_ * 1000));
  Feed(in.write, input, deadline);
  ::close(in.write);
  // Closing the write end gives the command its end of input; one that reads to the end would
  // otherwise run until the time limit.
  in.write = -1;

  int status = 0;
  for (;;) {
    pid_t done = ::waitpid(child, &status, WNOHANG);
    if (done == child) break;
    if (done < 0 && errno != EINTR) throw MachineError(errc::kDeviceFault, command_);
    // The negative pid signals the whole process group, including what the shell started. The
    // blocking waitpid then collects the shell, so no zombie is left.
    if (std::chrono::steady_clock::now() >= deadline) {
      ::kill(-child, SIGKILL);
      while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
      }
      throw MachineError(errc::kDeviceTimeout, command_);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // Death by a signal is a fault too, since WIFEXITED is then false.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw MachineError(errc::kDeviceFault, command_);
}

std::unique_ptr<Printer> PrinterFromEnvironment() {
  const char* value = std::getenv("KELTRA_PRINTER");
  // "|lp" yields the command "lp"; an unset or empty variable falls through to the default file.
  if (value && value[0] == '|') return std::make_unique<CommandPrinter>(value + 1);
  return std::make_unique<FilePrinter>(FilePrinter::fileFromEnvironment());
}

}  // namespace platform
