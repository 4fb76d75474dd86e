// A field curve read off at 1/8 decade and interpreted by the smooth method, as KELTRA does:
// one layer per digitized point, the misfit against the digitized curve.
#include <cstdio>

#include "keltra/engine.h"
#include "keltra/engine_error.h"

int main() {
  // A Wenner sounding over 100 ohm-m above 20 ohm-m: spacings in metres, readings in ohm-m.
  keltra::Curve field;
  for (float a : {1.0f, 1.5f, 2.0f, 3.0f, 4.5f, 6.0f, 8.0f, 12.0f, 18.0f, 25.0f, 40.0f, 60.0f}) {
    field.spacings.push_back(a);
    field.resistivities.push_back(20.0f + 80.0f / (1.0f + (a / 6.0f) * (a / 6.0f)));
  }
  try {
    const keltra::Digitized digitized = keltra::Digitize(field);
    int iterations = 0;
    const keltra::Result result =
        keltra::Interpret(digitized.curve, {}, [&](const keltra::Progress& p) {
          if (p.event == keltra::Progress::Event::kIteration) ++iterations;
        });
    const std::vector<double> depths = result.earth.depths();
    std::printf("%zu layers, misfit %.3f %% after %d iterations\n", result.earth.layers(),
                static_cast<double>(result.fieldCurveRms), iterations);
    for (std::size_t i = 0; i < result.earth.layers(); ++i) {
      if (i < depths.size())
        std::printf("layer %2zu  %10.4f ohm-m  to %9.4f m\n", i, result.earth.resistivities[i],
                    depths[i]);
      else
        std::printf("layer %2zu  %10.4f ohm-m  below\n", i, result.earth.resistivities[i]);
    }
    // A curve that was never digitized is refused, in words.
    keltra::Interpret(field);
    return 1;
  } catch (const keltra::EngineError& error) {
    std::printf("refused: %s\n", error.what());
    return 0;
  }
}
