// Interprets a two-layer curve through the engine's plain way in and prints its first and last
// layer, the misfit and the count of progress events; a curve no earth gives must fail in words.
#include <cstdio>

#include "keltra/engine.h"
#include "keltra/engine_error.h"

int main() {
  keltra::Curve field;
  for (float a : {1.0f, 1.5f, 2.0f, 3.0f, 4.5f, 6.0f, 8.0f, 12.0f, 18.0f, 25.0f, 40.0f, 60.0f}) {
    field.spacings.push_back(a);
    field.resistivities.push_back(20.0f + 80.0f / (1.0f + (a / 6.0f) * (a / 6.0f)));
  }
  int events = 0;
  const keltra::Result result = keltra::Interpret(keltra::Digitize(field).curve, {},
                                                  [&](const keltra::Progress&) { ++events; });
  std::printf("layers %zu top %.1f bottom %.1f rms %.3f events %d\n", result.earth.layers(),
              result.earth.resistivities.front(), result.earth.resistivities.back(),
              static_cast<double>(result.fieldCurveRms), events);
  field.spacings[0] = 0;
  try {
    keltra::Digitize(field);
  } catch (const keltra::EngineError& e) {
    std::printf("refused: %s\n", e.what());
    return 0;
  }
  return 1;
}
