#include "platform/console.h"

#include "platform/error.h"

namespace platform {

Console::Console(Screen& screen, Keyboard& keyboard, Presenter& presenter)
    : screen_(screen), keyboard_(keyboard), presenter_(presenter) {}

void Console::locate(int row, int column) {
  if (row < 1) row = 1;
  if (row > kRows) row = kRows;
  if (column < 1) column = 1;
  if (column > kColumns) column = kColumns;
  screen_.setCursor(row, column);
}

void Console::setColours(std::uint8_t fg, std::uint8_t bg) {
  fg_ = fg;
  bg_ = bg;
}

void Console::showCursor(bool visible) { screen_.setCursorVisible(visible); }

void Console::newLine() {
  int row = screen_.cursorRow();
  if (row >= kRows) {
    screen_.scrollUp(fg_, bg_);
    screen_.setCursor(kRows, 1);
  } else {
    screen_.setCursor(row + 1, 1);
  }
}

void Console::print(std::string_view text) {
  for (char ch : text) {
    // The wrap is taken only when another character follows, so that filling column 80 of row
    // 25 does not scroll the screen.
    if (screen_.cursorColumn() > kColumns) newLine();
    screen_.put(screen_.cursorRow(), screen_.cursorColumn(), Cell{ch, fg_, bg_});
    screen_.setCursor(screen_.cursorRow(), screen_.cursorColumn() + 1);
  }
}

void Console::printLine(std::string_view text) {
  print(text);
  newLine();
}

void Console::clear() {
  screen_.clear(fg_, bg_);
  screen_.setCursor(1, 1);
}

bool Console::modeAvailable(DisplayMode mode) const {
  return mode == DisplayMode::kText || available_.count(mode) != 0;
}

void Console::setMode(DisplayMode mode) {
  if (!modeAvailable(mode))
    throw MachineError(errc::kIllegalFunctionCall, "graphics mode not available");
  screen_.setMode(mode);
  if (mode == DisplayMode::kText) {
    fg_ = kWhite;
    bg_ = kBlack;
  } else {
    // The graphics modes draw and write in their default foreground on black.
    std::uint8_t fg = mode == DisplayMode::kEga ? kBrightWhite : 1;
    screen_.framebuffer().setForeground(fg);
    fg_ = fg;
    bg_ = kBlack;
  }
  screen_.setCursor(1, 1);
}

// A character the machine's keyboard cannot type is refused with the beep of every refused key,
// never dropped unheard, and never reaches a screen.
std::string Console::inkey() {
  presenter_.present(screen_);
  for (;;) {
    std::string k = keyboard_.poll();
    if (k.empty() || IsMachineKey(k)) return k;
    presenter_.beep();
  }
}

std::string Console::waitKey() {
  presenter_.present(screen_);
  for (;;) {
    std::string k = keyboard_.wait();
    if (IsMachineKey(k)) return k;
    presenter_.beep();
  }
}

std::string Console::readLine(int row, int column) {
  locate(row, column);
  bool wasVisible = screen_.cursorVisible();
  screen_.setCursorVisible(true);
  std::string text;
  auto place = [&] { screen_.setCursor(row, column + static_cast<int>(text.size())); };
  for (;;) {
    place();
    std::string k = waitKey();
    if (k.empty()) continue;
    // A Tab is kept as a blank: dropped, a pasted "10<Tab>20" would read as the number 1020.
    if (k == "\t") k = " ";
    // Enter ends the line, Backspace and Esc edit it and printable characters are typed; any
    // other key, or an edit of an empty line, is refused with the beep.
    char ch = k[0];
    bool nothingToEdit = text.empty() && (ch == '\b' || ch == 127 || ch == 27);
    if (k.size() != 1 || nothingToEdit ||
        (static_cast<unsigned char>(ch) < 32 && ch != '\r' && ch != '\n' && ch != '\b' &&
         ch != 27)) {
      presenter_.beep();
      continue;
    }
    if (ch == '\r' || ch == '\n') break;
    if (ch == '\b' || ch == 127) {
      if (!text.empty()) {
        text.pop_back();
        screen_.put(row, column + static_cast<int>(text.size()), Cell{' ', fg_, bg_});
      }
      continue;
    }
    if (ch == 27) {
      for (std::size_t i = 0; i < text.size(); ++i)
        screen_.put(row, column + static_cast<int>(i), Cell{' ', fg_, bg_});
      text.clear();
      continue;
    }
    if (column + static_cast<int>(text.size()) > kColumns) {
      presenter_.beep();
      continue;
    }
    screen_.put(row, column + static_cast<int>(text.size()), Cell{ch, fg_, bg_});
    text += ch;
  }
  screen_.setCursorVisible(wasVisible);
  screen_.setCursor(row < kRows ? row + 1 : kRows, 1);
  return text;
}

void Console::beep() { presenter_.beep(); }

void Console::flush() { presenter_.present(screen_); }

}  // namespace platform
