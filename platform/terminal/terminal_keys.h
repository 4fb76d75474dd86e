#pragma once

#include <signal.h>

#include <optional>
#include <string>

#include "platform/terminal/key_decoder.h"

namespace platform {

/// Key presses from the terminal's input, read as raw bytes and decoded by KeyDecoder, so that
/// what a key gives does not depend on the terminal description TERM names.
class TerminalKeys {
 public:
  explicit TerminalKeys(int fd) : fd_(fd) {}

  /// The next key text. With `block` it waits (without spinning) for one; without, it returns ""
  /// when none is complete. Nothing (no value) when a signal came meanwhile, so the caller can
  /// look at what the signal changed; `waitMask` is the signal mask while waiting (the signals
  /// the caller keeps blocked otherwise come only then). Throws std::runtime_error when the
  /// terminal has gone away.
  std::optional<std::string> next(bool block, const sigset_t* waitMask);

 private:
  int fd_;
  KeyDecoder decoder_;
};

}  // namespace platform
