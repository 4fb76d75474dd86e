#include "kelsub/file_picker.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "kelsub/console_routines.h"
#include "keltra/detail/ascii.h"
#include "platform/console.h"
#include "platform/file_system.h"

namespace kelsub {

using keltra::AsciiUpper;

namespace {

constexpr char kTitle[] = " SELECT A FILE OR SELECT EXIT TO RETURN ";
constexpr int kTop = 2;  // the first name of every column stands on row kTop + 1

// The page the picker shows: names[first..last], n of them, in columns of `rows`.
struct Page {
  int first = 1;
  int last = 0;
  int n = 0;
  int rows = 1;
};

Page PageFrom(int first, int count) {
  Page page;
  page.first = first;
  page.last = std::min(first + kPageNames - 1, count);
  page.n = page.last - first + 1;
  page.rows = std::min(page.n / 6 + 1, kMaxRows);
  return page;
}

void ShowPage(platform::Console& console, std::span<const std::string> names, const Page& page,
              int cur) {
  console.setColours(platform::kWhite, platform::kBlue);
  console.clear();
  PrintCentred(console, 1, kTitle);
  for (int k = page.first; k <= page.last; ++k) {
    PlaceListItem(console, k - page.first + 1, kTop, page.rows);
    console.print(names[static_cast<std::size_t>(k)]);
  }
  PlaceListItem(console, cur, kTop, page.rows);
  PrintHighlighted(console, names[static_cast<std::size_t>(cur + page.first - 1)]);
}

// The highlight after a move key (scan code), kept on the page of n names.
int Moved(int scanCode, int cur, int n, int rows) {
  switch (scanCode) {
    case 72: return cur == 1 ? n : cur - 1;   // Up
    case 80: return cur == n ? 1 : cur + 1;   // Down
    case 75: return std::max(cur - rows, 1);  // Left
    case 77: return std::min(cur + rows, n);  // Right
    case 71: return 1;                        // Home
    case 79: return n;                        // End
    default: return cur;
  }
}

bool IsMove(int scanCode) {
  return scanCode == 72 || scanCode == 80 || scanCode == 75 || scanCode == 77 || scanCode == 71 ||
         scanCode == 79;
}

}  // namespace

std::int16_t ListFiles(platform::FileSystem& files, std::span<std::string> names,
                       std::int16_t capacity, std::string_view pattern, int mode, bool* cutOff) {
  // Element 0 is never used, so a list of size s holds s - 1 names.
  int room = std::clamp<int>(capacity, 0, names.empty() ? 0 : static_cast<int>(names.size()) - 1);
  std::vector<std::string> found;
  for (const platform::DirectoryEntry& entry : files.list(pattern)) {
    bool directory = (entry.attributes & platform::attr::kDirectory) != 0;
    if (mode == kAllEntries ? directory : entry.attributes != platform::attr::kDirectory) continue;
    found.push_back(CleanFileName(entry.name));
  }
  // The whole listing is sorted before it is cut, so that the names kept are the first ones.
  std::sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end()), found.end());
  if (cutOff) *cutOff = static_cast<int>(found.size()) > room;
  const int count = std::min<int>(room, static_cast<int>(found.size()));
  for (int i = 0; i < count; ++i)
    names[static_cast<std::size_t>(i + 1)] = std::move(found[static_cast<std::size_t>(i)]);
  return static_cast<std::int16_t>(count);
}

std::string CleanFileName(std::string_view text) {
  std::string out;
  for (char ch : text) {
    ch = AsciiUpper(ch);
    if ((ch >= 45 && ch <= 57) || (ch >= 65 && ch <= 90) ||
        std::string_view("!#$%&'()@^_`{}~").find(ch) != std::string_view::npos)
      out += ch;
  }
  return out;
}

void SortNames(std::span<std::string> names, std::int16_t n) {
  int size = std::min<int>(n, names.empty() ? 0 : static_cast<int>(names.size()) - 1);
  auto at = [&](int i) -> std::string& { return names[static_cast<std::size_t>(i)]; };
  // Each pass leaves the smallest remaining name at lo - 1 and the largest at hi + 1.
  for (int lo = 2, hi = size - 1; hi >= size / 2 && hi >= 0; ++lo, --hi) {
    if (at(lo - 1) > at(hi + 1)) std::swap(at(lo - 1), at(hi + 1));
    for (int j = lo; j <= hi; ++j) {
      if (at(j) > at(hi + 1)) {
        std::swap(at(j), at(hi + 1));
      } else if (at(j) < at(lo - 1)) {
        std::swap(at(j), at(lo - 1));
      }
    }
  }
}

void PlaceListItem(platform::Console& console, int k, int top, int rows) {
  int column = (k - 1) / rows;
  console.locate(top + k - rows * column, 13 * column + 1);
}

std::string SelectFromList(platform::Console& console, PickerState& state,
                           std::span<const std::string> names, std::int16_t count,
                           std::int16_t& position,
                           const std::function<std::string(const std::string& name)>& describe,
                           std::int16_t escapeTo) {
  int total = std::min<int>(count, names.empty() ? 0 : static_cast<int>(names.size()) - 1);
  if (total <= 0) {
    console.printLine(" no files exist");
    return {};
  }
  int wanted = std::clamp<int>(position, 1, total);
  Page page;
  if (wanted > kPageNames) {
    // Pages start at 1, 127, 253...; a position that is not on the page shown last (another list,
    // or another page of this one) opens the page that holds it.
    int first = state.pageFirst;
    if (first < 1 || (first - 1) % kPageNames != 0 || wanted < first ||
        wanted > first + kPageNames - 1)
      first = (wanted - 1) / kPageNames * kPageNames + 1;
    page = PageFrom(first, total);
  } else {
    page = PageFrom(1, total);
  }
  state.pageFirst = static_cast<std::int16_t>(page.first);
  int cur = wanted - page.first + 1;
  ShowPage(console, names, page, cur);
  // What the highlighted name stands for, on the row below the list.
  auto tell = [&] {
    if (!describe) return;
    std::string text = describe(names[static_cast<std::size_t>(cur + page.first - 1)]);
    text.resize(platform::kColumns - 1, ' ');
    PrintAt(console, 24, 1, text);
  };
  tell();

  for (;;) {
    std::string key = console.waitKey();
    if (key.empty()) continue;
    int code = static_cast<unsigned char>(key.back());
    if (key.size() == 2 && IsMove(code)) {
      PlaceListItem(console, cur, kTop, page.rows);
      console.print(names[static_cast<std::size_t>(cur + page.first - 1)]);
      cur = Moved(code, cur, page.n, page.rows);
      PlaceListItem(console, cur, kTop, page.rows);
      PrintHighlighted(console, names[static_cast<std::size_t>(cur + page.first - 1)]);
      tell();
    } else if (key.size() == 2 && (code == 73 || code == 81)) {
      int first = page.first;
      if (code == 73 && page.first > 1) first = std::max(page.first - kPageNames, 1);
      if (code == 81 && page.last < total) first = page.first + kPageNames;
      if (first == page.first) continue;
      page = PageFrom(first, total);
      state.pageFirst = static_cast<std::int16_t>(page.first);
      cur = 1;
      ShowPage(console, names, page, cur);
      tell();
    } else if (code == 13) {
      position = static_cast<std::int16_t>(cur + page.first - 1);
      return names[static_cast<std::size_t>(position)];
    } else if (key == platform::key::kEsc && escapeTo >= 1 && escapeTo <= total) {
      position = escapeTo;
      return names[static_cast<std::size_t>(position)];
    } else {
      console.beep();  // a key the list does not take
    }
  }
}

}  // namespace kelsub
