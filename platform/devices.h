#pragma once

#include <string>
#include <string_view>

namespace platform {

class Screen;

/// Key texts: one character, or the character of code 0 followed by the scan code.
namespace key {
constexpr char kEnter[] = "\r";
constexpr char kEsc[] = "\x1b";
constexpr char kBackspace[] = "\b";
std::string extended(int scanCode);
inline const std::string kHome = extended(71), kUp = extended(72), kPgUp = extended(73),
                         kLeft = extended(75), kRight = extended(77), kEnd = extended(79),
                         kDown = extended(80), kPgDn = extended(81), kIns = extended(82),
                         kDel = extended(83), kF1 = extended(59), kF10 = extended(68);
}  // namespace key

/// Whether `text` is a key of the machine's keyboard: one ASCII character, or code 0 and a scan
/// code. A terminal's keyboard also types characters beyond ASCII (as their UTF-8 text), which the
/// machine does not have; the console refuses them.
bool IsMachineKey(std::string_view text);

/// Where keys come from: key texts, or the text of a character the machine lacks.
class Keyboard {
 public:
  virtual ~Keyboard() = default;
  /// The next key, or "" when none is waiting. Never blocks.
  virtual std::string poll() = 0;
  /// Blocks (without spinning) until a key arrives and returns it.
  virtual std::string wait() = 0;
};

/// Shows the virtual screen to the user.
class Presenter {
 public:
  virtual ~Presenter() = default;
  /// Brings the user's view up to date with `screen`. Called before every wait for input and
  /// before work that can take time; an unchanged screen should cost next to nothing.
  virtual void present(const Screen& screen) = 0;
  virtual void beep() = 0;
};

/// Time of day.
class Clock {
 public:
  virtual ~Clock() = default;
  /// Seconds since midnight; starts again at 0 at midnight.
  virtual double secondsSinceMidnight() = 0;
  /// Sleeps for about `seconds` (no busy wait).
  virtual void sleep(double seconds) = 0;
};

/// The line printer. Faults throw MachineError 24 (time-out), 25 (device fault), 27 (out of paper).
class Printer {
 public:
  virtual ~Printer() = default;
  virtual void printLine(std::string_view line) = 0;
  /// Prints a copy of the screen as it stands (the resident dump driver's work).
  virtual void printScreen(const Screen& screen) = 0;
  /// Ends one listing: the lines printed since the last end belong to one print action. A printer
  /// that takes a listing as one job sends it now, and its faults are raised here; a printer that
  /// prints line by line has nothing left to do.
  virtual void endListing() {}
};

}  // namespace platform
