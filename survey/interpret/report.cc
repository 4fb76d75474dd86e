#include "survey/interpret/report.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string_view>
#include <utility>
#include <vector>

namespace survey {

namespace {

constexpr std::size_t kColumnCount = std::size(kColumns);
using Row = std::array<std::string, kColumnCount>;

std::string Fixed(double value) {
  char text[48];
  std::snprintf(text, sizeof text, "%.3f", value);
  return text;
}

std::string Residuals(const SoundingResult& r) {
  std::string text;
  for (const ReadingFit& reading : r.readings)
    text += (text.empty() ? "" : " ") + Fixed(reading.residualPercent);
  return text;
}

// The fields of a row; `missing` stands for figures a failed sounding has not got.
Row Fields(const SoundingResult& r, const std::string& missing) {
  // A sounding that failed after its interpretation (its save) still has its figures.
  const bool interpreted = r.layers > 0;
  auto count = [&](int value, bool known) { return known ? std::to_string(value) : missing; };
  return {r.file,
          r.title,
          count(r.points, r.points > 0),
          count(r.layers, interpreted),
          count(r.passes, interpreted),
          interpreted ? Fixed(r.rmsPercent) : missing,
          interpreted ? Fixed(r.exactRmsPercent) : missing,
          std::string(StatusText(r.status)),
          r.message,
          std::string(MethodText(r.method)),
          r.array,
          interpreted && r.chiSquaredPerReading ? Fixed(*r.chiSquaredPerReading) : missing,
          interpreted ? Residuals(r) : std::string(),
          interpreted && r.doiMetres ? Fixed(*r.doiMetres) : missing};
}

std::string Printable(std::string text) {
  for (char& ch : text)
    if (static_cast<unsigned char>(ch) < 32 || ch == 127) ch = '?';
  return text;
}

// Figures stand right-aligned, texts left-aligned.
bool RightAligned(std::size_t column) { return (column >= 2 && column <= 6) || column == 13; }

// A text field as the table shows it, and never taken by a spreadsheet for a formula: one that
// begins as a formula does is kept as text by a leading apostrophe.
std::string CsvText(const std::string& field) {
  std::string text = Printable(field);
  if (!text.empty() && (text[0] == '=' || text[0] == '+' || text[0] == '-' || text[0] == '@'))
    text.insert(0, 1, '\'');
  return text;
}

std::string CsvField(const std::string& field) {
  if (field.find_first_of(",\"\r\n") == std::string::npos) return field;
  std::string quoted = "\"";
  for (char ch : field) {
    if (ch == '"') quoted += '"';
    quoted += ch;
  }
  return quoted + '"';
}

// The columns a UTF-8 text takes on a terminal: one for each character, not each byte, so that
// a title with an umlaut does not push its row's later columns one to the left.
std::size_t Columns(std::string_view text) {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char ch) {
    return (static_cast<unsigned char>(ch) & 0xC0u) != 0x80u;
  }));
}

constexpr std::size_t kMessageColumn = 8;
static_assert(std::string_view(kColumns[kMessageColumn]) == "message");
// The figures' headings where the table must be narrow, in the columns' order ("" keeps one).
constexpr const char* kShortHeadings[kColumnCount] = {
    "", "", "pts", "lay", "pass", "rms%", "exact%", "", "", "", "", "", "", ""};
// The columns from the array on are the CSV's alone.
constexpr std::size_t kFirstCsvColumn = 10;
static_assert(std::string_view(kColumns[kFirstCsvColumn]) == "array");
// Fewer columns than these for the messages is no help: they are left out instead.
constexpr std::size_t kShortestMessage = 12;
constexpr char kCut[] = "...";

// `text` in at most `columns` columns, with kCut at its end when it is cut.
std::string CutTo(const std::string& text, std::size_t columns) {
  if (Columns(text) <= columns) return text;
  std::string cut;
  std::size_t used = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool starts = (static_cast<unsigned char>(text[i]) & 0xC0u) != 0x80u;
    if (starts && ++used > columns - (sizeof kCut - 1)) break;
    cut += text[i];
  }
  return cut + kCut;
}

std::string Lines(const std::vector<Row>& rows, const std::array<bool, kColumnCount>& shown) {
  std::array<std::size_t, kColumnCount> width{};
  for (const Row& row : rows)
    for (std::size_t c = 0; c < kColumnCount; ++c) width[c] = std::max(width[c], Columns(row[c]));
  std::string text;
  for (const Row& row : rows) {
    std::string line;
    for (std::size_t c = 0; c < kColumnCount; ++c) {
      if (!shown[c]) continue;
      if (c > 0) line += "  ";
      const std::string pad(width[c] - Columns(row[c]), ' ');
      line += RightAligned(c) ? pad + row[c] : row[c] + pad;
    }
    // No blanks at the ends of lines.
    while (!line.empty() && line.back() == ' ') line.pop_back();
    text += line + "\n";
  }
  return text;
}

// The columns of the widest line.
std::size_t Widest(const std::string& text) {
  std::size_t widest = 0, start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    widest = std::max(widest, Columns(std::string_view(text).substr(start, end - start)));
  return widest;
}

}  // namespace

std::string FormatTable(std::span<const SoundingResult> results, std::size_t width,
                        bool* messagesCut) {
  if (messagesCut) *messagesCut = false;
  std::vector<Row> rows;
  Row header;
  for (std::size_t c = 0; c < kColumnCount; ++c) header[c] = kColumns[c];
  rows.push_back(header);
  bool anyMessage = false;
  for (const SoundingResult& r : results) {
    Row row = Fields(r, "-");
    for (std::string& field : row) field = Printable(field);
    anyMessage = anyMessage || !row[kMessageColumn].empty();
    rows.push_back(row);
  }
  std::array<bool, kColumnCount> shown;
  shown.fill(true);
  for (std::size_t c = kFirstCsvColumn; c < kColumnCount; ++c) shown[c] = false;
  std::string text = Lines(rows, shown);
  if (width == 0 || Widest(text) <= width) return text;

  for (std::size_t c = 0; c < kColumnCount; ++c)
    if (*kShortHeadings[c]) rows[0][c] = kShortHeadings[c];
  text = Lines(rows, shown);
  if (Widest(text) <= width) return text;

  // The messages get what the other columns leave, or are left out.
  shown[kMessageColumn] = false;
  const std::size_t others = Widest(Lines(rows, shown));
  shown[kMessageColumn] = true;
  bool cut = false;
  if (others + 2 + kShortestMessage <= width) {
    for (Row& row : rows) {
      std::string shortened = CutTo(row[kMessageColumn], width - others - 2);
      cut = cut || shortened != row[kMessageColumn];
      row[kMessageColumn] = std::move(shortened);
    }
  } else {
    shown[kMessageColumn] = false;
    cut = anyMessage;
  }
  if (messagesCut) *messagesCut = cut;
  return Lines(rows, shown);
}

std::string FormatCsv(std::span<const SoundingResult> results) {
  std::string text;
  for (std::size_t c = 0; c < kColumnCount; ++c) text += (c ? "," : "") + std::string(kColumns[c]);
  text += "\r\n";
  for (const SoundingResult& r : results) {
    const Row row = Fields(r, "");
    // chi2 is one figure; the residuals' list is a text a spreadsheet would compute if it
    // began with a minus sign.
    for (std::size_t c = 0; c < kColumnCount; ++c)
      text += (c ? "," : "") + CsvField(RightAligned(c) || c == 11 ? row[c] : CsvText(row[c]));
    text += "\r\n";
  }
  return text;
}

std::string ProgressLine(std::size_t done, std::size_t count, double seconds) {
  constexpr int kBarWidth = 30;
  const int filled = count == 0 ? kBarWidth : static_cast<int>(kBarWidth * done / count);
  const double rate = seconds > 0 ? static_cast<double>(done) / seconds : 0.0;
  char text[128];
  std::snprintf(text, sizeof text, "\r[%s%s] %zu/%zu  %.1f soundings/s ",
                std::string(static_cast<std::size_t>(filled), '#').c_str(),
                std::string(static_cast<std::size_t>(kBarWidth - filled), '.').c_str(), done, count,
                rate);
  return text;
}

}  // namespace survey
