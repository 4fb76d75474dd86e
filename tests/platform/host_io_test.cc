// WriteAll: everything written through partial and interrupted writes, and the failure's errno.

#include "platform/host_io.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>
#include <thread>

namespace platform {
namespace {

void Ignore(int) {}

TEST(WriteAll, WritesEverythingThroughPartialAndInterruptedWrites) {
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  // Far more than a pipe holds, so that the writes block, come back partial, and are interrupted.
  std::string data(1 << 20, '\0');
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7 % 251);

  // A handler without SA_RESTART: a signal ends a blocked write early (partial, or EINTR).
  struct sigaction interrupt {
  }, before{};
  interrupt.sa_handler = Ignore;
  sigemptyset(&interrupt.sa_mask);
  ASSERT_EQ(::sigaction(SIGUSR1, &interrupt, &before), 0);

  std::atomic<bool> writing = true;
  int result = -1;
  std::thread writer([&] {
    result = WriteAll(pipeFds[1], data);
    writing = false;
    ::close(pipeFds[1]);  // the reader sees the end, however much was written
  });
  std::thread interrupter([&, target = writer.native_handle()] {
    while (writing) {
      ::pthread_kill(target, SIGUSR1);
      std::this_thread::yield();
    }
  });
  std::string received;
  char buffer[4096];
  for (;;) {
    ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    received.append(buffer, static_cast<std::size_t>(n));
  }
  writer.join();
  interrupter.join();
  ::sigaction(SIGUSR1, &before, nullptr);
  ::close(pipeFds[0]);
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(received == data) << "received " << received.size() << " bytes";
}

TEST(WriteAll, ReturnsTheErrnoOfTheFailedWrite) {
  EXPECT_EQ(WriteAll(-1, "x"), EBADF);
  EXPECT_EQ(WriteAll(-1, ""), 0);  // nothing to write: no write at all
  int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  if (full < 0) GTEST_SKIP() << "no /dev/full";
  EXPECT_EQ(WriteAll(full, "a line\n"), ENOSPC);
  ::close(full);
}

}  // namespace
}  // namespace platform
