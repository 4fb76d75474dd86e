#pragma once

#include <stdexcept>
#include <string>

namespace platform {

/// The numeric codes that failures carry; the programs' error handlers dispatch on them.
namespace errc {
constexpr int kIllegalFunctionCall = 5;  // a graphics mode the display lacks, log of x <= 0
constexpr int kOverflow = 6;             // a result beyond the single-precision range
constexpr int kDivisionByZero = 11;
constexpr int kDeviceTimeout = 24;
constexpr int kDeviceFault = 25;
constexpr int kOutOfPaper = 27;
constexpr int kBadFileNameOrNumber = 52;
constexpr int kFileNotFound = 53;
constexpr int kDeviceIoError = 57;
constexpr int kDiskFull = 61;
constexpr int kInputPastEnd = 62;
constexpr int kBadFileName = 64;
constexpr int kDeviceUnavailable = 68;
constexpr int kPermissionDenied = 70;
constexpr int kDiskNotReady = 71;
constexpr int kPathFileAccessError = 75;
constexpr int kPathNotFound = 76;
// Beyond the machine's own codes: a file far larger than any the programs write.
constexpr int kFileTooLarge = 77;
}  // namespace errc

/// A failed machine operation. Thrown at the failing site and caught by the screen loop, which
/// hands the code to the program's error handler.
class MachineError : public std::runtime_error {
 public:
  explicit MachineError(int code, const std::string& detail = {});
  int code() const { return code_; }

 private:
  int code_;
};

/// Raised by the scripted keyboard when a test's script has no key left. The programs never catch
/// it, so a test fails at once instead of hanging.
class ScriptExhausted : public std::runtime_error {
 public:
  explicit ScriptExhausted(const std::string& screen);
};

}  // namespace platform
