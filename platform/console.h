#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "platform/devices.h"
#include "platform/screen.h"

namespace platform {

/// The text console, keyboard and display mode of the machine: what every screen is drawn with.
/// Positions are row 1..25, column 1..80.
class Console {
 public:
  Console(Screen& screen, Keyboard& keyboard, Presenter& presenter);

  Screen& screen() { return screen_; }
  const Screen& screen() const { return screen_; }

  void locate(int row, int column);
  int row() const { return screen_.cursorRow(); }
  int column() const { return screen_.cursorColumn(); }
  void setColours(std::uint8_t fg, std::uint8_t bg);
  std::uint8_t foreground() const { return fg_; }
  std::uint8_t background() const { return bg_; }
  void showCursor(bool visible);

  /// Prints at the cursor in the colours in force without ending the line. Text that runs past
  /// column 80 continues on the next row; a line end below row 25 scrolls the screen up.
  void print(std::string_view text);
  /// Prints, then ends the line (cursor to column 1 of the next row, scrolling at the bottom).
  void printLine(std::string_view text = {});
  /// Clears the whole screen in the colours in force; cursor to row 1, column 1.
  void clear();

  /// Switches to `mode`. A graphics mode the display lacks throws MachineError 5.
  void setMode(DisplayMode mode);
  void setAvailableModes(std::set<DisplayMode> modes) { available_ = std::move(modes); }
  bool modeAvailable(DisplayMode mode) const;

  /// The next key or "" (non-waiting). A character the machine's keyboard lacks beeps and is
  /// skipped, here and in every other read of a key.
  std::string inkey();
  /// Waits for a key and returns it.
  std::string waitKey();
  /// Reads a typed line at (row, column) with echo in the colours in force: Backspace edits, Esc
  /// clears, Enter ends, Tab types a blank (a pasted row of values stays visibly more than one);
  /// every other key (extended keys, control keys, Backspace and Esc on an
  /// empty line, characters the machine's keyboard lacks) beeps and changes nothing; the text
  /// cannot run past column 80. The cursor
  /// is shown while typing and restored after; it ends at column 1 of the next row (row 25 stays).
  std::string readLine(int row, int column);

  void beep();
  /// Brings the user's view up to date (done by every wait for input, and by the printer, the
  /// clock and the file system before their work).
  void flush();

  /// Names the screen in front, for diagnostics (a test whose script runs out names it).
  void setScreenName(std::string name) { screenName_ = std::move(name); }
  const std::string& screenName() const { return screenName_; }

 private:
  void newLine();

  Screen& screen_;
  Keyboard& keyboard_;
  Presenter& presenter_;
  std::uint8_t fg_ = kWhite;
  std::uint8_t bg_ = kBlack;
  std::set<DisplayMode> available_{DisplayMode::kText, DisplayMode::kEga, DisplayMode::kMono,
                                   DisplayMode::kCga};
  std::string screenName_;
};

}  // namespace platform
