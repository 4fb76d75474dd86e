// Writes the survey tool's test survey into the directory given: survey-fixture DIR; the
// profile of the section's picture: survey-fixture --profile DIR; a line of N soundings with a
// fault: survey-fixture --line N DIR; or the survey of several arrays: survey-fixture --arrays
// DIR.

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "support/survey_fixture.h"

namespace {

constexpr char kUsage[] =
    "usage: survey-fixture [--profile | --line N | --arrays] DIR\n"
    "Writes a test survey made from exact curves into DIR; with --profile, the profile of the\n"
    "section's picture; with --line N, a line of N soundings with a fault; with --arrays, a\n"
    "survey of several arrays' sounding files.\n";

}  // namespace

int main(int argc, char** argv) {
  const std::string_view first = argc > 1 ? argv[1] : "";
  if (argc == 2 && (first == "--help" || first == "-h")) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (argc == 3 && first == "--profile" && argv[2][0] != '\0' && argv[2][0] != '-') {
    survey_fixture::WriteProfile(argv[2]);
    return 0;
  }
  if (argc == 3 && first == "--arrays" && argv[2][0] != '\0' && argv[2][0] != '-') {
    survey_fixture::WriteArraySurvey(argv[2]);
    return 0;
  }
  if (argc == 4 && first == "--line") {
    char* end = nullptr;
    const long count = std::strtol(argv[2], &end, 10);
    if (*end == '\0' && count > 0 && count <= 100000 && argv[3][0] != '\0' && argv[3][0] != '-') {
      survey_fixture::WriteLine(argv[3], static_cast<int>(count));
      return 0;
    }
  }
  // An option it does not know is refused, never taken for the directory to fill.
  if (argc != 2 || first.empty() || first[0] == '-') {
    std::fputs(kUsage, stderr);
    return 2;
  }
  survey_fixture::WriteSurvey(argv[1]);
  return 0;
}
