#include "keltra/engine_error.h"

namespace keltra {

void ThrowDivisionByZero(const char* what) {
  throw EngineError(EngineFailure::kDivisionByZero, std::string("division by zero: ") + what);
}

}  // namespace keltra
