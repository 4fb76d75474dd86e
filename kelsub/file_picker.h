#pragma once

// DRCT: the file picker shared by both programs. Names are read from a directory, sorted, and
// chosen from a paged full-screen menu. Name lists are the callers' arrays: texts at positions
// 1..count, element 0 unused.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace platform {
class Console;
class FileSystem;
}  // namespace platform

namespace kelsub {

/// What the picker keeps from one call of SelectFromList to the next. Each program object holds
/// one, shared by every use of the picker in that program.
struct PickerState {
  std::int16_t pageFirst = 1;  // index of the first name of the page shown last
};

/// Names on one page of the picker, and its geometry: up to 6 columns of up to 21 rows, column c
/// (0..5) at screen column 13c + 1, rows 3 to 23.
constexpr int kPageNames = 126;
constexpr int kMaxRows = 21;

/// ListFiles mode that keeps every file found (directories belong in directory lists); any other
/// mode keeps only plain directories (attribute exactly 16: a read-only or archived directory is
/// left out).
constexpr int kAllEntries = 1;
constexpr int kDirectoriesOnly = 0;

/// Reads the names matching `pattern` (for example `A:\NORTHVAL\*.FLD`) into names[1..count],
/// each cleaned by CleanFileName, in ascending order. At most `capacity` names are stored (and
/// never more than names.size() - 1); a longer listing keeps the first names of the sorted whole
/// and sets `cutOff`, when given. A directory that does not exist lists nothing.
std::int16_t ListFiles(platform::FileSystem& files, std::span<std::string> names,
                       std::int16_t capacity, std::string_view pattern, int mode,
                       bool* cutOff = nullptr);

/// The text upper-cased, keeping in order only "-", ".", "/", the digits, A to Z and the other
/// punctuation of PC names (! # $ % & ' ( ) @ ^ _ ` { } ~).
std::string CleanFileName(std::string_view text);

/// Sorts names[1..n] in place into ascending order of character codes (a text that is the start
/// of another comes first), by the two-ended selection sort the picker has always used.
void SortNames(std::span<std::string> names, std::int16_t n);

/// Places the cursor for the k-th name (1..n) of a page whose columns hold `rows` names: column
/// floor((k - 1) / rows), screen row top + k - rows x column.
void PlaceListItem(platform::Console& console, int k, int top, int rows);

/// The full-screen menu over names[1..count] (the caller's closing entries included). `position`
/// is on entry the index to highlight first and on return the index chosen; a position beyond the
/// first page opens the page that holds it. Returns the chosen name. With count 0 it prints
/// " no files exist" and returns "" at once. Arrows move the highlight within the page, Home and
/// End go to its ends, PgUp and PgDn change page, Enter chooses; every other key beeps.
/// `describe`, when given, tells what the highlighted name stands for (a file's title); its text
/// is shown on row 24 whenever the highlight moves. `escapeTo`, when given, is the index that Esc
/// chooses (the list's way out); without it Esc beeps like any other key.
std::string SelectFromList(platform::Console& console, PickerState& state,
                           std::span<const std::string> names, std::int16_t count,
                           std::int16_t& position,
                           const std::function<std::string(const std::string& name)>& describe = {},
                           std::int16_t escapeTo = 0);

}  // namespace kelsub
