#include "platform/terminal/terminal_keys.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <stdexcept>

namespace platform {

std::optional<std::string> TerminalKeys::next(bool block, const sigset_t* waitMask) {
  using Clock = KeyDecoder::Clock;
  // What came while the program was busy is typed ahead.
  for (int chunk = 0; chunk < 16; ++chunk) {
    pollfd in{fd_, POLLIN, 0};
    if (::poll(&in, 1, 0) <= 0 || !(in.revents & POLLIN)) break;
    char bytes[256];
    ssize_t n = ::read(fd_, bytes, sizeof bytes);
    if (n <= 0) break;  // the loop below finds out what is wrong
    decoder_.feed(std::string_view(bytes, static_cast<std::size_t>(n)), Clock::now(), true);
  }
  for (;;) {
    std::string key = decoder_.next(Clock::now());
    if (!key.empty()) return key;
    // Without `block` nothing waits, not even a sequence begun: the next call completes it.
    timespec wait{0, 0};
    timespec* timeout = &wait;
    if (block) {
      timeout = nullptr;
      if (std::optional<Clock::time_point> deadline = decoder_.deadline()) {
        auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(*deadline - Clock::now());
        if (left.count() <= 0) continue;  // the wait has run out: the decoder takes what it holds
        wait.tv_sec = static_cast<time_t>(left.count() / 1000000000);
        wait.tv_nsec = static_cast<long>(left.count() % 1000000000);
        timeout = &wait;
      }
    }
    pollfd in{fd_, POLLIN, 0};
    int ready = ::ppoll(&in, 1, timeout, waitMask);
    if (ready < 0) {
      if (errno == EINTR) return std::nullopt;
      throw std::runtime_error("the terminal has gone away");
    }
    if (ready == 0) {
      if (!block) return decoder_.next(Clock::now());
      continue;
    }
    char bytes[256];
    ssize_t n = ::read(fd_, bytes, sizeof bytes);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    // End of input or a failed read has lost the terminal; waiting on would spin.
    if (n <= 0) throw std::runtime_error("the terminal has gone away");
    decoder_.feed(std::string_view(bytes, static_cast<std::size_t>(n)), Clock::now());
  }
}

}  // namespace platform
