#include "kelsub/file_picker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/scripted/scripted_machine.h"

namespace kelsub {
namespace {

namespace fs = std::filesystem;

// names[1..] = the given texts; element 0 unused.
std::vector<std::string> List(std::vector<std::string> names) {
  names.insert(names.begin(), "");
  return names;
}

// N001.LYR, N002.LYR, ...: names that sort in their numeric order.
std::vector<std::string> Numbered(int count) {
  std::vector<std::string> names;
  for (int i = 1; i <= count; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "N%03d.LYR", i);
    names.push_back(name);
  }
  return List(names);
}

std::string Trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

TEST(CleanFileName, KeepsOnlyNameCharactersUpperCased) {
  EXPECT_EQ(CleanFileName(std::string("ab.fld\0  ", 9)), "AB.FLD");
  EXPECT_EQ(CleanFileName("n_o r-1/2:x.lyr"), "N_OR-1/2X.LYR");
  // Every character of a PC name stays, so that a listed name opens its file.
  EXPECT_EQ(CleanFileName("!#$%&'()@^_`{}~-.lyr"), "!#$%&'()@^_`{}~-.LYR");
  EXPECT_EQ(CleanFileName("a+b,c;d=e[f]g\"h*?<>|\x7f\xc3\xa9"), "ABCDEFGH");
  EXPECT_EQ(CleanFileName(""), "");
}

TEST(SortNames, Examples) {
  auto names = List({"B.DGT", "A.FLD", "ABC.FLD"});
  SortNames(names, 3);
  EXPECT_EQ(names, List({"A.FLD", "ABC.FLD", "B.DGT"}));
  // Digits are characters: NORT10 comes before NORT2.
  names = List({"NORT2.LYR", "NORT10.LYR", "NORT1.LYR"});
  SortNames(names, 3);
  EXPECT_EQ(names, List({"NORT1.LYR", "NORT10.LYR", "NORT2.LYR"}));
  names = List({"B", "A"});
  SortNames(names, 1);  // only names(1..n) take part
  EXPECT_EQ(names, List({"B", "A"}));
  SortNames(names, 0);
  EXPECT_EQ(names, List({"B", "A"}));
}

TEST(SortNames, SortsEveryArrangementOfUpToSevenNames) {
  for (int n = 0; n <= 7; ++n) {
    // Duplicates and prefixes included: "A", "AB", "A" ...
    const std::vector<std::string> pool = {"A", "AB", "B", "A", "C1", "C", "AB"};
    std::vector<int> order(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) order[static_cast<std::size_t>(i)] = i;
    do {
      std::vector<std::string> names(1);
      for (int i : order) names.push_back(pool[static_cast<std::size_t>(i)]);
      std::vector<std::string> expected = names;
      std::sort(expected.begin() + 1, expected.end());
      SortNames(names, static_cast<std::int16_t>(n));
      ASSERT_EQ(names, expected) << "n = " << n;
    } while (std::next_permutation(order.begin(), order.end()));
  }
}

TEST(SortNames, SortsALongReversedList) {
  auto names = Numbered(199);
  std::reverse(names.begin() + 1, names.end());
  SortNames(names, 199);
  EXPECT_EQ(names, Numbered(199));
}

TEST(ListFiles, AllFilesCleanedSortedAndCutAtTheCapacity) {
  platform::ScriptedMachine m;
  fs::path dir = m.driveDirectory('C') / "north";
  fs::create_directories(dir / "sub.lyr");
  for (const char* name : {"nort3.lyr", "nort1.lyr", "NORT2.LYR", "nort3.fld", "toolongname.lyr",
                           ".hid.lyr", "odd_1.lyr", "(a)~b.lyr"})
    m.writeHostFile(dir / name, "x");
  std::array<std::string, 11> names;
  std::int16_t count = ListFiles(m.files(), names, 10, "C:\\NORTH\\*.LYR", kAllEntries);
  std::vector<std::string> found(names.begin() + 1, names.begin() + 1 + count);
  // Sorted; no directory among the files; hidden files and names that are not 8.3 never appear.
  EXPECT_EQ(found, (std::vector<std::string>{"(A)~B.LYR", "NORT1.LYR", "NORT2.LYR", "NORT3.LYR",
                                             "ODD_1.LYR"}));

  bool cut = false;
  std::array<std::string, 11> few;
  few[3] = "untouched";
  EXPECT_EQ(ListFiles(m.files(), few, 2, "C:\\NORTH\\*.LYR", kAllEntries, &cut), 2);
  EXPECT_TRUE(cut);
  EXPECT_EQ(few[1], "(A)~B.LYR");  // the first names of the sorted whole
  EXPECT_EQ(few[2], "NORT1.LYR");
  EXPECT_EQ(few[3], "untouched");
  // A capacity beyond the array is held to the array.
  std::array<std::string, 3> small;
  EXPECT_EQ(ListFiles(m.files(), small, 50, "C:\\NORTH\\*.LYR", kAllEntries, &cut), 2);
  EXPECT_TRUE(cut);
  EXPECT_EQ(ListFiles(m.files(), names, 5, "C:\\NORTH\\*.LYR", kAllEntries, &cut), 5);
  EXPECT_FALSE(cut);

  EXPECT_EQ(ListFiles(m.files(), names, 10, "C:\\NORTH\\*.DGT", kAllEntries), 0);
  EXPECT_EQ(ListFiles(m.files(), names, 10, "C:\\NOWHERE\\*.LYR", kAllEntries), 0);
}

// Whatever order the host returns the names in, a cut list holds the first names in order: the
// programs' file list of 299 and directory list of 89.
TEST(ListFiles, ACutListKeepsTheFirstNamesOfTheWhole) {
  struct Case {
    int made;
    int capacity;
    int mode;
  } cases[] = {{400, 299, kAllEntries}, {120, 89, kDirectoriesOnly}};
  for (const Case& c : cases) {
    platform::ScriptedMachine m;
    fs::path dir = m.driveDirectory('C') / "many";
    std::vector<std::string> all;
    for (int i = 1; i <= c.made; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "F%03d.FLD", i);
      all.push_back(name);
      // Made out of order (7919 is prime to both counts), so no host order is the sorted one.
      std::snprintf(name, sizeof name, "F%03d.FLD", (i * 7919) % c.made + 1);
      if (c.mode == kAllEntries)
        m.writeHostFile(dir / name, "x");
      else
        fs::create_directories(dir / name);
    }
    std::vector<std::string> names(static_cast<std::size_t>(c.capacity) + 1);
    bool cut = false;
    ASSERT_EQ(ListFiles(m.files(), names, static_cast<std::int16_t>(c.capacity), "C:\\MANY\\*.*",
                        c.mode, &cut),
              c.capacity);
    EXPECT_TRUE(cut);
    EXPECT_EQ(std::vector<std::string>(names.begin() + 1, names.end()),
              std::vector<std::string>(all.begin(), all.begin() + c.capacity))
        << c.capacity;
  }
}

TEST(ListFiles, DirectoriesOnlyModeKeepsPlainDirectories) {
  platform::ScriptedMachine m;
  fs::path root = m.addDrive('A', "A");
  fs::create_directories(root / "north");
  fs::create_directories(root / "south");
  fs::create_directories(root / "locked");
  m.writeHostFile(root / "readme.txt", "x");
  fs::permissions(root / "locked",
                  fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  // Whatever carries more than the directory bit (read-only where the host says so) is left out.
  std::vector<std::string> expected;
  for (const platform::DirectoryEntry& e : m.files().list("A:\\*.*"))
    if (e.attributes == platform::attr::kDirectory) expected.push_back(CleanFileName(e.name));
  std::sort(expected.begin(), expected.end());
  ASSERT_GE(expected.size(), 2u);

  std::array<std::string, 91> names;
  std::int16_t count = ListFiles(m.files(), names, 89, "A:\\*.*", kDirectoriesOnly);
  std::vector<std::string> found(names.begin() + 1, names.begin() + 1 + count);
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, expected);
  EXPECT_EQ(std::count(found.begin(), found.end(), "README.TXT"), 0);
  fs::permissions(root / "locked", fs::perms::owner_all, fs::perm_options::add);
}

// --- the menu ---------------------------------------------------------------------------------

struct Picker {
  platform::ScriptedMachine m;
  PickerState state;

  std::string Select(const std::vector<std::string>& names, std::int16_t& position) {
    return SelectFromList(m.console(), state, names, static_cast<std::int16_t>(names.size() - 1),
                          position);
  }
  // The highlighted name's first cell.
  bool Highlighted(int row, int column) const {
    return m.cell(row, column).fg == platform::kBlack && m.cell(row, column).bg == platform::kWhite;
  }
};

TEST(SelectFromList, NoNamesSaysSoAndReturnsEmpty) {
  Picker p;
  std::int16_t position = 1;
  EXPECT_EQ(SelectFromList(p.m.console(), p.state, List({}), 0, position), "");
  EXPECT_EQ(p.m.row(1).substr(0, 15), " no files exist");
  EXPECT_EQ(p.m.console().row(), 2);
}

TEST(SelectFromList, TwelveNamesStandInFourColumnsOfThree) {
  Picker p;
  auto names = Numbered(12);
  std::int16_t position = 1;
  p.m.keys("\r");
  EXPECT_EQ(p.Select(names, position), "N001.LYR");
  EXPECT_EQ(position, 1);
  EXPECT_EQ(p.m.text(1, 20, 40), " SELECT A FILE OR SELECT EXIT TO RETURN ");
  EXPECT_TRUE(p.Highlighted(1, 20));
  for (int k = 1; k <= 12; ++k) {
    int column = 13 * ((k - 1) / 3) + 1, row = 3 + (k - 1) % 3;
    EXPECT_EQ(p.m.text(row, column, 8), names[static_cast<std::size_t>(k)]) << k;
  }
  EXPECT_TRUE(p.Highlighted(3, 1));
  EXPECT_FALSE(p.Highlighted(4, 1));
  EXPECT_EQ(p.m.cell(4, 1).bg, platform::kBlue);
  EXPECT_EQ(Trimmed(p.m.row(6)), "");
}

TEST(SelectFromList, FullPageIsSixColumnsOfTwentyOne) {
  Picker p;
  auto names = Numbered(126);
  std::int16_t position = 126;
  p.m.keys("\r");
  EXPECT_EQ(p.Select(names, position), "N126.LYR");
  EXPECT_EQ(p.m.text(3, 1, 8), "N001.LYR");
  EXPECT_EQ(p.m.text(23, 1, 8), "N021.LYR");
  EXPECT_EQ(p.m.text(3, 66, 8), "N106.LYR");
  EXPECT_EQ(p.m.text(23, 66, 8), "N126.LYR");
  EXPECT_TRUE(p.Highlighted(23, 66));
  EXPECT_EQ(Trimmed(p.m.row(24)), "");
}

TEST(SelectFromList, MoveKeys) {
  using platform::key::kDown, platform::key::kUp, platform::key::kLeft, platform::key::kRight,
      platform::key::kHome, platform::key::kEnd, platform::key::kF1;
  struct Case {
    std::int16_t start;
    std::vector<std::string> keys;
    std::int16_t chosen;
    int beeps = 0;
  };
  // 12 names in columns of 3.
  const Case cases[] = {
      {12, {kDown}, 1},  // Down on the last wraps to the first
      {1, {kUp}, 12},    // Up on the first wraps to the last
      {5, {kDown, kDown}, 7},
      {2, {kLeft}, 1},  // Left in the first column stops at the first
      {8, {kLeft, kLeft}, 2},
      {11, {kRight}, 12},  // Right in the last column stops at the last
      {4, {kRight, kRight}, 10},
      {7, {kHome}, 1},
      {7, {kEnd}, 12},
      // Keys the list does not take beep and move nothing: letters, digits, F-keys, Esc.
      {7, {"x", "7", kF1, "\x1b", " ", platform::key::kIns}, 7, 6},
  };
  for (const Case& c : cases) {
    Picker p;
    for (const std::string& k : c.keys) p.m.key(k);
    p.m.keys("\r");
    std::int16_t position = c.start;
    EXPECT_EQ(p.Select(Numbered(12), position), Numbered(12)[static_cast<std::size_t>(c.chosen)]);
    EXPECT_EQ(position, c.chosen) << "from " << c.start;
    EXPECT_EQ(p.m.beeps(), c.beeps) << "from " << c.start;
    // Only the chosen name stays highlighted.
    int highlighted = 0;
    for (int r = 3; r <= 5; ++r)
      for (int col : {1, 14, 27, 40}) highlighted += p.Highlighted(r, col);
    EXPECT_EQ(highlighted, 1);
  }
}

TEST(SelectFromList, PagesOf126) {
  Picker p;
  auto names = Numbered(130);
  using platform::key::kPgDn, platform::key::kPgUp;
  // PgUp on the first page changes nothing; PgDn shows the last 4 names on row 3.
  p.m.key(kPgUp).key(kPgDn).key(kPgDn).keys("\r");
  std::int16_t position = 5;
  EXPECT_EQ(p.Select(names, position), "N127.LYR");
  EXPECT_EQ(position, 127);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(p.m.text(3, 13 * k + 1, 8), names[127u + k]);
  EXPECT_TRUE(p.Highlighted(3, 1));
  EXPECT_EQ(Trimmed(p.m.row(4)), "");
  EXPECT_EQ(p.state.pageFirst, 127);

  // And back: PgUp shows the first page with its first name highlighted.
  p.m.key(kPgDn).key(kPgUp).key(platform::key::kDown).keys("\r");
  position = 1;
  EXPECT_EQ(p.Select(names, position), "N002.LYR");
  EXPECT_EQ(p.state.pageFirst, 1);
}

TEST(SelectFromList, ThePositionChosenOnALaterPageOpensThatPageAgain) {
  Picker p;
  auto names = Numbered(300);
  p.m.key(platform::key::kPgDn).key(platform::key::kDown).key(platform::key::kDown).keys("\r");
  std::int16_t position = 1;
  EXPECT_EQ(p.Select(names, position), "N129.LYR");
  EXPECT_EQ(position, 129);
  p.m.keys("\r");
  EXPECT_EQ(p.Select(names, position), "N129.LYR");
  EXPECT_TRUE(p.Highlighted(5, 1));
  EXPECT_EQ(p.m.text(3, 1, 8), "N127.LYR");

  // A position on another page than the one shown last opens the page that holds it.
  p.m.keys("\r");
  position = 260;
  EXPECT_EQ(p.Select(names, position), "N260.LYR");
  EXPECT_EQ(p.state.pageFirst, 253);
  EXPECT_EQ(p.m.text(3, 1, 8), "N253.LYR");
  // And a position beyond the list is held to its last name.
  p.m.keys("\r");
  position = 999;
  EXPECT_EQ(p.Select(names, position), "N300.LYR");
}

}  // namespace
}  // namespace kelsub
