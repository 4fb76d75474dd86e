// Writes the survey tool's test survey into the directory given: survey-fixture DIR.

#include <cstdio>

#include "support/survey_fixture.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: survey-fixture DIR\n");
    return 2;
  }
  survey_fixture::WriteSurvey(argv[1]);
  return 0;
}
