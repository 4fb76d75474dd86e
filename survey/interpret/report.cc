#include "survey/interpret/report.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

namespace survey {

namespace {

constexpr std::size_t kColumnCount = std::size(kColumns);
// The table ends at the method: the depth of investigation is for the CSV's readers.
constexpr std::size_t kTableColumns = kColumnCount - 1;
using Row = std::array<std::string, kColumnCount>;

std::string Fixed(double value) {
  char text[48];
  std::snprintf(text, sizeof text, "%.3f", value);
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
          interpreted && r.doiMetres ? Fixed(*r.doiMetres) : missing};
}

std::string Printable(std::string text) {
  for (char& ch : text)
    if (static_cast<unsigned char>(ch) < 32 || ch == 127) ch = '?';
  return text;
}

// Figures stand right-aligned, texts left-aligned.
bool RightAligned(std::size_t column) { return column >= 2 && column <= 6; }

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

}  // namespace

std::string FormatTable(std::span<const SoundingResult> results) {
  std::vector<Row> rows;
  Row header;
  for (std::size_t c = 0; c < kTableColumns; ++c) header[c] = kColumns[c];
  rows.push_back(header);
  for (const SoundingResult& r : results) {
    Row row = Fields(r, "-");
    for (std::string& field : row) field = Printable(field);
    rows.push_back(row);
  }
  std::array<std::size_t, kTableColumns> width{};
  for (const Row& row : rows)
    for (std::size_t c = 0; c < kTableColumns; ++c) width[c] = std::max(width[c], Columns(row[c]));
  std::string text;
  for (const Row& row : rows) {
    std::string line;
    for (std::size_t c = 0; c < kTableColumns; ++c) {
      if (c > 0) line += "  ";
      const std::string pad(width[c] - Columns(row[c]), ' ');
      // The last column is not padded: no blanks at the ends of lines.
      line += RightAligned(c) ? pad + row[c] : (c + 1 == kTableColumns ? row[c] : row[c] + pad);
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    text += line + "\n";
  }
  return text;
}

std::string FormatCsv(std::span<const SoundingResult> results) {
  std::string text;
  for (std::size_t c = 0; c < kColumnCount; ++c) text += (c ? "," : "") + std::string(kColumns[c]);
  text += "\r\n";
  for (const SoundingResult& r : results) {
    const Row row = Fields(r, "");
    for (std::size_t c = 0; c < kColumnCount; ++c)
      text += (c ? "," : "") + CsvField(RightAligned(c) ? row[c] : CsvText(row[c]));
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
