#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/machine.h"
#include "platform/presenting_devices.h"

namespace platform {

/// Keys from a test's script. An empty script throws ScriptExhausted naming the screen in front.
class ScriptedKeyboard : public Keyboard {
 public:
  void push(std::string key) { keys_.push_back(std::move(key)); }
  std::size_t left() const { return keys_.size(); }
  void setConsole(const Console* console) { console_ = console; }
  std::string poll() override;
  std::string wait() override;

 private:
  std::deque<std::string> keys_;
  const Console* console_ = nullptr;
};

/// A screen as it was presented: its mode and its 25 rows of text.
struct PresentedFrame {
  DisplayMode mode = DisplayMode::kText;
  std::string text;  // the rows one after the other, 80 characters each

  std::string row(int r) const;
  bool contains(std::string_view part) const;
};

/// Counts presents and beeps, and records each frame it is given that differs from the one before
/// (presenting an unchanged screen again shows nothing new), so tests can tell what the user saw
/// and in which order. The most recent kKeptFrames are kept, so a long run does not grow.
class RecordingPresenter : public Presenter {
 public:
  static constexpr std::size_t kKeptFrames = 1000;

  void present(const Screen& screen) override;
  void beep() override { ++beeps_; }
  int beeps() const { return beeps_; }
  int presents() const { return presents_; }
  const std::deque<PresentedFrame>& frames() const { return frames_; }
  /// Index of the first frame from `from` on that shows `part`, or -1.
  int firstFrameWith(std::string_view part, int from = 0) const;

 private:
  int beeps_ = 0;
  int presents_ = 0;
  std::deque<PresentedFrame> frames_;
  std::uint64_t recordedGeneration_ = 0;
};

/// A clock the test controls: sleeping advances it, and it wraps at midnight.
class ScriptedClock : public Clock {
 public:
  double secondsSinceMidnight() override { return now_; }
  void sleep(double seconds) override;
  void set(double secondsSinceMidnight) { now_ = secondsSinceMidnight; }
  double slept() const { return slept_; }

 private:
  double now_ = 12 * 3600.0;
  double slept_ = 0;
};

/// Records printed lines and screen dumps; can be told to fail with a printer error code.
class RecordingPrinter : public Printer {
 public:
  void printLine(std::string_view line) override;
  void printScreen(const Screen& screen) override;
  void endListing() override;
  /// Every later print fails with `code` (0 to stop failing).
  void failWith(int code) { failCode_ = code; }
  /// Only the ends of listings fail with `code`, as a printer that takes whole listings does.
  void failListingsWith(int code) { failListingCode_ = code; }
  const std::vector<std::string>& lines() const { return lines_; }
  const std::vector<Screen>& dumps() const { return dumps_; }
  /// How many lines had been printed at each end of a listing.
  const std::vector<std::size_t>& listingEnds() const { return listingEnds_; }

 private:
  int failCode_ = 0;
  int failListingCode_ = 0;
  std::vector<std::string> lines_;
  std::vector<Screen> dumps_;
  std::vector<std::size_t> listingEnds_;
};

/// The machine the tests run the programs on: a key script in, the screen, printer and files out,
/// over a temporary directory standing for the drives (drive C is its subdirectory "C", which
/// is also the working directory).
class ScriptedMachine {
 public:
  ScriptedMachine();
  ~ScriptedMachine();
  ScriptedMachine(const ScriptedMachine&) = delete;
  ScriptedMachine& operator=(const ScriptedMachine&) = delete;

  Machine& machine() { return machine_; }
  Console& console() { return console_; }
  FileSystem& files() { return files_; }

  // The script.
  /// Each character is one key (a character beyond ASCII is one key of its UTF-8 text).
  ScriptedMachine& keys(std::string_view characters);
  /// One key text (for extended keys: platform::key::kUp and the like).
  ScriptedMachine& key(std::string keyText);
  /// The characters of a typed line, then Enter.
  ScriptedMachine& line(std::string_view text);
  std::size_t keysLeft() const { return keyboard_.left(); }

  // What the test reads.
  const Screen& screen() const { return screen_; }
  std::string row(int r) const { return screen_.rowText(r); }
  std::string text(int r, int column, int length) const { return screen_.text(r, column, length); }
  const Cell& cell(int r, int column) const { return screen_.cell(r, column); }
  /// All 25 rows, one per line, for failure messages.
  std::string dump() const;
  int beeps() const { return presenter_.beeps(); }
  const RecordingPresenter& presenter() const { return presenter_; }
  RecordingPrinter& printer() { return printer_; }
  ScriptedClock& clock() { return clock_; }
  Shell& shell() { return shell_; }

  /// The temporary root; drive directories lie below it.
  const std::filesystem::path& root() const { return root_; }
  /// Adds (or replaces) a drive letter over a directory below the root, created when `create`.
  std::filesystem::path addDrive(char letter, const std::string& directory, bool create = true);
  /// Host directory of a drive.
  std::filesystem::path driveDirectory(char letter) const;
  /// Contents of a host file ("" when it does not exist).
  static std::string readHostFile(const std::filesystem::path& path);
  static void writeHostFile(const std::filesystem::path& path, std::string_view contents);

  /// Which graphics modes the display has ("E", "M", "C" or "N").
  void setDisplay(std::string_view letter);

 private:
  static std::filesystem::path makeRoot();

  std::filesystem::path root_;
  Screen screen_;
  ScriptedKeyboard keyboard_;
  RecordingPresenter presenter_;
  ScriptedClock clock_;
  RecordingPrinter printer_;
  Console console_;
  PresentingPrinter presentingPrinter_;
  PresentingClock presentingClock_;
  FileSystem files_;
  Shell shell_;
  Machine machine_;
};

}  // namespace platform
