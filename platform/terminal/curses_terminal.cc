#define NCURSES_WIDECHAR 1
#include "platform/terminal/curses_terminal.h"

#include <curses.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <langinfo.h>
#include <cctype>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/host_io.h"
#include "platform/palette.h"
#include "platform/png_image.h"
#include "platform/screen.h"
#include "platform/terminal/terminal_restore.h"

namespace platform {

namespace {

// The PC colour order (black, blue, green, cyan, red, ...) in the curses order.
constexpr short kAnsi[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                            COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

std::string capability(const char* name) {
  char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return {};
  return value;
}

// Sends the graphics query and collects the answer. Every terminal answers the device-attributes
// part, which comes last, so the wait normally ends at once; one that answers nothing costs the
// time-out once, at start.
std::string queryTerminal() {
  termios saved{};
  if (::tcgetattr(STDIN_FILENO, &saved) != 0) return {};
  termios raw = saved;
  raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  ::tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  std::string query = GraphicsQuery();
  std::string reply;
  if (::write(STDOUT_FILENO, query.data(), query.size()) == static_cast<ssize_t>(query.size())) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    while (!GraphicsReplyComplete(reply) && reply.size() < 4096) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) break;
      pollfd in{STDIN_FILENO, POLLIN, 0};
      if (::poll(&in, 1, static_cast<int>(left.count())) <= 0) continue;
      char buffer[256];
      ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
      if (n > 0) reply.append(buffer, static_cast<std::size_t>(n));
    }
  }
  ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  return reply;
}

// Without a UTF-8 locale the terminal gets ASCII: braille by how many dots are lit, other
// characters as '?'.
wchar_t asciiFor(char32_t ch) {
  if (ch < 127) return static_cast<wchar_t>(ch);
  if (ch >= 0x2800 && ch <= 0x28FF) {
    int dots = __builtin_popcount(static_cast<unsigned>(ch - 0x2800));
    return dots == 0 ? L' ' : dots <= 2 ? L'.' : dots <= 5 ? L'+' : L'#';
  }
  return L'?';
}

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

volatile sig_atomic_t resized = 0;
volatile sig_atomic_t continued = 0;

void onResize(int) { resized = 1; }
void onContinue(int) { continued = 1; }

// Frames between these two are shown at once by terminals that know them (kitty among them), so
// that no half-drawn frame (cells blanked, picture not yet there) ever shows; others ignore them.
constexpr char kBeginFrame[] = "\x1b[?2026h";
constexpr char kEndFrame[] = "\x1b[?2026l";

constexpr char kRedrawKey[] = "\x0c";  // Ctrl-L

// Whether a locale's name says its characters are UTF-8 ("en_US.UTF-8", "de_DE.utf8@euro").
bool NamesUtf8(std::string_view name) {
  const std::size_t dot = name.find('.');
  if (dot == std::string_view::npos) return false;
  std::string codeset;
  for (char c : name.substr(dot + 1, name.find('@', dot) - dot - 1))
    if (c != '-') codeset += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return codeset == "utf8";
}

// The character type of the user's locale, for UTF-8 output. Where none is set at all (LANG
// unset, as after a login shell on a minimal system), or the one named is UTF-8 but not generated
// on this machine (LANG=en_US.UTF-8 on a system with C.UTF-8 alone), the C locale's UTF-8 twin,
// which every Debian system has. Whether the output is UTF-8 is the answer.
bool TakeCharacterLocale() {
  const bool found = std::setlocale(LC_CTYPE, "") != nullptr;
  if (std::strcmp(::nl_langinfo(CODESET), "UTF-8") == 0) return true;
  std::string named = environment("LC_ALL");
  if (named.empty()) named = environment("LC_CTYPE");
  if (named.empty()) named = environment("LANG");
  if ((named.empty() || (!found && NamesUtf8(named))) &&
      std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr)
    return std::strcmp(::nl_langinfo(CODESET), "UTF-8") == 0;
  return false;
}

}  // namespace

std::unique_ptr<CursesTerminal> CursesTerminal::open(std::string& error) {
  if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) {
    error = "runs in a terminal: standard input and output must be one";
    return nullptr;
  }
  std::unique_ptr<CursesTerminal> t(new CursesTerminal);
  ::tcgetattr(STDIN_FILENO, &t->saved_);
  std::string setting = environment("KELTRA_GRAPHICS");
  bool inTmux = !environment("TMUX").empty();
  std::string reply;
  if (setting != "cells" && (setting == "pixels" || !inTmux)) reply = queryTerminal();
  t->graphics_ = ChooseGraphicsOutput(setting, reply, inTmux);
  t->replyCell_ = CellSizeFromReply(reply);
  t->limit_ = PictureLimitFromReply(reply, t->graphics_);

  InstallRestoreHandlers();
  // Our own resize handler (the curses library then installs none): the key reader, not curses,
  // waits on the terminal.
  struct sigaction onResizeAction {};
  onResizeAction.sa_handler = onResize;
  sigemptyset(&onResizeAction.sa_mask);
  ::sigaction(SIGWINCH, &onResizeAction, &t->savedResizeAction_);
  // On resume after Ctrl-Z the terminal may show anything (the shell wrote over it): the whole
  // screen is sent again.
  struct sigaction onContinueAction {};
  onContinueAction.sa_handler = onContinue;
  sigemptyset(&onContinueAction.sa_mask);
  ::sigaction(SIGCONT, &onContinueAction, &t->savedContinueAction_);
  sigset_t watched;
  sigemptyset(&watched);
  sigaddset(&watched, SIGWINCH);
  sigaddset(&watched, SIGCONT);
  ::sigprocmask(SIG_BLOCK, &watched, &t->savedMask_);
  t->waitMask_ = t->savedMask_;
  sigdelset(&t->waitMask_, SIGWINCH);
  sigdelset(&t->waitMask_, SIGCONT);
  // Only the character type follows the locale; numbers keep the machine's own decimal point.
  t->unicode_ = TakeCharacterLocale();
  t->curses_ = ::newterm(nullptr, stdout, stdin);
  if (t->curses_ == nullptr) {
    error = "the terminal type \"" + environment("TERM") + "\" is not known";
    ::sigaction(SIGWINCH, &t->savedResizeAction_, nullptr);
    ::sigaction(SIGCONT, &t->savedContinueAction_, nullptr);
    ::sigprocmask(SIG_SETMASK, &t->savedMask_, nullptr);
    return nullptr;
  }
  t->open_ = true;
  std::string reset = capability("sgr0") + capability("cnorm");
  if (t->graphics_ == GraphicsOutput::kKitty) reset += KittyDelete();
  reset += capability("rmkx") + capability("rmcup");
  ArmTerminalRestore(STDIN_FILENO, t->saved_, reset);

  ::cbreak();  // Ctrl-C stays a signal, which ends the program with the terminal restored
  ::noecho();
  ::nonl();
  ::keypad(stdscr, TRUE);  // only for the keypad's application mode: keys are read raw
  ::intrflush(stdscr, FALSE);
  // Keys typed ahead must not cut a screen update short: the screen is now shown while the program
  // works (and keys pile up meanwhile), and the update would wait for the next read.
  ::typeahead(-1);
  // Ctrl-S and Ctrl-Q are keys, not flow control; all eight bits of a byte reach the program.
  termios modes{};
  if (::tcgetattr(STDIN_FILENO, &modes) == 0) {
    modes.c_iflag &= static_cast<tcflag_t>(~(IXON | IXOFF | ISTRIP));
    ::tcsetattr(STDIN_FILENO, TCSANOW, &modes);
    ::def_prog_mode();  // the curses library's own restores (after Ctrl-Z) keep it so
  }
  if (::has_colors()) {
    ::start_color();
    t->colours_ = COLORS;
  } else {
    t->colours_ = 0;
  }
  return t;
}

CursesTerminal::~CursesTerminal() { close(); }

void CursesTerminal::close() {
  if (!open_) return;
  open_ = false;
  if (pictureShown_ && graphics_ == GraphicsOutput::kKitty) writeRaw(KittyDelete());
  ::endwin();
  ::delscreen(curses_);
  curses_ = nullptr;
  ::tcsetattr(STDIN_FILENO, TCSADRAIN, &saved_);
  DisarmTerminalRestore();
  ::sigaction(SIGWINCH, &savedResizeAction_, nullptr);
  ::sigaction(SIGCONT, &savedContinueAction_, nullptr);
  ::sigprocmask(SIG_SETMASK, &savedMask_, nullptr);
}

void CursesTerminal::writeRaw(const std::string& bytes) {
  std::fflush(stdout);
  WriteAll(STDOUT_FILENO, bytes);  // a terminal that has gone takes no more; the keys will tell
}

short CursesTerminal::cursesColour(std::uint8_t pc) const {
  pc &= 15;
  if (colours_ >= 256) {
    // The 6 x 6 x 6 cube holds the PC shades exactly enough, whatever the user's own 16 colours.
    auto level = [](std::uint8_t v) { return v == 0 ? 0 : v <= 0x55 ? 1 : v <= 0xAA ? 3 : 5; };
    const Rgb& c = kPcPalette[pc];
    return static_cast<short>(16 + 36 * level(c.r) + 6 * level(c.g) + level(c.b));
  }
  if (colours_ >= 16) return static_cast<short>(kAnsi[pc & 7] + (pc >= 8 ? 8 : 0));
  return kAnsi[pc & 7];
}

int CursesTerminal::pairFor(std::uint8_t fg, std::uint8_t bg) {
  if (colours_ <= 0) return 0;
  short f = cursesColour(fg), b = cursesColour(bg);
  int key = f * 256 + b;
  auto it = pairs_.find(key);
  if (it != pairs_.end()) return it->second;
  if (nextPair_ >= COLOR_PAIRS) return 0;  // more colour pairs than the terminal has
  ::init_pair(static_cast<short>(nextPair_), f, b);
  pairs_[key] = nextPair_;
  return nextPair_++;
}

bool CursesTerminal::tooSmall() const {
  int h = 0, w = 0;
  getmaxyx(stdscr, h, w);
  return h < kRows || w < kColumns;
}

void CursesTerminal::showTooSmall() {
  if (smallShown_) return;
  smallShown_ = true;
  shownValid_ = false;
  pictureShown_ = false;
  int h = 0, w = 0;
  getmaxyx(stdscr, h, w);
  wattrset(stdscr, A_NORMAL);
  ::werase(stdscr);
  std::string lines[] = {"This program needs a terminal", "of at least 80 columns and 25 rows;",
                         "this one has " + std::to_string(w) + " x " + std::to_string(h) + ".",
                         "Please make it larger."};
  int row = 0;
  for (const std::string& line : lines)
    if (row < h) mvwaddnstr(stdscr, row++, 0, line.c_str(), w);
  ::curs_set(0);
  ::wnoutrefresh(stdscr);
  ::doupdate();
}

void CursesTerminal::redrawAll() {
  shownValid_ = false;
  smallShown_ = false;
  if (pictureShown_ && graphics_ == GraphicsOutput::kKitty) writeRaw(KittyDelete());
  pictureShown_ = false;
  ::werase(stdscr);  // the window around the page too, which a picture may have covered
  ::clearok(curscr, TRUE);
  lastGeneration_ = ~0ull;
  if (last_) present(*last_);
}

void CursesTerminal::present(const Screen& screen) {
  last_ = &screen;
  if (tooSmall()) {
    showTooSmall();
    return;
  }
  if (smallShown_) {
    smallShown_ = false;
    ::werase(stdscr);
    ::clearok(curscr, TRUE);
    shownValid_ = false;
  }
  int cursor = screen.cursorVisible() ? screen.cursorRow() * 100 + screen.cursorColumn() : -1;
  if (shownValid_ && screen.generation() == lastGeneration_ && cursor == lastCursor_) return;
  lastCursor_ = cursor;
  int rows = 0, columns = 0;
  getmaxyx(stdscr, rows, columns);
  page_ = CentredPage(rows, columns);
  const bool pixels = graphics_ != GraphicsOutput::kCells;
  if (pixels) writeRaw(kBeginFrame);
  PictureLayout layout;
  if (screen.graphics() && pixels)
    layout = LayOutPicture(rows, columns, cellPixels(), limit_, graphics_);
  if (layout.legible) {
    presentPixels(screen, layout);
  } else {
    if (pictureShown_) {
      // Leaving a picture: everything is drawn again so that none of it stays behind.
      if (graphics_ == GraphicsOutput::kKitty) writeRaw(KittyDelete());
      pictureShown_ = false;
      ::werase(stdscr);
      ::clearok(curscr, TRUE);
      shownValid_ = false;
    }
    presentCells(screen, ComposeCells(screen));
  }
  if (pixels) writeRaw(kEndFrame);
  lastGeneration_ = screen.generation();
}

void CursesTerminal::presentCells(const Screen& screen, const CellFrame& frame) {
  for (int row = 0; row < kRows; ++row)
    for (int column = 0; column < kColumns; ++column) {
      std::size_t i = static_cast<std::size_t>(row * kColumns + column);
      const TerminalCell& c = frame[i];
      if (shownValid_ && shown_[i] == c) continue;
      attr_t attributes = A_NORMAL;
      if (colours_ > 0 && colours_ < 16 && (c.fg & 8)) attributes |= A_BOLD;
      if (colours_ == 0 && (c.bg == kWhite || c.bg == kBrightWhite)) attributes |= A_REVERSE;
      wchar_t text[2] = {unicode_ ? static_cast<wchar_t>(c.ch) : asciiFor(c.ch), L'\0'};
      cchar_t cell;
      ::setcchar(&cell, text, attributes, static_cast<short>(pairFor(c.fg, c.bg)), nullptr);
      // The bottom-right cell of the window reports ERR, yet shows.
      mvwadd_wch(stdscr, page_.row + row, page_.column + column, &cell);
    }
  shown_ = frame;
  shownValid_ = true;
  if (screen.cursorVisible()) {
    int column = std::min(std::max(screen.cursorColumn(), 1), kColumns);
    int row = std::min(std::max(screen.cursorRow(), 1), kRows);
    ::wmove(stdscr, page_.row + row - 1, page_.column + column - 1);
    ::curs_set(1);
  } else {
    ::curs_set(0);
  }
  ::wnoutrefresh(stdscr);
  ::doupdate();
}

void CursesTerminal::presentPixels(const Screen& screen, const PictureLayout& layout) {
  CellFrame blank;
  blank.fill(TerminalCell{U' ', kBlack, kBlack});
  presentCells(screen, blank);
  if (pictureShown_ && screen.generation() == lastGeneration_ && layout == shownLayout_) return;
  // The picture is scaled here to the terminal's own pixels, so that no line is lost to the
  // terminal's scaling either, and its letters are drawn at the size they are shown.
  std::string picture;
  IndexImage image = ScaleFramebuffer(screen, layout.width, layout.height);
  if (graphics_ == GraphicsOutput::kKitty)
    picture = EncodeKitty(EncodePng(ToRgb(image)), 0, 0);
  else
    picture = EncodeSixel(image);
  int y = 0, x = 0;
  getyx(curscr, y, x);
  writeRaw("\x1b[" + std::to_string(layout.row + 1) + ";" + std::to_string(layout.column + 1) +
           "H" + picture + "\x1b[" + std::to_string(y + 1) + ";" + std::to_string(x + 1) + "H");
  pictureShown_ = true;
  shownLayout_ = layout;
}

CellPixels CursesTerminal::cellPixels() const {
  winsize size{};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_xpixel > 0 && size.ws_col > 0 &&
      size.ws_ypixel > 0 && size.ws_row > 0) {
    CellPixels cell{size.ws_xpixel / size.ws_col, size.ws_ypixel / size.ws_row};
    if (cell.known()) return cell;
  }
  return replyCell_;
}

void CursesTerminal::beep() { ::beep(); }

void CursesTerminal::takeSignals() {
  if (!resized && !continued) return;
  if (resized) {
    winsize size{};
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0)
      ::resizeterm(size.ws_row, size.ws_col);
  }
  resized = 0;
  continued = 0;
  redrawAll();
}

std::string CursesTerminal::readKey(bool block) {
  for (;;) {
    takeSignals();
    std::optional<std::string> key = keys_.next(block, &waitMask_);
    if (!key) continue;  // a signal: perhaps the terminal was resized, or the program resumed
    if (key->empty()) return {};
    if (tooSmall()) continue;  // keys typed under the message are dropped
    if (*key == kRedrawKey) {
      redrawAll();
      continue;
    }
    return *key;
  }
}

std::string CursesTerminal::poll() { return readKey(false); }

std::string CursesTerminal::wait() { return readKey(true); }

}  // namespace platform
