#include "survey/interpret/readings_fit.h"

#include "keltra/engine_error.h"
#include "keltra/exact_response.h"
#include "survey/interpret/sounding_interpretation.h"

namespace survey {

std::vector<double> ExactResponseAt(const keltra::Earth& earth,
                                    std::span<const keltra::Electrodes> electrodes) {
  std::vector<double> spacings;
  for (const keltra::Electrodes& e : electrodes) {
    if (!keltra::MakesArray(keltra::ArrayKind::kWenner, e))
      throw keltra::EngineError(keltra::EngineFailure::kInvalidInput,
                                "the exact response of arrays other than Wenner is not in this "
                                "build yet");
    spacings.push_back(keltra::ArraySpacing(keltra::ArrayKind::kWenner, e));
  }
  return ExactWennerResponse(LayeredEarth{earth.resistivities, earth.thicknesses}, spacings);
}

ReadingsFit FitReadings(std::span<const keltra::Reading>, keltra::ArrayKind,
                        const InterpretCommand&) {
  throw keltra::EngineError(keltra::EngineFailure::kInvalidInput,
                            "the fits of any array's readings are not in this build yet");
}

}  // namespace survey
