#include "survey/interpret/readings_fit.h"

#include "keltra/engine_error.h"
#include "survey/interpret/sounding_interpretation.h"

namespace survey {

ReadingsFit FitReadings(std::span<const keltra::Reading>, keltra::ArrayKind,
                        const InterpretCommand&) {
  throw keltra::EngineError(keltra::EngineFailure::kInvalidInput,
                            "the fits of any array's readings are not in this build yet");
}

}  // namespace survey
