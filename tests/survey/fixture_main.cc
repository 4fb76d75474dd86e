// Writes the survey tool's test survey into the directory given: survey-fixture DIR; or the
// profile of the section's picture: survey-fixture --profile DIR.

#include <cstdio>
#include <string_view>

#include "support/survey_fixture.h"

namespace {

constexpr char kUsage[] =
    "usage: survey-fixture [--profile] DIR\n"
    "Writes a test survey made from exact curves into DIR; with --profile, the profile of the\n"
    "section's picture.\n";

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
  // An option it does not know is refused, never taken for the directory to fill.
  if (argc != 2 || first.empty() || first[0] == '-') {
    std::fputs(kUsage, stderr);
    return 2;
  }
  survey_fixture::WriteSurvey(argv[1]);
  return 0;
}
