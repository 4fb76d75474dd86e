/*
 * Hands the unwritten tail of a buffer to write(2) until nothing is left or a call fails with
 * something other than EINTR.
 */
#include "platform/host_io.h"

#include <unistd.h>

#include <cerrno>

namespace platform {

int WriteAll(int fd, std::string_view data) {
  const char* next = data.data();
  std::size_t left = data.size();
  while (left > 0) {
    ssize_t n = ::write(fd, next, left);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return EIO;
    next += n;
    left -= static_cast<std::size_t>(n);
  }
  return 0;
}

}  // namespace platform
