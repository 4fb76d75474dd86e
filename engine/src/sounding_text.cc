#include "keltra/detail/sounding_text.h"

#include <algorithm>
#include <tuple>

#include "keltra/detail/number_text.h"
#include "keltra/engine_error.h"

namespace keltra {

namespace {

constexpr std::size_t kZone = 14;
constexpr std::string_view kLineEnd = "\r\n";

// Item-by-item reading of a whole file's text.
class ItemReader {
 public:
  // A DOS end-of-file mark (Ctrl-Z) ends the text where it stands.
  explicit ItemReader(std::string_view text) : text_(text.substr(0, text.find('\x1a'))) {}

  // Only blanks and line ends remain: a trailing blank line is not a point.
  bool atEnd() const {
    return std::all_of(text_.begin() + static_cast<std::ptrdiff_t>(pos_), text_.end(), isSpace);
  }

  std::string text() {
    if (pos_ >= text_.size())
      throw keltra::EngineError(keltra::EngineFailure::kTextEndsEarly,
                                "the text ends before its title or unit");
    while (pos_ < text_.size() && isBlank(text_[pos_])) ++pos_;
    std::size_t start = pos_;
    while (pos_ < text_.size() && !isLineEnd(text_[pos_])) ++pos_;
    // Trailing blanks of a hand-edited line would shift every heading the text goes into.
    std::size_t end = pos_;
    while (end > start && isBlank(text_[end - 1])) --end;
    std::string item(text_.substr(start, end - start));
    skipLineEnd();
    return item;
  }

  float number() {
    while (pos_ < text_.size() && isSpace(text_[pos_])) ++pos_;
    if (pos_ >= text_.size())
      throw keltra::EngineError(keltra::EngineFailure::kTextEndsEarly,
                                "the text ends inside a point");
    std::size_t start = pos_;
    while (pos_ < text_.size() && !isSpace(text_[pos_]) && text_[pos_] != ',') ++pos_;
    float value = ValueOf(text_.substr(start, pos_ - start));
    // Blanks before a comma belong to the separator ("2 , 20").
    std::size_t after = pos_;
    while (after < text_.size() && isBlank(text_[after])) ++after;
    if (after < text_.size() && text_[after] == ',') pos_ = after + 1;
    return value;
  }

 private:
  static bool isBlank(char c) { return c == ' ' || c == '\t'; }
  static bool isLineEnd(char c) { return c == '\r' || c == '\n'; }
  static bool isSpace(char c) { return isBlank(c) || isLineEnd(c); }

  void skipLineEnd() {
    if (pos_ < text_.size() && text_[pos_] == '\r') ++pos_;
    if (pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
};

int HeldToPoints(int count) { return std::clamp(count, 0, kMaxPoints); }

void AppendLine(std::string& out, std::string_view line) {
  out += line;
  out += kLineEnd;
}

}  // namespace

std::string TitleAsHeld(std::string title) {
  if (title.size() <= kMaxTitleLength) return title;
  title.resize(kMaxTitleLength);
  // Blanks it then ends with would not read back from a file.
  while (!title.empty() && (title.back() == ' ' || title.back() == '\t')) title.pop_back();
  return title;
}

std::string PointLine(float first, float second) {
  std::string line = FormatNumber(first);
  // Print zones: the next zone starts after the first number and its trailing blank.
  line.resize((line.size() / kZone + 1) * kZone, ' ');
  line += FormatNumber(second);
  return line;
}

std::string SoundingText(std::string_view title, std::string_view unit, const PointArray& spacings,
                         const PointArray& resistivities, int pointCount) {
  std::string out;
  AppendLine(out, title);
  AppendLine(out, unit);
  const int n = HeldToPoints(pointCount);
  for (int i = 1; i <= n; ++i) AppendLine(out, PointLine(spacings[i], resistivities[i]));
  return out;
}

SoundingFileHeader ReadSoundingText(std::string_view text, PointArray& spacings,
                                    PointArray& resistivities) {
  ItemReader reader(text);
  SoundingFileHeader header;
  header.title = reader.text();
  header.unit = reader.text();
  // Read into copies, so that a file that fails half-way leaves the caller's points unchanged.
  PointArray a = spacings;
  PointArray rho = resistivities;
  int n = 0;
  while (n < kMaxPoints && !reader.atEnd()) {
    ++n;
    a[n] = reader.number();
    rho[n] = reader.number();
  }
  spacings = a;
  resistivities = rho;
  header.pointCount = static_cast<std::int16_t>(n);
  return header;
}

std::vector<std::pair<float, float>> ReadAllSoundingPoints(std::string_view text) {
  ItemReader reader(text);
  reader.text();  // the title
  reader.text();  // the unit
  std::vector<std::pair<float, float>> points;
  while (!reader.atEnd()) {
    const float spacing = reader.number();
    points.emplace_back(spacing, reader.number());
  }
  return points;
}

int SoundingPointCount(std::string_view text) {
  ItemReader reader(text);
  try {
    reader.text();  // the title
    reader.text();  // the unit
  } catch (const keltra::EngineError&) {
    return 0;
  }
  int items = 0;
  for (; !reader.atEnd(); ++items) reader.number();
  return items / 2;
}

std::string LayeredModelText(std::string_view title, std::string_view unit,
                             const LayeredModel& model) {
  std::string out;
  AppendLine(out, title);
  AppendLine(out, unit);
  const int n = HeldToPoints(model.layerCount);
  AppendLine(out, FormatNumber(static_cast<float>(n)));
  for (int i = 1; i <= n; ++i)
    AppendLine(out, PointLine(model.layerDepths[i], model.layerResistivities[i]));
  return out;
}

namespace {

// Both layered-model records: the count line, then as many pairs as the record holds. The model
// is changed only once the whole read has succeeded.
template <class Model>
LayeredModelFileHeader ReadLayers(std::string_view text, Model& model) {
  constexpr int kHeld = static_cast<int>(std::tuple_size_v<decltype(model.layerDepths)>) - 1;
  ItemReader reader(text);
  LayeredModelFileHeader header;
  header.title = reader.text();
  header.unit = reader.text();
  header.layerCountInFile = RoundToInteger(reader.number());
  const int n = std::clamp<int>(header.layerCountInFile, 0, kHeld);
  Model read = model;
  for (int i = 1; i <= n; ++i) {
    read.layerDepths[static_cast<std::size_t>(i)] = reader.number();
    read.layerResistivities[static_cast<std::size_t>(i)] = reader.number();
  }
  read.layerCount = static_cast<std::int16_t>(n);
  model = read;
  return header;
}

}  // namespace

LayeredModelFileHeader ReadLayeredModelText(std::string_view text, LayeredModel& model) {
  return ReadLayers(text, model);
}

LayeredModelFileHeader ReadLayeredModelText(std::string_view text, LayeredModelAsRead& model) {
  return ReadLayers(text, model);
}

}  // namespace keltra
