#pragma once

// The check that an output option (--csv, --json, -o) writes over nothing it should not: no file
// of the survey, no file a command reads, and no file that is not already what the option writes
// (--force allows the last alone). It runs before any work, so a refusal leaves every file as it
// was.

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace survey {

/// What an output option writes, which an existing file must already be to be written over.
enum class OutputKind {
  kCsvTable,     // interpret's CSV, our header first
  kJsonResults,  // interpret's JSON, an array of our records
  kPicture,      // the section as PNG or SVG, with our mark
  kHtmlReport,   // the report's page, with our mark
};

struct OutputFile {
  std::string_view option;  // "--csv", as the refusal names it
  std::filesystem::path path;
  OutputKind kind;
};

struct InputFile {
  std::string_view option;  // "--positions"
  std::filesystem::path path;
};

/// The mark of our own pictures and pages: the PNG's Software text, the SVG's metadata and the
/// page's generator.
inline constexpr char kOutputMark[] = "keltra-survey";
inline constexpr char kSvgMark[] = "<metadata>drawn by keltra-survey</metadata>";
inline constexpr char kHtmlMarkMeta[] = "<meta name=\"generator\" content=\"keltra-survey\">";

/// Why one of `outputs` may not be written, in words that name the option and the file; none when
/// all may. `surveyDirectory` is the survey the command reads; `inputs` the files it reads besides.
/// A file of the survey (a sounding or model file, the contour values), an input, or two outputs on
/// one file are always refused; an existing file that is not what its option writes is refused
/// unless `force`.
std::optional<std::string> WhyNotWriteOver(const std::filesystem::path& surveyDirectory,
                                           std::span<const OutputFile> outputs,
                                           std::span<const InputFile> inputs, bool force);

/// True when `head`, the start of a file, is what `kind` writes.
bool LooksLikeOutput(std::string_view head, OutputKind kind);

}  // namespace survey
