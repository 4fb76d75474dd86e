/*
 * Tells whether a terminal type can show the screens by loading its terminfo description and
 * looking for cursor movement. The caller's current terminal record is put back afterwards, so the
 * probe can run beside a live curses session.
 */
#include "platform/terminal/terminal_type.h"

#include <curses.h>
#include <term.h>
#include <unistd.h>

#include "platform/settings.h"

namespace platform {

namespace {

constexpr char kWanted[] =
    "the screens need one that can move the cursor (for example xterm-256color, tmux-256color or "
    "linux)";

bool Capable(const char* name) {
  // tigetstr gives null for an absent capability and the pointer -1 for a name that is no string
  // capability.
  char* value = ::tigetstr(name);
  return value != nullptr && value != reinterpret_cast<char*>(-1) && *value != '\0';
}

}  // namespace

std::string TerminalTypeProblem(const char* term) {
  if (term == nullptr || *term == '\0')
    return std::string("TERM is not set, so the terminal is not known; ") + kWanted;
  std::string named = "TERM is " + QuotedSetting(term);
  // The description is read into a terminal record of its own, and the one before is put back.
  TERMINAL* before = cur_term;
  // Given this pointer, setupterm reports failure here instead of ending the process.
  int result = 0;
  bool known = ::setupterm(term, STDOUT_FILENO, &result) == OK;
  std::string problem;
  if (!known && result == -1) {
    problem = named + ", and the terminal database cannot be found; " + kWanted;
  } else if (!known) {
    problem = named + ", a terminal type that the terminal database does not know; " + kWanted;
  } else if (!Capable("cup")) {
    problem = named + ", a terminal that cannot move the cursor; " + kWanted;
  }
  if (known && cur_term != before) ::del_curterm(cur_term);
  ::set_curterm(before);
  return problem;
}

}  // namespace platform
