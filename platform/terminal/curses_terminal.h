#pragma once

#include <signal.h>
#include <termios.h>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "platform/devices.h"
#include "platform/terminal/cell_frame.h"
#include "platform/terminal/pixel_graphics.h"
#include "platform/terminal/terminal_keys.h"

struct screen;  // the curses library's terminal record

namespace platform {

/// The user's terminal, driven through curses: keys in, the virtual screen out. Text mode is shown
/// as 80 x 25 coloured cells (only changed cells are sent) centred in the window; graphics as
/// braille cells with the text layer over them, or as a picture through sixel or kitty graphics
/// that uses the whole window (LayOutPicture). A terminal smaller than 80 x 25 shows a message
/// asking for a larger one until it is resized, and keys typed meanwhile are dropped. After a
/// resize, a resume (SIGCONT) and Ctrl-L (which no screen sees) the whole screen is sent again.
class CursesTerminal : public Keyboard, public Presenter {
 public:
  /// Takes the terminal over; nullptr (with `error` set) when stdin/stdout are no terminal.
  static std::unique_ptr<CursesTerminal> open(std::string& error);
  ~CursesTerminal() override;
  CursesTerminal(const CursesTerminal&) = delete;
  CursesTerminal& operator=(const CursesTerminal&) = delete;

  /// Gives the terminal back exactly as it was. Safe to call twice.
  void close();

  std::string poll() override;
  std::string wait() override;
  void present(const Screen& screen) override;
  void beep() override;

  GraphicsOutput graphicsOutput() const { return graphics_; }

 private:
  CursesTerminal() = default;
  std::string readKey(bool block);
  /// Takes a resize or a resume: the whole screen is sent again.
  void takeSignals();
  bool tooSmall() const;
  void showTooSmall();
  void redrawAll();
  void presentCells(const Screen& screen, const CellFrame& frame);
  void presentPixels(const Screen& screen, const PictureLayout& layout);
  /// The cell size in pixels: as the terminal reports it now, else as it answered at start.
  CellPixels cellPixels() const;
  int pairFor(std::uint8_t fg, std::uint8_t bg);
  short cursesColour(std::uint8_t pc) const;
  void writeRaw(const std::string& bytes);

  ::screen* curses_ = nullptr;
  termios saved_{};
  bool open_ = false;
  TerminalKeys keys_{0};  // standard input
  // SIGWINCH and SIGCONT are blocked except while waiting for a key, so that no resize or resume
  // slips in unseen.
  struct sigaction savedResizeAction_ {};
  struct sigaction savedContinueAction_ {};
  sigset_t savedMask_{};
  sigset_t waitMask_{};
  GraphicsOutput graphics_ = GraphicsOutput::kCells;
  CellPixels replyCell_;
  PictureLimit limit_;
  PagePlace page_;
  PictureLayout shownLayout_;
  int colours_ = 8;
  bool unicode_ = true;
  std::map<int, int> pairs_;
  int nextPair_ = 1;
  CellFrame shown_{};
  bool shownValid_ = false;
  bool pictureShown_ = false;
  bool smallShown_ = false;
  const Screen* last_ = nullptr;
  std::uint64_t lastGeneration_ = ~0ull;
  int lastCursor_ = -1;
};

}  // namespace platform
