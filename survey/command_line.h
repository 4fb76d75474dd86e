#pragma once

// The command line of keltra-survey: `interpret DIR [options]`, `section DIR -o FILE [options]`,
// `report DIR -o FILE.html [options]`, `--help` and `--version`. A wrong command line is a
// UsageError with a one-line message; the program prints it with the usage and exits with status 2.

#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "survey/interpret/interpret_options.h"
#include "survey/section/section.h"

namespace survey {

inline constexpr char kProgramName[] = "keltra-survey";

enum class PictureFormat { kPng, kSvg };

/// What `section` and `report` both take: the survey directory, the file they write and the
/// files they read besides the survey.
struct SurveyDrawingFiles {
  std::string directory;
  std::string output;
  std::string positionsPath;  // empty: columns in order of sounding number
  std::string contoursPath;   // empty: "contval.dat" in the working directory, or the presets
  std::string jsonPath;       // empty: the LYR files alone; else interpret's JSON
  bool force = false;         // -o may write over a file that is not what the command writes
};

struct SectionCommand : SurveyDrawingFiles {
  PictureFormat format = PictureFormat::kPng;
  SectionOptions options;  // --depth, --title (UTF-8), --range, --width, --height
};

/// Which soundings the report gives a panel of their own: every one, those whose status is
/// check or failed, or none (the section, pseudosection and table are always for all).
enum class Panels { kAll, kCheck, kNone };

struct ReportCommand : SurveyDrawingFiles {
  std::string title;                               // empty: one made from the survey area
  std::optional<std::pair<double, double>> range;  // the colour scale, ohm-m
  Panels panels = Panels::kAll;                    // which soundings get a panel
};

struct CommandLine {
  enum class Action { kHelp, kVersion, kInterpret, kSection, kReport };
  Action action = Action::kHelp;
  InterpretCommand interpret;
  SectionCommand section;
  ReportCommand report;
};

class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// The arguments after the program's name. Options may stand before or after DIR; "--name=value"
/// and "--name value" are the same, "-j8" and "-j 8" too; "--" ends the options.
CommandLine ParseCommandLine(std::span<const std::string_view> arguments);

/// The usage lines (for a wrong command line) and the whole help text.
std::string UsageText();
std::string HelpText();

}  // namespace survey
