// A small program for the terminal tests: shows a screen, names each key it gets, and can switch
// to a graphics mode, end with an error or sleep, so that the tests drive the terminal backend the
// way the real programs do.
#include <cstdio>
#include <stdexcept>
#include <string>

#include "platform/terminal/terminal.h"

namespace {

std::string describe(const std::string& key) {
  if (key.size() == 2 && key[0] == '\0')
    return "EXT " + std::to_string(static_cast<unsigned char>(key[1]));
  if (key == "\r") return "ENTER";
  if (key == "\b") return "BACKSPACE";
  if (key == "\x1b") return "ESC";
  return "CHAR " + std::to_string(static_cast<unsigned char>(key[0]));
}

void textScreen(platform::Console& c) {
  c.setMode(platform::DisplayMode::kText);
  c.setColours(platform::kWhite, platform::kBlue);
  c.clear();
  c.locate(1, 1);
  c.setColours(platform::kBlack, platform::kWhite);
  c.print(" TERMINAL PROBE ");
  c.setColours(platform::kWhite, platform::kBlue);
  c.locate(3, 1);
  c.print("keys: g graphics, t text, x error end, s sleep 1 s, l typed line, q quit");
  c.locate(25, 1);
  c.print("READY");
}

void graphicsScreen(platform::Console& c) {
  c.setMode(platform::DisplayMode::kEga);
  platform::Framebuffer& fb = c.screen().framebuffer();
  fb.setViewport(200, 45, 630, 300);
  fb.setWindow(0, 0, 10, 10);
  for (int i = 0; i <= 10; ++i) {
    fb.line(i, 0, i, 10, 7);
    fb.line(0, i, 10, i, 7);
  }
  fb.line(0, 0, 10, 10, 14);
  fb.circle(5, 5, 1, 12);
  c.locate(1, 1);
  c.print(" SAVE LAYERING ? (Y/N/<Esc>) ");
}

int probe(platform::Machine& m) {
  platform::Console& c = m.console;
  textScreen(c);
  c.showCursor(false);
  for (;;) {
    std::string key = c.waitKey();
    if (key == "q") return 0;
    if (key == "x") throw std::runtime_error("the probe was told to fail");
    if (key == "g") {
      graphicsScreen(c);
      continue;
    }
    if (key == "t") {
      textScreen(c);
      continue;
    }
    if (key == "s") m.clock.sleep(1.0);
    if (key == "l") {
      c.setColours(platform::kWhite, platform::kBlue);
      std::string line = c.readLine(10, 52);
      c.locate(11, 1);
      c.print("LINE [" + line + "]");
      continue;
    }
    if (key == "b") c.beep();
    c.setColours(platform::kWhite, platform::kBlue);
    c.locate(5, 1);
    c.print("KEY " + describe(key) + "          ");
  }
}

}  // namespace

int main() { return platform::RunInTerminal("probe", probe); }
