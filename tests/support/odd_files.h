#pragma once

// Directory entries that are not plain files, as real disks hold them: FIFOs, sockets, devices,
// broken links and links in a loop; and a time limit for a call that must not wait on one.

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace testing_support {

enum class OddKind { kFifo, kSocket, kDevice, kBrokenLink, kLinkLoop };

/// Puts an entry of that kind at `path` (a device: a link to /dev/null). A loop links the name to
/// a second name beside it that links back.
void MakeOddEntry(const std::filesystem::path& path, OddKind kind);
const char* OddKindName(OddKind kind);
std::vector<OddKind> AllOddKinds();

/// Runs `call` on a thread of its own and waits at most `limit` for it. On time-out the FIFOs in
/// `release` are opened for writing and closed, so that a reader stuck on one ends (at its end of
/// file) and the thread can be joined; returns false then. A call's exception is passed on.
bool FinishesWithin(std::chrono::milliseconds limit, const std::function<void()>& call,
                    const std::vector<std::filesystem::path>& release = {});

}  // namespace testing_support
