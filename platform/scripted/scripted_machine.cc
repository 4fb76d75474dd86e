/*
 * Runs programs without a terminal: keys come from a queue, and frames, printed lines and sleeps
 * are recorded for a test to read. ScriptedMachine wires the parts together and gives programs the
 * presenting printer and clock, so a flush reaches RecordingPresenter before printing, sleeping or
 * a file operation. Tests queue keys first, then run a program and inspect the records. Drives
 * live under a temporary directory that the destructor removes.
 */
#include "platform/scripted/scripted_machine.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/error.h"

namespace platform {

namespace fs = std::filesystem;

std::string ScriptedKeyboard::poll() {
  // The console pointer is null until setConsole runs, in which case the exception carries an
  // empty name.
  if (keys_.empty()) throw ScriptExhausted(console_ ? console_->screenName() : std::string{});
  std::string k = std::move(keys_.front());
  keys_.pop_front();
  return k;
}

// Does not block: with no keys left a wait throws from poll() instead of hanging the test.
std::string ScriptedKeyboard::wait() { return poll(); }

std::string PresentedFrame::row(int r) const {
  if (r < 1 || r > kRows) return {};
  return text.substr(static_cast<std::size_t>((r - 1) * kColumns), kColumns);
}

bool PresentedFrame::contains(std::string_view part) const {
  // Searches row by row, so text that runs from the end of one row into the next is not found.
  for (int r = 1; r <= kRows; ++r)
    if (row(r).find(part) != std::string::npos) return true;
  return false;
}

void RecordingPresenter::present(const Screen& screen) {
  ++presents_;
  // The first frame is recorded whatever its generation, since there is nothing yet to compare it
  // with.
  if (!frames_.empty() && screen.generation() == recordedGeneration_) return;
  recordedGeneration_ = screen.generation();
  PresentedFrame frame{screen.mode(), {}};
  frame.text.reserve(kRows * kColumns);
  for (int r = 1; r <= kRows; ++r) frame.text += screen.rowText(r);
  // Dropping the oldest frame moves the others down by one, so an index from firstFrameWith holds
  // only until the next drop.
  if (frames_.size() == kKeptFrames) frames_.pop_front();
  frames_.push_back(std::move(frame));
}

int RecordingPresenter::firstFrameWith(std::string_view part, int from) const {
  for (int i = from < 0 ? 0 : from; i < static_cast<int>(frames_.size()); ++i)
    if (frames_[static_cast<std::size_t>(i)].contains(part)) return i;
  return -1;
}

void ScriptedClock::sleep(double seconds) {
  if (seconds < 0) seconds = 0;
  slept_ += seconds;
  // Only now_ wraps; slept_ keeps the full total. From noon (43200), sleeping 50000 seconds gives
  // 93200, which becomes 6800.
  now_ += seconds;
  while (now_ >= 86400.0) now_ -= 86400.0;
}

void RecordingPrinter::printLine(std::string_view line) {
  if (failCode_ != 0) throw MachineError(failCode_, "printer");
  lines_.emplace_back(line);
}

void RecordingPrinter::printScreen(const Screen& screen) {
  if (failCode_ != 0) throw MachineError(failCode_, "printer");
  // Stores a copy, so later drawing does not alter the dump.
  dumps_.push_back(screen);
}

void RecordingPrinter::endListing() {
  if (failCode_ != 0) throw MachineError(failCode_, "printer");
  if (failListingCode_ != 0) throw MachineError(failListingCode_, "printer");
  // A running total, not the length of each listing: listings of 3 and 2 lines record 3 and 5.
  listingEnds_.push_back(lines_.size());
}

fs::path ScriptedMachine::makeRoot() {
  std::string pattern = (fs::temp_directory_path() / "keltra-test-XXXXXX").string();
  // mkdtemp replaces the X's in place, so pattern holds the real path afterwards.
  if (!::mkdtemp(pattern.data()))
    throw std::runtime_error("cannot make a temporary directory " + pattern + ": " +
                             std::strerror(errno) + " (TMPDIR chooses another place)");
  fs::create_directories(fs::path(pattern) / "C");
  return pattern;
}

// Members are built in the order the class declares them, not the order of this list: root_ must
// precede files_, and the recording devices must precede the console and wrappers that refer to
// them.
ScriptedMachine::ScriptedMachine()
    : root_(makeRoot()),
      console_(screen_, keyboard_, presenter_),
      presentingPrinter_(printer_, console_),
      presentingClock_(clock_, console_),
      files_({{'C', root_ / "C"}}, root_ / "C"),
      shell_(presentingPrinter_),
      machine_{console_, files_, presentingPrinter_, presentingClock_, shell_} {
  // The keyboard is built before the console, so it learns of it only here.
  keyboard_.setConsole(&console_);
  PresentBeforeFileOperations(files_, console_);
}

ScriptedMachine::~ScriptedMachine() {
  // The error_code overloads keep a failed cleanup from throwing out of the destructor.
  std::error_code ec;
  // A root that lost its owner permissions could not be emptied.
  fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(root_, ec);
}

ScriptedMachine& ScriptedMachine::keys(std::string_view characters) {
  for (std::size_t i = 0; i < characters.size();) {
    // A character beyond ASCII is its UTF-8 bytes, one key as a terminal would deliver it.
    std::size_t n = 1;
    // A lead byte (0xC0 and up) takes the continuation bytes after it: C3 A9 becomes one key of
    // two bytes. ASCII bytes and stray continuation bytes are keys of their own.
    while (static_cast<unsigned char>(characters[i]) >= 0xC0 && i + n < characters.size() &&
           (static_cast<unsigned char>(characters[i + n]) & 0xC0) == 0x80)
      ++n;
    keyboard_.push(std::string(characters.substr(i, n)));
    i += n;
  }
  return *this;
}

ScriptedMachine& ScriptedMachine::key(std::string keyText) {
  keyboard_.push(std::move(keyText));
  return *this;
}

ScriptedMachine& ScriptedMachine::line(std::string_view text) {
  keys(text);
  keyboard_.push(key::kEnter);
  return *this;
}

std::string ScriptedMachine::dump() const {
  std::ostringstream out;
  for (int r = 1; r <= kRows; ++r) out << (r < 10 ? " " : "") << r << "|" << row(r) << "|\n";
  return out.str();
}

fs::path ScriptedMachine::addDrive(char letter, const std::string& directory, bool create) {
  fs::path dir = root_ / directory;
  if (create) fs::create_directories(dir);
  files_.setDrive(letter, dir);
  return dir;
}

fs::path ScriptedMachine::driveDirectory(char letter) const {
  return files_.driveDirectory(letter);
}

std::string ScriptedMachine::readHostFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void ScriptedMachine::writeHostFile(const fs::path& path, std::string_view contents) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out << contents;
}

void ScriptedMachine::setDisplay(std::string_view letter) {
  std::set<DisplayMode> modes = modesForDisplay(letter);
  console_.setAvailableModes(modes);
}

}  // namespace platform
