#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

/// Turns the bytes a terminal sends into key texts, one per key press, whatever the terminal
/// calls itself. It knows the sequences of xterm, tmux and screen, rxvt, VTE, kitty and the Linux
/// console: arrows, Home, End, PgUp, PgDn, Ins, Del and F1 to F12 with Shift, Ctrl and Alt become
/// the PC's extended keys; the keypad in application mode becomes the digits, operators and Enter
/// on its keys; Esc followed by a key is that key with Alt. Any other complete sequence is one
/// extended key, `kUnknownKey`. A character beyond ASCII comes out as its UTF-8 text (one key the
/// machine's keyboard lacks).
///
/// Esc and a key are Alt with that key only when they come while the program waits: keys typed
/// ahead, while it was busy, are taken one by one (Esc, then the key), except whole sequences
/// (Esc [ and Esc O), which a terminal sends at once.
///
/// The bytes of one key press may arrive in pieces. Held bytes that could still grow into a longer
/// sequence wait for the next byte; each byte that arrives starts the wait again, and when it runs
/// out the bytes stand for what they are alone (a lone Esc is Esc). Time is the caller's: every
/// call says what time it is, so the decoder itself is pure.
class KeyDecoder {
 public:
  using Clock = std::chrono::steady_clock;
  /// Long enough for the pieces of a sequence sent over a slow link, short enough that Esc
  /// answers at once.
  static constexpr std::chrono::milliseconds kSequenceWait{40};

  /// Bytes that arrived at `now`; `typedAhead` when they were waiting before the program asked
  /// for a key.
  void feed(std::string_view bytes, Clock::time_point now, bool typedAhead = false);
  /// The next key text, or "" when no key is complete at `now`.
  std::string next(Clock::time_point now);
  /// When the bytes held stop waiting for more; none when nothing is held.
  std::optional<Clock::time_point> deadline() const;

 private:
  std::string held_;
  std::size_t settled_ = 0;  // leading held bytes that stopped waiting before the rest came
  std::size_t ahead_ = 0;    // leading held bytes that were typed ahead
  Clock::time_point lastArrival_{};
};

/// The extended key of any sequence the decoder does not know: a scan code no PC key gives, so
/// that every screen refuses it.
inline constexpr int kUnknownKey = 255;

}  // namespace platform
