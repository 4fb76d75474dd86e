#include "kelsub/sounding_file.h"

#include <algorithm>
#include <tuple>

#include "keltra/number_text.h"
#include "platform/error.h"
#include "platform/file_system.h"

namespace kelsub {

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
      throw platform::MachineError(platform::errc::kInputPastEnd, "text item");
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
      throw platform::MachineError(platform::errc::kInputPastEnd, "number item");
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

std::string ComposeFileName(std::string_view directoryName, std::string_view soundingNumber,
                            std::string_view kind) {
  std::string name(directoryName.substr(0, 4));
  name += soundingNumber.substr(0, 4);
  name += '.';
  name += kind;
  return name;
}

std::string ReplaceExtension(std::string_view fileName, std::string_view kind) {
  std::size_t dot = fileName.find('.');
  std::string name(fileName.substr(0, dot));
  name += '.';
  name += kind;
  return name;
}

std::string SoundingPath(std::string_view drive, std::string_view directoryName,
                         std::string_view name) {
  std::string path(drive);
  path += '\\';
  path += directoryName;
  path += '\\';
  path += name;
  return path;
}

std::string PointLine(float first, float second) {
  std::string line = FormatNumber(first);
  // Print zones: the next zone starts after the first number and its trailing blank.
  line.resize((line.size() / kZone + 1) * kZone, ' ');
  line += FormatNumber(second);
  return line;
}

void WriteSoundingFile(platform::FileSystem& files, std::string_view path, std::string_view title,
                       std::string_view unit, const PointArray& spacings,
                       const PointArray& resistivities, int pointCount) {
  std::string out;
  AppendLine(out, title);
  AppendLine(out, unit);
  const int n = HeldToPoints(pointCount);
  for (int i = 1; i <= n; ++i) AppendLine(out, PointLine(spacings[i], resistivities[i]));
  files.writeFile(path, out);
}

SoundingFileHeader ReadSoundingFile(platform::FileSystem& files, std::string_view path,
                                    PointArray& spacings, PointArray& resistivities) {
  const std::string contents = files.readFile(path);
  ItemReader reader(contents);
  SoundingFileHeader header;
  header.title = TitleAsHeld(reader.text());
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

void WriteLayeredModelFile(platform::FileSystem& files, std::string_view path,
                           std::string_view title, std::string_view unit,
                           const LayeredModel& model) {
  std::string out;
  AppendLine(out, title);
  AppendLine(out, unit);
  const int n = HeldToPoints(model.layerCount);
  AppendLine(out, FormatNumber(static_cast<float>(n)));
  for (int i = 1; i <= n; ++i)
    AppendLine(out, PointLine(model.layerDepths[i], model.layerResistivities[i]));
  files.writeFile(path, out);
}

namespace {

// Both layered-model records: the count line, then as many pairs as the record holds. The model
// is changed only once the whole read has succeeded.
template <class Model>
LayeredModelFileHeader ReadLayers(platform::FileSystem& files, std::string_view path,
                                  Model& model) {
  constexpr int kHeld = static_cast<int>(std::tuple_size_v<decltype(model.layerDepths)>) - 1;
  const std::string contents = files.readFile(path);
  ItemReader reader(contents);
  LayeredModelFileHeader header;
  header.title = TitleAsHeld(reader.text());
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

LayeredModelFileHeader ReadLayeredModelFile(platform::FileSystem& files, std::string_view path,
                                            LayeredModel& model) {
  return ReadLayers(files, path, model);
}

LayeredModelFileHeader ReadLayeredModelFile(platform::FileSystem& files, std::string_view path,
                                            LayeredModelAsRead& model) {
  return ReadLayers(files, path, model);
}

}  // namespace kelsub
