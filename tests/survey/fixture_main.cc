// Writes the survey tool's test survey into the directory given: survey-fixture DIR; or the
// profile of the section's picture: survey-fixture --profile DIR; or a line of N soundings with a
// fault: survey-fixture --line N DIR.

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "support/survey_fixture.h"

int main(int argc, char** argv) {
  if (argc == 3 && std::string_view(argv[1]) == "--profile") {
    survey_fixture::WriteProfile(argv[2]);
    return 0;
  }
  if (argc == 4 && std::string_view(argv[1]) == "--line") {
    survey_fixture::WriteLine(argv[3], std::atoi(argv[2]));
    return 0;
  }
  if (argc != 2) {
    std::fprintf(stderr, "usage: survey-fixture [--profile | --line N] DIR\n");
    return 2;
  }
  survey_fixture::WriteSurvey(argv[1]);
  return 0;
}
