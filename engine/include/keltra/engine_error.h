#pragma once

#include <stdexcept>
#include <string>

#include "keltra/export.h"

namespace keltra {

/// What made the engine give up, for a caller that acts on it (the programs map it to their own
/// error numbers at their edge); the words for a person are the error's what().
enum class EngineFailure {
  kNotPositive,      // the logarithm of a spacing, resistivity or depth that is not positive
  kDivisionByZero,   // a repeated spacing, layers per cycle 0, a value of 0, no points
  kOutOfRange,       // a depth or misfit beyond the single-precision range
  kNoPossibleModel,  // the curve's very first model is already impossible (it falls too fast)
  kInvalidInput,     // arguments that describe no curve or earth (lengths that do not match)
  kTextEndsEarly,    // a sounding or model text that ends inside an item
};

/// The engine's one exception: what failed, in words that name the argument, the point (counted
/// from 0) and the value where there is one, and its kind. Every public function of the engine
/// fails with it and nothing else, but for std::bad_alloc.
class KELTRA_ENGINE_EXPORT EngineError : public std::runtime_error {
 public:
  EngineError(EngineFailure failure, const std::string& message)
      : std::runtime_error(message), failure_(failure) {}
  EngineFailure failure() const { return failure_; }

 private:
  EngineFailure failure_;
};

}  // namespace keltra
