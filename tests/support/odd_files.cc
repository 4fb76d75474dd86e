#include "support/odd_files.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <stdexcept>

namespace testing_support {

namespace fs = std::filesystem;

namespace {

void MakeSocket(const fs::path& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string name = path.string();
  if (name.size() >= sizeof address.sun_path)
    throw std::runtime_error("socket path too long: " + name);
  std::memcpy(address.sun_path, name.c_str(), name.size() + 1);
  int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  int result = fd < 0 ? -1 : ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  if (fd >= 0) ::close(fd);  // the socket file stays after its descriptor is closed
  if (result != 0) throw std::runtime_error("cannot make a socket at " + name);
}

}  // namespace

void MakeOddEntry(const fs::path& path, OddKind kind) {
  fs::create_directories(path.parent_path());
  switch (kind) {
    case OddKind::kFifo:
      if (::mkfifo(path.c_str(), 0644) != 0) throw std::runtime_error("mkfifo " + path.string());
      break;
    case OddKind::kSocket: MakeSocket(path); break;
    case OddKind::kDevice: fs::create_symlink("/dev/null", path); break;
    case OddKind::kBrokenLink: fs::create_symlink(path.parent_path() / "gone-away", path); break;
    case OddKind::kLinkLoop: {
      fs::path other = path.parent_path() / (path.filename().string() + "-loop");
      fs::create_symlink(other, path);
      fs::create_symlink(path, other);
      break;
    }
  }
}

const char* OddKindName(OddKind kind) {
  switch (kind) {
    case OddKind::kFifo: return "FIFO";
    case OddKind::kSocket: return "socket";
    case OddKind::kDevice: return "device";
    case OddKind::kBrokenLink: return "broken link";
    case OddKind::kLinkLoop: return "link loop";
  }
  return "?";
}

std::vector<OddKind> AllOddKinds() {
  return {OddKind::kFifo, OddKind::kSocket, OddKind::kDevice, OddKind::kBrokenLink,
          OddKind::kLinkLoop};
}

bool FinishesWithin(std::chrono::milliseconds limit, const std::function<void()>& call,
                    const std::vector<fs::path>& release) {
  std::future<void> task = std::async(std::launch::async, call);
  if (task.wait_for(limit) == std::future_status::ready) {
    task.get();
    return true;
  }
  // Stuck: give every FIFO a writer that leaves at once, until the call ends. A call stuck on
  // something else cannot be stopped from here: end the run loudly rather than hang it.
  for (int tries = 0; task.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready;) {
    if (++tries > 250) {
      std::fprintf(stderr, "a call still waits %lld ms past its limit\n",
                   static_cast<long long>(limit.count()) + 5000);
      std::abort();
    }
    for (const fs::path& fifo : release) {
      int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
      if (fd >= 0) ::close(fd);
    }
  }
  try {
    task.get();
  } catch (...) {
    // The call was late: that is the failure reported, whatever it ended with.
  }
  return false;
}

}  // namespace testing_support
