#include "survey/files/output_guard.h"

#include <algorithm>
#include <cctype>
#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace survey {

namespace fs = std::filesystem;

namespace {

// Extensions of the files a survey is made of, wherever they stand; and those that are soundings
// only inside a survey directory (the text and CSV soundings), in capitals.
constexpr std::string_view kSurveyExtensions[] = {"FLD", "DGT", "LYR"};
constexpr std::string_view kSoundingTextExtensions[] = {"CSV", "TXT", "TSV", "OHM"};
constexpr std::string_view kContourValuesName = "CONTVAL.DAT";
constexpr std::size_t kHeadBytes = 4096;

std::string Upper(std::string text) {
  for (char& ch : text) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return text;
}

std::string ExtensionOf(const fs::path& path) {
  const std::string extension = path.extension().string();
  return extension.empty() ? "" : Upper(extension.substr(1));
}

bool OneOf(std::string_view word, std::span<const std::string_view> words) {
  return std::find(words.begin(), words.end(), word) != words.end();
}

bool Inside(const fs::path& file, const fs::path& directory);

// Where a write to `path` lands: links at the leaf followed (to a file that may not exist yet),
// then the directories' links; but a link in the survey directory is itself replaced, as the
// writes do there, so it stands for itself.
fs::path Resolved(const fs::path& path, const fs::path& survey) {
  std::error_code ec;
  fs::path at = fs::absolute(path, ec);
  if (ec) return path;
  const fs::path parent = fs::weakly_canonical(at.parent_path(), ec);
  if (!ec && !survey.empty() && Inside(parent / at.filename(), survey))
    return parent / at.filename();
  for (int hop = 0; hop < 40 && fs::is_symlink(at, ec); ++hop) {
    const fs::path target = fs::read_symlink(at, ec);
    if (ec) break;
    at = target.is_absolute() ? target : at.parent_path() / target;
  }
  const fs::path canonical = fs::weakly_canonical(at, ec);
  return ec ? at.lexically_normal() : canonical;
}

bool Inside(const fs::path& file, const fs::path& directory) {
  if (directory.empty()) return false;
  const fs::path relative = file.lexically_relative(directory);
  return !relative.empty() && *relative.begin() != ".." && relative != ".";
}

bool SameFile(const fs::path& a, const fs::path& b) {
  if (a == b) return true;
  std::error_code ec;
  return fs::equivalent(a, b, ec) && !ec;  // hard links
}

// The first bytes of a regular file; none when it cannot be read.
std::optional<std::string> Head(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  std::string head(kHeadBytes, '\0');
  std::size_t got = 0;
  while (got < head.size()) {
    const ssize_t n = ::read(fd, head.data() + got, head.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  head.resize(got);
  return head;
}

std::string_view KindInWords(OutputKind kind) {
  switch (kind) {
    case OutputKind::kCsvTable: return "a CSV table";
    case OutputKind::kJsonResults: return "a JSON of interpretations";
    case OutputKind::kPicture: return "a section picture";
    case OutputKind::kHtmlReport: return "a report";
  }
  return "";
}

// Why `file` is a file of the survey or one the command reads; none when it is neither.
std::optional<std::string> WhyKept(const fs::path& file, const fs::path& survey,
                                   std::span<const InputFile> inputs) {
  const std::string extension = ExtensionOf(file);
  if (OneOf(extension, kSurveyExtensions))
    return "it is a sounding or model file (." + extension + "), which is never written over";
  if (Upper(file.filename().string()) == kContourValuesName)
    return std::string("it is a contour values file, which is never written over");
  if (Inside(file, survey) && OneOf(extension, kSoundingTextExtensions))
    return "it is in the survey directory, where a ." + extension +
           " file is a sounding, which is never written over";
  for (const InputFile& input : inputs)
    if (!input.path.empty() && SameFile(file, Resolved(input.path, {})))
      return "it is the " + std::string(input.option) + " file this command reads";
  return std::nullopt;
}

// Why the existing `file` is not what `kind` writes; none when it is, or holds nothing to lose.
std::optional<std::string> WhyForeign(const fs::path& file, OutputKind kind) {
  std::error_code ec;
  // A link that stands for itself (in the survey directory) is replaced, its file left alone.
  if (fs::is_symlink(fs::symlink_status(file, ec))) return std::nullopt;
  const fs::file_status status = fs::status(file, ec);
  // A FIFO or device is written as it streams, a directory refused when it is written.
  if (ec || !fs::is_regular_file(status)) return std::nullopt;
  if (fs::file_size(file, ec) == 0 && !ec) return std::nullopt;
  const std::optional<std::string> head = Head(file);
  if (!head) return std::string("it cannot be read to tell whether keltra-survey wrote it");
  if (LooksLikeOutput(*head, kind)) return std::nullopt;
  return "it is not " + std::string(KindInWords(kind)) +
         " that keltra-survey wrote (--force writes over it)";
}

std::string_view SkipBlanks(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
    text.remove_prefix(1);
  return text;
}

bool IsCsvTable(std::string_view head) {
  // The first columns of interpret's header, so that a table with more columns at its end is
  // still ours.
  const std::string start = "file,title,points,layers";
  return head.starts_with(start + ",") || head.starts_with(start + "\r") ||
         head.starts_with(start + "\n");
}

bool IsJsonResults(std::string_view head) {
  head = SkipBlanks(head);
  if (!head.starts_with('[')) return false;
  head = SkipBlanks(head.substr(1));
  if (head.starts_with(']')) return SkipBlanks(head.substr(1)).empty();
  if (!head.starts_with('{')) return false;
  return SkipBlanks(head.substr(1)).starts_with("\"file\"");
}

bool IsPng(std::string_view head) {
  constexpr std::string_view kSignature("\x89PNG\r\n\x1a\n", 8);
  const std::string software = std::string("tEXtSoftware") + '\0' + kOutputMark;
  return head.starts_with(kSignature) && head.substr(0, 128).find(software) != std::string::npos;
}

bool IsSvg(std::string_view head) {
  const std::string_view start = head.substr(0, 1024);
  const std::size_t svg = start.find("<svg");
  return svg != std::string::npos && start.find(kSvgMark, svg) != std::string::npos;
}

bool IsHtmlReport(std::string_view head) {
  return SkipBlanks(head).starts_with("<!DOCTYPE html>") &&
         head.find(kHtmlMarkMeta) != std::string::npos;
}

}  // namespace

bool LooksLikeOutput(std::string_view head, OutputKind kind) {
  switch (kind) {
    case OutputKind::kCsvTable: return IsCsvTable(head);
    case OutputKind::kJsonResults: return IsJsonResults(head);
    case OutputKind::kPicture: return IsPng(head) || IsSvg(head);
    case OutputKind::kHtmlReport: return IsHtmlReport(head);
  }
  return false;
}

std::optional<std::string> WhyNotWriteOver(const fs::path& surveyDirectory,
                                           std::span<const OutputFile> outputs,
                                           std::span<const InputFile> inputs, bool force) {
  std::error_code ec;
  fs::path survey = fs::weakly_canonical(fs::absolute(surveyDirectory), ec);
  if (ec) survey = fs::absolute(surveyDirectory).lexically_normal();
  auto refusal = [](const OutputFile& output, const std::string& why) {
    return "will not write " + std::string(output.option) + " over " + output.path.string() + ": " +
           why;
  };
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    const OutputFile& output = outputs[i];
    if (output.path.empty()) continue;
    const fs::path file = Resolved(output.path, survey);
    if (const auto why = WhyKept(file, survey, inputs)) return refusal(output, *why);
    for (std::size_t j = 0; j < i; ++j)
      if (!outputs[j].path.empty() && SameFile(file, Resolved(outputs[j].path, survey)))
        return refusal(output, "it is the " + std::string(outputs[j].option) +
                                   " file too, and one would replace the other");
    if (force) continue;
    if (const auto why = WhyForeign(file, output.kind)) return refusal(output, *why);
  }
  return std::nullopt;
}

}  // namespace survey
