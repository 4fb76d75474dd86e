/*
 * Keeps one switch, set by a command's upper-cased first word and never cleared here, that decides
 * whether a graphics screen prints as a picture or as text rows.
 */
#include "platform/shell.h"

#include <string>

#include "platform/screen.h"

namespace platform {

void Shell::run(std::string_view command) {
  std::string name;
  for (char c : command) {
    // Arguments are ignored: "graphics /r" still matches as GRAPHICS.
    if (c == ' ') break;
    name += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  }
  if (name == "GRAPHICS" || name == "EGADUMPL") dumpDriver_ = true;
}

void Shell::printScreen(const Screen& screen) {
  if (screen.graphics() && dumpDriver_) {
    printer_.printScreen(screen);
    return;
  }
  for (int row = 1; row <= kRows; ++row) {
    std::string text = screen.rowText(row);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    printer_.printLine(text);
  }
  printer_.endListing();
}

}  // namespace platform
