// The depths where a layered earth's resistivity passes contour values, as MORDAX tabulates them.
#include <cstdio>
#include <vector>

#include "keltra/contour_depths.h"
#include "keltra/engine_error.h"

int main() {
  const keltra::Earth earth{{80, 8, 400, 30}, {2, 7, 41}};
  for (const keltra::ContourCrossing& c : keltra::ContourCrossings(earth, {{5, 10, 20, 50, 100}}))
    std::printf("value %.9g depth %.9g\n", c.value, c.depth);
  // Values out of order would lose crossings: they are refused, in words.
  try {
    keltra::ContourCrossings(earth, std::vector<double>{10, 5});
    return 1;
  } catch (const keltra::EngineError& error) {
    std::printf("refused: %s\n", error.what());
  }
  return 0;
}
