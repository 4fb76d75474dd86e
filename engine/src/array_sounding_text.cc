/*
 * Turns the text of a sounding file into an ArraySounding, from either a delimited table with
 * named columns or the unified data format with its counts of electrodes and data. Both readers
 * split the text into numbered lines, find the columns, place A, B, M and N of each reading on one
 * line, and pass them with the measured value to ApparentOrFault, which refuses collapsed geometry
 * and turns a resistance into an apparent resistivity. Input that breaks a rule ends the read with
 * an EngineError naming the file and, where known, the line and column, so no partial sounding is
 * returned. The lines are views into the caller's text, which must outlive the read. Two last
 * functions help a caller recognise a table and pick a reader by file extension.
 */
#include "keltra/array_sounding_text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "keltra/engine_error.h"

namespace keltra {

namespace {

// ---- Text ---------------------------------------------------------------------------------------

std::string Lower(std::string_view text) {
  // Folds A to Z alone, whatever the locale, so the bytes of UTF-8 characters pass through
  // unchanged; ElectricUnit relies on this for its micro signs.
  std::string lower(text);
  for (char& ch : lower)
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  return lower;
}

// The line feed is missing here because Lines has already removed it. A tab counts as blank, so
// trimming a cell or a line also drops tabs at its ends.
bool Blank(char ch) { return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\v' || ch == '\f'; }

// Returns a view into the same buffer, not a copy. ReadMetadata depends on that when it subtracts
// data pointers to find the column of a value.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && Blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && Blank(text.back())) text.remove_suffix(1);
  return text;
}

// A value of the file as a message quotes it: control bytes as "?", a long one cut short.
std::string Quoted(std::string_view value) {
  // The limit counts bytes, so a 50-byte value shows its first 40 followed by "...". It keeps a
  // message readable when a whole line lands in one cell.
  constexpr std::size_t kLongest = 40;
  std::string shown;
  // The cast to unsigned char matters where char is signed: without it the bytes of UTF-8 text
  // from 128 up would be negative, fall below 32 and be shown as "?".
  for (char ch : value.substr(0, kLongest))
    shown += static_cast<unsigned char>(ch) < 32 || ch == 127 ? '?' : ch;
  if (value.size() > kLongest) shown += "...";
  return "\"" + shown + "\"";
}

// Six significant digits, enough for a message; readings are not passed through this form.
std::string Figure(double x) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", x);
  return text;
}

// The lines of a text, numbered from 1, without their line ends (LF, CR LF or CR) and without a
// UTF-8 byte-order mark at the start.
std::vector<std::string_view> Lines(std::string_view text) {
  // Left in place, the mark would become part of the first column name or of the first "#" line,
  // and neither would be recognised.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Blank lines are kept as empty views, so the index of a line plus 1 is its number in the
    // file. The callers compute the line numbers of their messages that way and must not filter
    // this list first.
    if (text[i] != '\n' && text[i] != '\r') continue;
    lines.push_back(text.substr(start, i - start));
    // Steps over the LF of a CR LF pair, which would otherwise count as a second, empty line and
    // shift the numbers of all lines after it.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  // A last line without a line end still counts, while a line end at the very end of the text adds
  // no empty line.
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

// A number in the C locale's form, blanks around it allowed, a leading "+" too; with
// `decimalComma` one comma may stand for the point. None when the cell is anything else or is not
// finite.
std::optional<double> Number(std::string_view cell, bool decimalComma) {
  cell = Trim(cell);
  std::string text(cell);
  // The comma is replaced only when it is the sole one and there is no point. "1,5" becomes 1.5,
  // whereas "1,234.5" and "1,234,567" keep their commas, stop the parse early and are refused
  // rather than misread.
  if (decimalComma && text.find('.') == std::string::npos &&
      std::count(text.begin(), text.end(), ',') == 1)
    text[text.find(',')] = '.';
  std::string_view digits = text;
  // std::from_chars takes no leading "+", so it is removed here. The test below then refuses what
  // the removal could let through: "+" alone, "++5" and "+-5".
  if (digits.starts_with('+')) digits.remove_prefix(1);
  if (digits.empty() || digits.front() == '+' || (text.starts_with('+') && digits.front() == '-'))
    return std::nullopt;
  double value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // The whole cell must be consumed, so "12m" is refused and not read as 12. The isfinite test is
  // needed because from_chars accepts "inf" and "nan"; a number too large for a double comes back
  // as an error.
  if (error != std::errc() || end != digits.data() + digits.size() || !std::isfinite(value))
    return std::nullopt;
  return value;
}

// Where a fault is: the file and its line, and the column where there is one.
struct Place {
  // A view of the caller's file name. A Place is built for a message and must not outlive that
  // name.
  std::string_view file;
  int line = 0;
  // In a table this counts cells, while for a "#" metadata line it counts characters.
  int column = 0;  // from 1; 0: the whole line
  std::string columnName;

  std::string Text() const {
    std::string text = std::string(file) + ", line " + std::to_string(line);
    if (column > 0) text += ", column " + std::to_string(column);
    if (!columnName.empty()) text += " (" + columnName + ")";
    return text;
  }
};

// Being [[noreturn]], it lets the callers use an optional right after their check without an else
// branch.
[[noreturn]] void Fault(const Place& place, const std::string& what) {
  throw EngineError(EngineFailure::kInvalidInput, place.Text() + ": " + what);
}

// For faults that belong to no single line, such as an empty file or one that ends too soon.
[[noreturn]] void FileFault(std::string_view file, const std::string& what) {
  throw EngineError(EngineFailure::kInvalidInput, std::string(file) + ": " + what);
}

double NumberOrFault(std::string_view cell, bool decimalComma, const Place& place) {
  // An empty cell gets a message of its own, since quoting it as "not a number" would show only a
  // pair of quotes.
  if (Trim(cell).empty()) Fault(place, "the cell is empty");
  const std::optional<double> value = Number(cell, decimalComma);
  if (!value) Fault(place, Quoted(Trim(cell)) + " is not a number");
  return *value;
}

double PositiveOrFault(std::string_view cell, bool decimalComma, const Place& place,
                       std::string_view what) {
  const double value = NumberOrFault(cell, decimalComma, place);
  // NumberOrFault has already refused NaN and infinity, so this one comparison leaves a finite
  // value above 0.
  if (value <= 0)
    Fault(place, std::string(what) + " " + Quoted(Trim(cell)) +
                     (value < 0 ? " is negative" : " is 0") + ": it must be above 0");
  return value;
}

std::optional<keltra::LengthUnit> LengthUnitOfWord(std::string_view word) {
  // None for an unknown word, and the callers decide what to say about it, since the word may come
  // from a "# unit:" line or from a column header.
  const std::string lower = Lower(Trim(word));
  if (lower == "feet" || lower == "ft") return keltra::LengthUnit::kFeet;
  if (lower == "meters" || lower == "metres" || lower == "m") return keltra::LengthUnit::kMetres;
  return std::nullopt;
}

// The error of a reading as a fraction, from `value` in per cent (or as a fraction).
double ErrorOrFault(double value, bool perCent, std::string_view cell, const Place& place) {
  // The result lies strictly between 0 and 1: 3 in per cent gives 0.03, and 100 gives 1, which is
  // refused. `cell` serves the messages only.
  const double fraction = perCent ? value / 100 : value;
  if (fraction == 0)
    Fault(place, "an error of 0 " + Quoted(Trim(cell)) + " makes the reading exact");
  if (fraction < 0) Fault(place, "the error " + Quoted(Trim(cell)) + " is negative");
  if (fraction >= 1)
    Fault(place, "the error " + Quoted(Trim(cell)) + " is 100 % or over" +
                     (perCent ? "" : " (in this format an error is a fraction: 0.03 for 3 %)"));
  return fraction;
}

// The apparent resistivity of a reading from its resistance V / I (or its given value).
double ApparentOrFault(const Electrodes& e, std::optional<double> apparent,
                       std::optional<double> resistance, const Place& place,
                       const std::string& resistanceText) {
  // Checked even when the apparent resistivity is given, so no reading with unusable electrodes is
  // kept. An empty answer also means that the geometric factor exists, which makes the
  // dereferences below valid.
  const std::string collapsed = CollapsedGeometry(e);
  if (!collapsed.empty()) Fault(place, "collapsed geometry: " + collapsed);
  // From here on `resistance` must hold a value; the callers fill exactly one of the two.
  if (apparent) return *apparent;
  // With a Wenner spacing of 10 the electrodes are A 0, B 30, M 10, N 20, the sum of the terms is
  // 1/10 - 1/20 - 1/20 + 1/10 = 0.1 and K = 2 pi / 0.1 = 62.8, so 0.5 ohm gives 31.4. K carries a
  // sign: a negative resistance is accepted where the order of the electrodes makes K negative
  // too.
  const double rho = *GeometricFactorIfAny(e) * *resistance;
  // Written as a negation so that a NaN would be refused as well.
  if (!(rho > 0))
    Fault(place, "the resistance " + resistanceText +
                     (*resistance == 0 ? " is 0"
                                       : " gives a negative apparent resistivity with these "
                                         "electrodes (K = " +
                                             Figure(*GeometricFactorIfAny(e)) + ")"));
  return rho;
}

// ---- The table ----------------------------------------------------------------------------------

enum class Column { kA, kN, kAb2, kMn2, kXa, kXb, kXm, kXn, kRhoa, kR, kV, kI, kErr };

// One row of the table of known columns. The aliases are in lower case because header cells are
// folded before the comparison.
struct ColumnName {
  Column column;
  std::string_view name;  // as the messages name it
  std::array<std::string_view, 3> aliases;
};

// The rows must stand in the order of the Column enumerators: NameOf indexes this table by the
// enumerator's value, and Layout sizes its arrays from it. A new column needs its enumerator and
// its row at the same place in both.
constexpr std::array<ColumnName, 13> kColumnNames = {{
    {Column::kA, "a", {"a"}},
    {Column::kN, "n", {"n"}},
    {Column::kAb2, "ab/2", {"ab/2", "ab2", "ab_2"}},
    {Column::kMn2, "mn/2", {"mn/2", "mn2", "mn_2"}},
    {Column::kXa, "xa", {"xa", "x_a"}},
    {Column::kXb, "xb", {"xb", "x_b"}},
    {Column::kXm, "xm", {"xm", "x_m"}},
    {Column::kXn, "xn", {"xn", "x_n"}},
    {Column::kRhoa, "rhoa", {"rhoa", "rho_a", "app_res"}},
    {Column::kR, "r", {"r", "resistance"}},
    {Column::kV, "v", {"v", "voltage"}},
    {Column::kI, "i", {"i", "current"}},
    {Column::kErr, "err", {"err", "error"}},
}};

std::optional<Column> ColumnOf(std::string_view name) {
  for (const ColumnName& known : kColumnNames)
    for (std::string_view alias : known.aliases)
      if (!alias.empty() && name == alias) return known.column;
  return std::nullopt;
}

std::string NameOf(Column column) {
  return std::string(kColumnNames[static_cast<std::size_t>(column)].name);
}

struct HeaderCell {
  Column column;
  std::string unit;  // lower case, empty when none is named
};

// A header cell: its name in any letter case with its unit in brackets or after an underscore.
std::optional<HeaderCell> ParseHeaderCell(std::string_view cell) {
  // Folding the whole cell also folds the unit, so "V (mV)" gives the unit "mv"; code that
  // compares units must use lower case.
  std::string text = Lower(Trim(cell));
  std::string unit;
  const std::size_t open = text.find_first_of("([");
  if (open != std::string::npos) {
    // Either closing bracket ends the unit, and without one the unit runs to the end of the cell:
    // "a (m" still gives "m".
    const std::size_t close = text.find_first_of(")]", open);
    unit = std::string(Trim(std::string_view(text).substr(
        open + 1, (close == std::string::npos ? text.size() : close) - open - 1)));
    text = std::string(Trim(std::string_view(text).substr(0, open)));
  }
  // The full name is tried before any split at an underscore, so "rho_a", "x_a" and "ab_2" stay
  // names and are not cut into a name and a unit.
  if (const std::optional<Column> column = ColumnOf(text)) return HeaderCell{*column, unit};
  // The last underscore separates the unit: "v_mV" gives column v with unit "mv", and "rho_a_ohmm"
  // gives "rho_a" with "ohmm". A unit already found in brackets rules this split out.
  const std::size_t underscore = text.rfind('_');
  if (underscore != std::string::npos && unit.empty())
    if (const std::optional<Column> column = ColumnOf(text.substr(0, underscore)))
      return HeaderCell{*column, text.substr(underscore + 1)};
  return std::nullopt;
}

std::string KnownColumns() {
  std::string names;
  for (const ColumnName& known : kColumnNames)
    names += (names.empty() ? "" : ", ") + std::string(known.name);
  return names;
}

// The cells of a line between `delimiter`s (' ': runs of blanks), a cell in double quotes taken
// whole with "" for a quote.
std::vector<std::string> Cells(std::string_view line, char delimiter) {
  std::vector<std::string> cells;
  // Between blanks, runs count as one separator and quotes have no special meaning, so no cell
  // comes out empty and a blank line gives no cells.
  if (delimiter == ' ') {
    std::size_t i = 0;
    while (true) {
      while (i < line.size() && Blank(line[i])) ++i;
      if (i >= line.size()) break;
      const std::size_t start = i;
      while (i < line.size() && !Blank(line[i])) ++i;
      cells.emplace_back(line.substr(start, i - start));
    }
    return cells;
  }
  std::string cell;
  // `quoted` is true inside the quotes; `wasQuoted` stays true until the next delimiter, so that a
  // further quote in the same cell is an ordinary character and does not open a second quoted
  // part.
  bool quoted = false, wasQuoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char ch = line[i];
    if (quoted) {
      // Must be tested before the closing quote, since a doubled quote begins with the same
      // character: "5"" rod" in quotes gives 5" rod.
      if (ch == '"' && i + 1 < line.size() && line[i + 1] == '"') {
        cell += '"';
        ++i;
      } else if (ch == '"') {
        quoted = false;
      } else {
        cell += ch;
      }
    } else if (ch == '"' && Trim(cell).empty() && !wasQuoted) {
      quoted = wasQuoted = true;
      cell.clear();
    } else if (ch == delimiter) {
      cells.push_back(cell);
      cell.clear();
      wasQuoted = false;
    } else {
      cell += ch;
    }
  }
  // The last cell has no delimiter after it, so n unquoted delimiters give n + 1 cells, some
  // perhaps empty. An unclosed quote runs to the end of the line, its delimiters included.
  cells.push_back(cell);
  return cells;
}

char DelimiterOf(std::string_view header) {
  // The order settles a header with several of these: a tab wins over a semicolon and a semicolon
  // over a comma. With the first two the comma stays free to be the decimal sign in the rows.
  for (char delimiter : {'\t', ';', ','})
    if (header.find(delimiter) != std::string_view::npos) return delimiter;
  return ' ';
}

bool Comment(std::string_view line) { return Trim(line).starts_with('#'); }
// A row of delimiters alone, such as ";;;", counts as empty and is passed over instead of failing
// on its first missing value.
bool Empty(std::string_view line, char delimiter) {
  for (char ch : line)
    if (!Blank(ch) && ch != delimiter) return false;
  return true;
}

// Keeps where the value stood, so that a value refused later, when the columns are known, is still
// reported at its own place.
struct Metadata {
  std::string value;
  int line = 0;
  int column = 0;  // where the value starts, from 1
};

// "# key: value" lines before the header, by key in lower case; other "#" lines are comments.
std::map<std::string, Metadata> ReadMetadata(const std::vector<std::string_view>& lines,
                                             std::size_t header, std::string_view file) {
  static constexpr std::array<std::string_view, 7> kKeys = {"title",     "unit", "x",    "y",
                                                            "elevation", "date", "array"};
  std::map<std::string, Metadata> metadata;
  // Stops before the header row; "#" lines among the readings are not searched for keys.
  for (std::size_t i = 0; i < header; ++i) {
    std::string_view line = Trim(lines[i]);
    if (!line.starts_with('#')) continue;
    line.remove_prefix(1);
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    const std::string key = Lower(Trim(line.substr(0, colon)));
    // An unknown key is treated as a comment and raises no fault, so free remarks may contain a
    // colon.
    if (std::find(kKeys.begin(), kKeys.end(), key) == kKeys.end()) continue;
    const std::string_view rest = line.substr(colon + 1);
    const std::string_view value = Trim(rest);
    const int line_number = static_cast<int>(i) + 1;
    // Both views point into the same line, so the difference is the offset of the value. In "# x:
    // 12" the value starts at offset 5, which gives column 6.
    const int column = static_cast<int>(value.data() - lines[i].data()) + 1;
    // A repeated key is refused rather than letting the later one win silently.
    if (const auto known = metadata.find(key); known != metadata.end())
      Fault(
          {file, line_number, column, "# " + key},
          "the " + key + " is given twice, here and on line " + std::to_string(known->second.line));
    metadata[key] = {std::string(value), line_number, column};
  }
  return metadata;
}

// Which column stands where; -1 where none.
struct Layout {
  // Indexed by Column, as is `unit`. An entry is the position of the cell counted from 0, so 0 is
  // a real column and absence needs -1; `index` is meaningful only after `has`.
  std::array<int, kColumnNames.size()> at;
  std::array<std::string, kColumnNames.size()> unit;
  int headerLine = 0;
  // The width of the header row, to which the reader fits each row of readings.
  std::size_t cells = 0;

  Layout() { at.fill(-1); }
  bool has(Column c) const { return at[static_cast<std::size_t>(c)] >= 0; }
  int index(Column c) const { return at[static_cast<std::size_t>(c)]; }
  const std::string& unitOf(Column c) const { return unit[static_cast<std::size_t>(c)]; }
};

Layout ReadHeader(std::string_view line, int lineNumber, char delimiter, std::string_view file) {
  std::vector<std::string> cells = Cells(line, delimiter);
  while (!cells.empty() && Trim(cells.back()).empty()) cells.pop_back();  // trailing delimiters
  if (delimiter == ' ') {
    // Between blanks a unit in brackets is a word of its own: "AB/2 (m)".
    std::vector<std::string> joined;
    for (std::string& cell : cells) {
      // A bracketed word is glued to the word before it, so the positions of the columns after it
      // match the cells of the rows, which carry no unit words. Without this "a (m) rhoa" would
      // count three columns instead of two.
      if (!joined.empty() && (cell.starts_with('(') || cell.starts_with('[')))
        joined.back() += " " + cell;
      else
        joined.push_back(std::move(cell));
    }
    cells = std::move(joined);
  }
  Layout layout;
  layout.headerLine = lineNumber;
  layout.cells = cells.size();
  for (std::size_t c = 0; c < cells.size(); ++c) {
    const Place place{file, lineNumber, static_cast<int>(c) + 1, ""};
    // Trailing empty cells are already gone, so an empty one here stands between or before named
    // columns and would leave the values below it without a meaning.
    if (Trim(cells[c]).empty()) Fault(place, "the column has no name");
    const std::optional<HeaderCell> cell = ParseHeaderCell(cells[c]);
    if (!cell)
      Fault(place, "unknown column " + Quoted(Trim(cells[c])) + " (the columns are " +
                       KnownColumns() + ")");
    const std::size_t k = static_cast<std::size_t>(cell->column);
    // Aliases share one slot, so "rhoa" beside "app_res" is found as a repeat too.
    if (layout.at[k] >= 0)
      Fault(place, "column " + NameOf(cell->column) + " is named twice, here and in column " +
                       std::to_string(layout.at[k] + 1));
    layout.at[k] = static_cast<int>(c);
    layout.unit[k] = cell->unit;
  }
  return layout;
}

// How a table's rows give the electrodes.
enum class Geometry { kSpacing, kSchlumberger, kSpacingAndN, kPositions };

struct TableReading {
  Geometry geometry;
  std::array<Column, 4> lengths;  // the length columns it uses
  std::size_t count;
};

[[noreturn]] void MissingColumn(const Layout& layout, std::string_view file,
                                const std::string& what) {
  Fault({file, layout.headerLine, 0, ""}, what);
}

Geometry GeometryOf(const Layout& layout, std::string_view file) {
  // A lone n counts towards the spacing way, so that it leads to the precise message about the
  // missing a further down and not to the general one.
  const bool spacing = layout.has(Column::kA), n = layout.has(Column::kN);
  const bool schlumberger = layout.has(Column::kAb2) || layout.has(Column::kMn2);
  const bool positions = layout.has(Column::kXa) || layout.has(Column::kXb) ||
                         layout.has(Column::kXm) || layout.has(Column::kXn);
  // Each family of columns counts once. "ab/2; mn/2; xa" gives 2 and is refused, since two
  // descriptions of the electrodes in one row could contradict each other.
  const int ways = int(spacing || n) + int(schlumberger) + int(positions);
  if (ways == 0)
    MissingColumn(layout, file,
                  "missing column: no column gives the electrodes (a; ab/2 with mn/2; a with n; "
                  "or xa, xb, xm, xn)");
  if (ways > 1)
    MissingColumn(layout, file,
                  "the electrodes are given twice: keep one of a (with n), ab/2 with mn/2, and "
                  "xa, xb, xm, xn");
  if (schlumberger) {
    if (!layout.has(Column::kAb2)) MissingColumn(layout, file, "missing column ab/2 beside mn/2");
    if (!layout.has(Column::kMn2)) MissingColumn(layout, file, "missing column mn/2 beside ab/2");
    return Geometry::kSchlumberger;
  }
  if (positions) {
    // Only xa and xm are required; a missing xb or xn places that electrode at infinity in each
    // row.
    if (!layout.has(Column::kXa)) MissingColumn(layout, file, "missing column xa");
    if (!layout.has(Column::kXm)) MissingColumn(layout, file, "missing column xm");
    return Geometry::kPositions;
  }
  if (!spacing) MissingColumn(layout, file, "missing column a beside n");
  return n ? Geometry::kSpacingAndN : Geometry::kSpacing;
}

// The sounding's array from the `# array:` line and the geometry of the columns.
ArrayKind ArrayOf(Geometry geometry, const std::map<std::string, Metadata>& metadata,
                  std::string_view file, const Layout& layout) {
  std::optional<ArrayKind> stated;
  const auto line = metadata.find("array");
  if (line != metadata.end()) {
    stated = ArrayOfName(line->second.value);
    // "general" is a name ArrayOfName knows, but it is refused here because kGeneral is this
    // function's own answer for an array still to be found.
    if (!stated || *stated == ArrayKind::kGeneral)
      Fault({file, line->second.line, line->second.column, "# array"},
            "unknown array " + Quoted(line->second.value) +
                " (wenner, schlumberger, dipole-dipole, pole-dipole or pole-pole)");
  }
  // Uses `line`, so it may be called only where `stated` holds a value, which implies that the
  // metadata line exists. It leaves by the exception from Fault, so the returns after it are
  // reached only for a fitting array.
  auto refuse = [&](const std::string& why) {
    Fault({file, line->second.line, line->second.column, "# array"},
          "the array " + Quoted(line->second.value) + " " + why);
  };
  switch (geometry) {
    case Geometry::kSpacing:
      if (stated && *stated != ArrayKind::kWenner && *stated != ArrayKind::kPolePole)
        refuse("does not go with a spacing a alone (wenner or pole-pole)");
      // A spacing alone fits two arrays; without an "# array:" line it is taken as Wenner.
      return stated.value_or(ArrayKind::kWenner);
    case Geometry::kSchlumberger:
      if (stated && *stated != ArrayKind::kSchlumberger)
        refuse("does not go with ab/2 and mn/2 (schlumberger)");
      return ArrayKind::kSchlumberger;
    case Geometry::kSpacingAndN:
      // There is no default here: both arrays use the same a and n and differ in where B stands,
      // so a guess could give wrong factors without any sign of it.
      if (!stated)
        MissingColumn(layout, file,
                      "columns a and n need a line \"# array: dipole-dipole\" or \"# array: "
                      "pole-dipole\" before the header");
      if (*stated != ArrayKind::kDipoleDipole && *stated != ArrayKind::kPoleDipole)
        refuse("does not go with a and n (dipole-dipole or pole-dipole)");
      return *stated;
    case Geometry::kPositions: break;
  }
  return stated.value_or(ArrayKind::kGeneral);  // kGeneral: found from the readings
}

// The length unit the columns name, which must agree with "# unit:" and among themselves.
keltra::LengthUnit UnitOf(const Layout& layout, const std::map<std::string, Metadata>& metadata,
                          std::string_view file) {
  std::optional<keltra::LengthUnit> unit;
  const auto line = metadata.find("unit");
  if (line != metadata.end()) {
    unit = LengthUnitOfWord(line->second.value);
    if (!unit)
      Fault({file, line->second.line, line->second.column, "# unit"},
            "the unit " + Quoted(line->second.value) +
                " is neither metres nor feet (METERS, METRES, M, FEET or FT)");
  }
  std::optional<keltra::LengthUnit> named;
  std::string namedBy;
  // The column n is left out because it is a multiple of a and has no length unit.
  for (Column c : {Column::kA, Column::kAb2, Column::kMn2, Column::kXa, Column::kXb, Column::kXm,
                   Column::kXn}) {
    if (!layout.has(c) || layout.unitOf(c).empty()) continue;
    const Place place{file, layout.headerLine, layout.index(c) + 1, NameOf(c)};
    const std::optional<keltra::LengthUnit> own = LengthUnitOfWord(layout.unitOf(c));
    if (!own) Fault(place, "the unit " + Quoted(layout.unitOf(c)) + " is neither metres nor feet");
    if (unit && *own != *unit)
      Fault(place, "the unit " + Quoted(layout.unitOf(c)) + " is not the one of \"# unit: " +
                       line->second.value + "\" on line " + std::to_string(line->second.line));
    // Comparing each unit with the one before it is enough, since agreement along the chain makes
    // all of them equal.
    if (named && *own != *named)
      Fault(place, "the unit " + Quoted(layout.unitOf(c)) + " is not the one of column " + namedBy);
    named = own;
    namedBy = NameOf(c);
  }
  // When both sources exist they agree by now, so the order of preference changes no result; with
  // neither the unit is metres. The result only labels the lengths, which are not converted here.
  return unit.value_or(named.value_or(keltra::LengthUnit::kMetres));
}

// The factor of a voltage or current unit to volts or amperes.
double ElectricUnit(const Layout& layout, Column column, std::string_view file) {
  const std::string& unit = layout.unitOf(column);
  const bool volts = column == Column::kV;
  const std::string base = volts ? "v" : "a";
  const Place place{file, layout.headerLine, layout.index(column) + 1, NameOf(column)};
  // No default is taken, because reading mV as V would change the resistance a thousandfold and
  // still look plausible.
  if (unit.empty())
    Fault(place,
          std::string("name the unit of ") + (volts ? "v: v (mV) or v (V)" : "i: i (mA) or i (A)"));
  if (unit == base) return 1;
  if (unit == "m" + base) return 1e-3;
  // Micro is accepted as the letter u and as two different UTF-8 characters that look alike, the
  // micro sign and the Greek letter mu.
  if (unit == "u" + base || unit == "\xC2\xB5" + base || unit == "\xCE\xBC" + base) return 1e-6;
  Fault(place,
        "the unit " + Quoted(unit) + " is none of " + (volts ? "V, mV and uV" : "A, mA and uA"));
}

std::optional<double> MetadataNumber(const std::map<std::string, Metadata>& metadata,
                                     const std::string& key, bool decimalComma,
                                     std::string_view file) {
  const auto line = metadata.find(key);
  // A key without a value counts as not given; a value that is present but not a number is a
  // fault.
  if (line == metadata.end() || line->second.value.empty()) return std::nullopt;
  return NumberOrFault(line->second.value, decimalComma,
                       {file, line->second.line, line->second.column, "# " + key});
}

}  // namespace

// Everything that concerns the whole table is settled before the rows: delimiter, metadata,
// columns, geometry, the kind of reading, the array and the unit. The row loop can then rely on
// the required columns being there.
ArraySounding ReadSoundingTableText(std::string_view text, std::string_view file) {
  const std::vector<std::string_view> lines = Lines(text);
  std::size_t header = 0;
  while (header < lines.size() && (Trim(lines[header]).empty() || Comment(lines[header]))) ++header;
  if (header == lines.size())
    FileFault(file, text.empty() ? "the file is empty" : "no header row naming the columns");
  const char delimiter = DelimiterOf(lines[header]);
  // The comma can be a decimal sign only where it does not separate cells; in a table between
  // commas "1,5" is two cells. The same setting holds for the numbers of the metadata lines.
  const bool decimalComma = delimiter == ';' || delimiter == '\t';
  const int headerLine = static_cast<int>(header) + 1;

  const std::map<std::string, Metadata> metadata = ReadMetadata(lines, header, file);
  const Layout layout = ReadHeader(lines[header], headerLine, delimiter, file);
  const Geometry geometry = GeometryOf(layout, file);
  // Apparent resistivity takes precedence over resistance, and resistance over voltage with
  // current. The columns passed over are not parsed, so their content cannot cause a fault.
  const bool resistance = !layout.has(Column::kRhoa) && layout.has(Column::kR);
  const bool voltage = !layout.has(Column::kRhoa) && !resistance;
  if (voltage) {
    if (!layout.has(Column::kV) && !layout.has(Column::kI))
      MissingColumn(layout, file,
                    "missing column: no column gives the readings (rhoa; r; or v with i)");
    if (!layout.has(Column::kV)) MissingColumn(layout, file, "missing column v beside i");
    if (!layout.has(Column::kI)) MissingColumn(layout, file, "missing column i beside v");
  }
  // The units are resolved once for all rows. Both in milli cancel to 1, while mV with A gives
  // 0.001.
  const double voltsPerAmpere =
      voltage ? ElectricUnit(layout, Column::kV, file) / ElectricUnit(layout, Column::kI, file) : 1;

  ArraySounding sounding;
  // Must be known before the loop, because the same spacing columns give different electrodes for
  // different arrays.
  sounding.array = ArrayOf(geometry, metadata, file, layout);
  sounding.unit = UnitOf(layout, metadata, file);
  // The file name stands in until a title that is not empty replaces it.
  sounding.title = file;
  if (const auto title = metadata.find("title");
      title != metadata.end() && !title->second.value.empty())
    sounding.title = title->second.value;
  if (const auto date = metadata.find("date"); date != metadata.end())
    sounding.date = date->second.value;
  sounding.x = MetadataNumber(metadata, "x", decimalComma, file);
  sounding.y = MetadataNumber(metadata, "y", decimalComma, file);
  sounding.elevation = MetadataNumber(metadata, "elevation", decimalComma, file);

  for (std::size_t i = header + 1; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    const int lineNumber = static_cast<int>(i) + 1;
    if (Comment(line) || Empty(line, delimiter)) continue;
    std::vector<std::string> cells = Cells(line, delimiter);
    while (cells.size() > layout.cells && Trim(cells.back()).empty()) cells.pop_back();
    // Extra empty cells at the end are dropped first, so only a value beyond the last named column
    // counts as a fault.
    if (cells.size() > layout.cells)
      Fault({file, lineNumber, static_cast<int>(layout.cells) + 1, ""},
            "the row has " + std::to_string(cells.size()) + " cells, the header names " +
                std::to_string(layout.cells) + " columns");
    // A short row is filled with empty cells. This keeps each column index valid, and a required
    // value that is missing is then reported as an empty cell at its place.
    cells.resize(layout.cells);
    auto place = [&](Column c) { return Place{file, lineNumber, layout.index(c) + 1, NameOf(c)}; };
    // Returns a view into `cells`, valid for this row only, and needs a column that the header
    // names.
    auto cell = [&](Column c) -> std::string_view {
      return cells[static_cast<std::size_t>(layout.index(c))];
    };
    auto positive = [&](Column c, std::string_view what) {
      return PositiveOrFault(cell(c), decimalComma, place(c), what);
    };
    auto position = [&](Column c, bool mayBeInfinite) {
      if (!layout.has(c)) return kAtInfinity;
      // An empty xb or xn cell means infinity for this reading alone, so one table may mix
      // readings with and without the remote electrode.
      if (mayBeInfinite && Trim(cell(c)).empty()) return kAtInfinity;
      return NumberOrFault(cell(c), decimalComma, place(c));
    };

    ArrayReading reading;
    reading.line = lineNumber;
    Electrodes& e = reading.electrodes;
    switch (geometry) {
      case Geometry::kSpacing: {
        const double a = positive(Column::kA, "the spacing");
        // A spacing of 5 gives A 0, M 5, N 10, B 15 for Wenner; for pole-pole just A 0 and M 5.
        // The braces follow the order A, B, M, N.
        e = sounding.array == ArrayKind::kPolePole ? Electrodes{0, kAtInfinity, a, kAtInfinity}
                                                   : Electrodes{0, 3 * a, a, 2 * a};
        break;
      }
      case Geometry::kSchlumberger: {
        const double ab2 = positive(Column::kAb2, "AB/2");
        const double mn2 = positive(Column::kMn2, "MN/2");
        // With MN/2 equal to AB/2 the potential electrodes would stand on the current electrodes,
        // and with a larger one they would lie outside them.
        if (mn2 >= ab2)
          Fault(place(Column::kMn2), "MN/2 " + Quoted(Trim(cell(Column::kMn2))) +
                                         " is not less than AB/2 " +
                                         Quoted(Trim(cell(Column::kAb2))));
        e = {-ab2, ab2, -mn2, mn2};
        break;
      }
      case Geometry::kSpacingAndN: {
        const double a = positive(Column::kA, "the dipole length");
        const double n = positive(Column::kN, "n");
        // With a = 10 and n = 2, M stands at 20 and N at 30, and B at -10 for dipole-dipole or at
        // infinity for pole-dipole. n need not be whole.
        e = sounding.array == ArrayKind::kDipoleDipole
                ? Electrodes{0, -a, n * a, (n + 1) * a}
                : Electrodes{0, kAtInfinity, n * a, (n + 1) * a};
        break;
      }
      case Geometry::kPositions:
        e = {position(Column::kXa, false), position(Column::kXb, true),
             position(Column::kXm, false), position(Column::kXn, true)};
        // MakesArray is false for collapsed positions too. Testing for them first leaves them to
        // ApparentOrFault below, which names the electrodes that coincide instead of blaming the
        // array.
        if (sounding.array != ArrayKind::kGeneral && CollapsedGeometry(e).empty() &&
            !MakesArray(sounding.array, e))
          Fault({file, lineNumber, 0, ""}, "the positions are not a " +
                                               std::string(ArrayName(sounding.array)) +
                                               " array, as \"# array:\" says");
        break;
    }

    std::optional<double> apparent, ohms;
    std::string resistanceText;
    if (!resistance && !voltage) {
      apparent = positive(Column::kRhoa, "the apparent resistivity");
    } else if (resistance) {
      ohms = NumberOrFault(cell(Column::kR), decimalComma, place(Column::kR));
      resistanceText = Quoted(Trim(cell(Column::kR)));
    } else {
      const double v = NumberOrFault(cell(Column::kV), decimalComma, place(Column::kV));
      const double current = NumberOrFault(cell(Column::kI), decimalComma, place(Column::kI));
      if (current == 0)
        Fault(place(Column::kI), "the current " + Quoted(Trim(cell(Column::kI))) + " is 0");
      // The scale applies to the quotient: 50 mV over 25 mA is 1 * 50 / 25 = 2 ohm. The current
      // may be negative, and the sign then passes to the resistance.
      ohms = voltsPerAmpere * v / current;
      resistanceText = Quoted(Trim(cell(Column::kV))) + " / " + Quoted(Trim(cell(Column::kI)));
    }
    reading.apparentResistivity =
        ApparentOrFault(e, apparent, ohms, {file, lineNumber, 0, ""}, resistanceText);
    if (layout.has(Column::kErr)) {
      const double value = NumberOrFault(cell(Column::kErr), decimalComma, place(Column::kErr));
      // In this format the error is in per cent, whatever unit the header names for the column.
      reading.relativeError = ErrorOrFault(value, true, cell(Column::kErr), place(Column::kErr));
    }
    sounding.readings.push_back(reading);
  }
  // Needed before the search for the array as well, since ArrayOfElectrodes on an empty list would
  // accept the first kind it tries.
  if (sounding.readings.empty()) Fault({file, headerLine, 0, ""}, "no readings after the header");
  // Still general only for positions without an "# array:" line. The kind found is the first that
  // fits all readings together, so a single odd one is enough to rule a kind out.
  if (sounding.array == ArrayKind::kGeneral) {
    std::vector<Electrodes> electrodes;
    for (const ArrayReading& r : sounding.readings) electrodes.push_back(r.electrodes);
    sounding.array = ArrayOfElectrodes(electrodes);
  }
  return sounding;
}

// ---- The unified data format --------------------------------------------------------------------

namespace {

// The content of a line without a comment after "#"; the "#" line itself for a naming line.
struct UnifiedLine {
  // From 1, as messages show it.
  int number = 0;
  // Holds at least one word: blank lines and lines that begin with "#" are passed over before one
  // of these is made. CountOrFault relies on that when it takes the first.
  std::vector<std::string> tokens;
};

// A cursor over the lines. Control moves forward only, and each call of Next replaces `lastNames`,
// so the caller must use the names before it asks for another line.
struct UnifiedText {
  std::vector<std::string_view> lines;
  std::size_t next = 0;
  std::string_view file;
  std::vector<std::string> lastNames;  // the last "#" line's words since the last content line

  // The next line with content; none at the end.
  std::optional<UnifiedLine> Next() {
    // Cleared on each call, so that the names of the position columns cannot be taken for those of
    // the data columns further down.
    lastNames.clear();
    while (next < lines.size()) {
      const std::string_view line = Trim(lines[next++]);
      if (line.empty()) continue;
      if (line.starts_with('#')) {
        // A line naming columns starts with the first of them (x, or a); others are comments.
        std::vector<std::string> words = Cells(Lower(line.substr(1)), ' ');
        // If several such lines precede the content, the last one wins. The words are already in
        // lower case, so "a/m" and "A/m" are the same here.
        if (!words.empty() &&
            (words.front() == "x" || words.front() == "a" || words.front().starts_with("a/")))
          lastNames = std::move(words);
        continue;
      }
      const std::string_view content = line.substr(0, line.find('#'));
      // `next` has already moved past the line, so as an index from 0 it equals the number of this
      // line from 1.
      return UnifiedLine{static_cast<int>(next), Cells(content, ' ')};
    }
    return std::nullopt;
  }

  UnifiedLine NextOrFault(const std::string& what) {
    std::optional<UnifiedLine> line = Next();
    if (!line) FileFault(file, "the file ends before " + what);
    return *line;
  }
};

int CountOrFault(const UnifiedLine& line, std::string_view file, const std::string& what) {
  const Place place{file, line.number, 1, what};
  // Only the first word is read, so words after the count, as in "12 electrodes", are ignored.
  const std::optional<double> value = Number(line.tokens.front(), false);
  // The upper bound also keeps the conversion to int below in range. A count of 0 passes here;
  // with no data rows the reader ends later with "no readings".
  if (!value || *value < 0 || *value != std::floor(*value) || *value > 1e7)
    Fault(place, Quoted(line.tokens.front()) + " is not a count");
  return static_cast<int>(*value);
}

// The positions along the straight line through the electrodes, from the first.
std::vector<double> AlongTheLine(const std::vector<std::array<double, 3>>& points,
                                 const std::vector<int>& lineNumbers, std::string_view file) {
  // The result runs parallel to `points`, and `lineNumbers` must do so too, since it is indexed by
  // the same electrode.
  std::vector<double> along(points.size(), 0.0);
  if (points.empty()) return along;
  auto distance = [](const std::array<double, 3>& p, const std::array<double, 3>& q) {
    return std::hypot(p[0] - q[0], p[1] - q[1], p[2] - q[2]);
  };
  // The line is drawn to the electrode farthest from the first and not to the last one listed,
  // because the list need not be in order along the line. The long baseline also gives the
  // steadiest direction.
  std::size_t far = 0;
  for (std::size_t i = 0; i < points.size(); ++i)
    if (distance(points[i], points[0]) > distance(points[far], points[0])) far = i;
  const double spread = distance(points[far], points[0]);
  // All electrodes are at one place, or there is just one. Returning zeros avoids a division by 0
  // and leaves it to the readings to be refused as collapsed.
  if (spread == 0) return along;
  std::array<double, 3> direction{};
  for (int k = 0; k < 3; ++k) direction[k] = (points[far][k] - points[0][k]) / spread;
  for (std::size_t i = 0; i < points.size(); ++i) {
    // The projection on the unit vector, a distance along the slope. From (0, 0, 0) to (3, 0, 4)
    // the spread is 5 and the direction (0.6, 0, 0.8), so an electrode at (1.5, 0, 2) gets 0.9 +
    // 1.6 = 2.5. One on the other side of the first gets a negative position.
    double t = 0;
    for (int k = 0; k < 3; ++k) t += (points[i][k] - points[0][k]) * direction[k];
    std::array<double, 3> foot{};
    for (int k = 0; k < 3; ++k) foot[k] = points[0][k] + t * direction[k];
    // The tolerance grows with the spread: over 100 units an electrode may be off by 0.0001.
    if (distance(points[i], foot) > 1e-6 * spread)
      Fault({file, lineNumbers[i], 0, ""},
            "electrode " + std::to_string(i + 1) + " is " + Figure(distance(points[i], foot)) +
                " off the line from electrode 1 to electrode " + std::to_string(far + 1) +
                ": the electrodes must stand on one straight line");
    along[i] = t;
  }
  return along;
}

}  // namespace

ArraySounding ReadUnifiedDataText(std::string_view text, std::string_view file) {
  // The file is read in one pass in a fixed order: count of electrodes, their positions, count of
  // data, the data rows. Content after the last counted row is not looked at.
  UnifiedText unified{Lines(text), 0, file, {}};
  if (Trim(text).empty()) FileFault(file, "the file is empty");
  const UnifiedLine countLine = unified.NextOrFault("the count of electrodes");
  const int electrodes = CountOrFault(countLine, file, "electrodes");

  // The positions, named by the "#" line before them (else x; x z; x y z by their count).
  std::vector<std::array<double, 3>> points;
  std::vector<int> pointLines;
  std::vector<int> axes;  // per position column: 0 x, 1 y, 2 z
  for (int i = 0; i < electrodes; ++i) {
    const UnifiedLine line =
        unified.NextOrFault("the position of electrode " + std::to_string(i + 1));
    // The naming line stands before the first electrode, so its names are taken once and hold for
    // all the others.
    if (i == 0) {
      for (const std::string& name : unified.lastNames) {
        if (name == "x" || name == "y" || name == "z")
          axes.push_back(name[0] - 'x');
        else
          Fault({file, line.number - 1, 0, ""},
                "unknown position column " + Quoted(name) + " (x, y, z)");
      }
      // Without names the first row's word count decides, and two words mean x and z, a height and
      // not a second horizontal coordinate.
      if (axes.empty())
        axes = line.tokens.size() == 1   ? std::vector<int>{0}
               : line.tokens.size() == 2 ? std::vector<int>{0, 2}
                                         : std::vector<int>{0, 1, 2};
    }
    // Further words on the line are ignored; missing ones are a fault.
    if (line.tokens.size() < axes.size())
      Fault({file, line.number, static_cast<int>(line.tokens.size()) + 1, ""},
            "electrode " + std::to_string(i + 1) + " has " + std::to_string(line.tokens.size()) +
                " of its " + std::to_string(axes.size()) + " coordinates");
    // Starts at zero, so an axis that is not given adds no distance.
    std::array<double, 3> point{};
    for (std::size_t c = 0; c < axes.size(); ++c)
      point[static_cast<std::size_t>(axes[c])] =
          NumberOrFault(line.tokens[c], false,
                        {file, line.number, static_cast<int>(c) + 1,
                         std::string(1, static_cast<char>('x' + axes[c]))});
    points.push_back(point);
    pointLines.push_back(line.number);
  }
  // Has to wait until all positions are known, because the direction depends on the farthest
  // electrode. The data rows refer to this list by number.
  const std::vector<double> along = AlongTheLine(points, pointLines, file);

  const UnifiedLine dataCountLine = unified.NextOrFault("the count of data");
  const int data = CountOrFault(dataCountLine, file, "data");

  ArraySounding sounding;
  sounding.title = file;
  std::vector<std::string> names;
  std::vector<std::string> units;
  for (int row = 0; row < data; ++row) {
    const UnifiedLine line =
        unified.NextOrFault("data row " + std::to_string(row + 1) + " of " + std::to_string(data));
    if (row == 0) {
      for (const std::string& word : unified.lastNames) {
        // A word holds a name and perhaps a unit: "u/mv" gives "u" and "mv", and "rhoa" alone has
        // no unit.
        const std::size_t slash = word.find('/');
        names.push_back(word.substr(0, slash));
        units.push_back(slash == std::string::npos ? "" : word.substr(slash + 1));
      }
      if (names.empty()) names = {"a", "b", "m", "n", "rhoa"};
      // Keeps `units` as long as `names`, also when the default names were used, since both are
      // indexed by the same column.
      units.resize(names.size());
      // A wider list than what is read: k, ip and iperr are accepted, but their values are not
      // used.
      static constexpr std::array<std::string_view, 15> kKnown = {
          "a", "b", "m", "n", "rhoa", "ra", "rho_a", "r", "u", "v", "i", "err", "k", "ip", "iperr"};
      for (std::size_t c = 0; c < names.size(); ++c)
        if (names[c] != "valid" &&
            std::find(kKnown.begin(), kKnown.end(), names[c]) == kKnown.end())
          Fault({file, line.number - 1, static_cast<int>(c) + 1, ""},
                "unknown column " + Quoted(names[c]) +
                    " (a, b, m, n, rhoa, r, u, i, err, k, ip, iperr, valid)");
      for (std::string_view needed : {"a", "m"})
        if (std::find(names.begin(), names.end(), needed) == names.end())
          Fault({file, line.number - 1, 0, ""}, "missing column " + std::string(needed));
    }
    auto indexOf = [&](std::initializer_list<std::string_view> aliases) -> int {
      // The order of the aliases comes before the order of the columns, so "rhoa" is preferred to
      // "ra" wherever they stand.
      for (std::string_view alias : aliases)
        for (std::size_t c = 0; c < names.size(); ++c)
          if (names[c] == alias) return static_cast<int>(c);
      return -1;
    };
    const int rhoaAt = indexOf({"rhoa", "ra", "rho_a"}), rAt = indexOf({"r"}),
              uAt = indexOf({"u", "v"}), iAt = indexOf({"i"}), errAt = indexOf({"err"}),
              validAt = indexOf({"valid"});
    // Names do not change after the first row, so one check covers the table, and below it a
    // missing rhoa and r imply that both u and i exist.
    if (row == 0 && rhoaAt < 0 && rAt < 0 && (uAt < 0 || iAt < 0))
      Fault({file, line.number - 1, 0, ""},
            "missing column: no column gives the readings (rhoa; r; or u with i)");
    if (line.tokens.size() < names.size())
      Fault({file, line.number, static_cast<int>(line.tokens.size()) + 1, ""},
            "the row has " + std::to_string(line.tokens.size()) + " values, the columns are " +
                std::to_string(names.size()));
    auto place = [&](int c) {
      return Place{file, line.number, c + 1, names[static_cast<std::size_t>(c)]};
    };
    auto value = [&](int c) {
      return NumberOrFault(line.tokens[static_cast<std::size_t>(c)], false, place(c));
    };
    // Done before the other cells are parsed, so a row marked invalid may hold values that would
    // otherwise be faults. It still counts as one of the announced rows.
    if (validAt >= 0 && value(validAt) == 0) continue;

    auto electrode = [&](std::string_view name, bool mayBeInfinite) {
      const int c = indexOf({name});
      // A table without a b or n column describes poles; the a and m columns were required with
      // the first row.
      if (c < 0) return kAtInfinity;
      const double number = value(c);
      const std::string& token = line.tokens[static_cast<std::size_t>(c)];
      if (number != std::floor(number) || number < 0)
        Fault(place(c), Quoted(token) + " is not an electrode number");
      // Electrodes are numbered from 1 and 0 means infinity. A and M may not be there, since the
      // geometric factor is built on the distance between them.
      if (number == 0) {
        if (!mayBeInfinite)
          Fault(place(c),
                std::string("electrode 0 (at infinity) cannot be ") + (name == "a" ? "A" : "M"));
        return kAtInfinity;
      }
      // Must precede the lookup, where number 1 is index 0 and a larger number than the count
      // would read past the end.
      if (number > electrodes)
        Fault(place(c), "electrode " + Quoted(token) + " is beyond the " +
                            std::to_string(electrodes) + " electrodes");
      return along[static_cast<std::size_t>(number) - 1];
    };
    ArrayReading reading;
    reading.line = line.number;
    reading.electrodes = {electrode("a", false), electrode("b", true), electrode("m", false),
                          electrode("n", true)};
    std::optional<double> apparent, ohms;
    std::string resistanceText;
    if (rhoaAt >= 0) {
      apparent = value(rhoaAt);
      if (*apparent <= 0)
        Fault(place(rhoaAt),
              "the apparent resistivity " + Quoted(line.tokens[rhoaAt]) + " is not above 0");
    } else if (rAt >= 0) {
      ohms = value(rAt);
      resistanceText = Quoted(line.tokens[static_cast<std::size_t>(rAt)]);
    } else {
      const double current = value(iAt);
      if (current == 0) Fault(place(iAt), "the current " + Quoted(line.tokens[iAt]) + " is 0");
      auto scale = [&](int c) {
        const std::string& unit = units[static_cast<std::size_t>(c)];
        // Only the first letter is looked at, and a missing unit means volts or amperes.
        return unit.starts_with('m') ? 1e-3 : unit.starts_with('u') ? 1e-6 : 1.0;
      };
      // For 20 mV and 100 mA this is 0.02 / 0.1 = 0.2 ohm.
      ohms = value(uAt) * scale(uAt) / (current * scale(iAt));
      resistanceText = Quoted(line.tokens[uAt]) + " / " + Quoted(line.tokens[iAt]);
    }
    reading.apparentResistivity = ApparentOrFault(reading.electrodes, apparent, ohms,
                                                  {file, line.number, 0, ""}, resistanceText);
    if (errAt >= 0) {
      // An error is a fraction unless the column is named "err/%": 0.03 without the sign equals 3
      // with it.
      const bool perCent = units[static_cast<std::size_t>(errAt)] == "%";
      reading.relativeError = ErrorOrFault(value(errAt), perCent, line.tokens[errAt], place(errAt));
    }
    sounding.readings.push_back(reading);
  }
  if (sounding.readings.empty()) FileFault(file, "no readings");
  std::vector<Electrodes> all;
  for (const ArrayReading& r : sounding.readings) all.push_back(r.electrodes);
  // The format states no array, so it is found from the readings, which are known not to be empty
  // here.
  sounding.array = ArrayOfElectrodes(all);
  return sounding;
}

// Judges by the first line that is neither blank nor a comment, and one known column name there is
// enough. It raises no input fault, so it can be tried on any text; a true answer does not promise
// that the read will succeed.
bool LooksLikeSoundingTable(std::string_view text) {
  for (std::string_view line : Lines(text)) {
    if (Trim(line).empty() || Comment(line)) continue;
    for (const std::string& cell : Cells(line, DelimiterOf(line)))
      if (ParseHeaderCell(cell)) return true;
    return false;
  }
  return false;
}

// Returns the function to call, or null for a name without a dot or with another extension; the
// caller must test for null. The letter case is ignored, so "LINE1.OHM" gets the unified reader.
// The content is not looked at.
ArraySoundingReader ArraySoundingReaderFor(std::string_view fileName) {
  const std::size_t dot = fileName.rfind('.');
  if (dot == std::string_view::npos) return nullptr;
  const std::string extension = Lower(fileName.substr(dot + 1));
  if (extension == "csv" || extension == "txt" || extension == "tsv") return ReadSoundingTableText;
  if (extension == "ohm") return ReadUnifiedDataText;
  return nullptr;
}

}  // namespace keltra
