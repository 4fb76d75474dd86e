/*
 * Builds the engine's error messages and throws them as EngineError, with a failure kind that
 * tells callers a non-positive number or a zero divisor from other invalid input. Messages about
 * one value share BadValueText, and through it BadNumber; the Check functions return silently when
 * the input passes.
 */
#include "keltra/engine_error.h"

#include <charconv>
#include <cmath>

#include "checks.h"

namespace keltra {

std::string BadNumber(double value) {
  char number[32];
  // A single-precision value (a curve's) in its own shortest form: 1.2, not 1.2000000476837158.
  const auto single = static_cast<float>(value);
  // A double that survives the trip through float is printed as a float. 0.1 given as a double
  // does not survive it and is printed as a double, also as 0.1. The shortest form of a double
  // takes at most 24 characters, so the buffer suffices.
  const auto end = static_cast<double>(single) == value
                       ? std::to_chars(number, number + sizeof number, single).ptr
                       : std::to_chars(number, number + sizeof number, value).ptr;
  // to_chars writes no terminating zero, so the end pointer sets the length.
  return std::string(number, end);
}

std::string BadValueText(std::string_view argument, std::size_t index, double value,
                         std::string_view problem) {
  return std::string(argument) + "[" + std::to_string(index) + "] = " + BadNumber(value) + ": " +
         std::string(problem);
}

void ThrowBadValue(std::string_view argument, std::size_t index, double value,
                   std::string_view problem) {
  throw EngineError(EngineFailure::kInvalidInput, BadValueText(argument, index, value, problem));
}

void ThrowNotPositive(std::string_view argument, std::size_t index, double value) {
  throw EngineError(EngineFailure::kNotPositive,
                    BadValueText(argument, index, value, "must be a positive number"));
}

void ThrowDivisionByZero(const char* what) {
  throw EngineError(EngineFailure::kDivisionByZero, std::string("division by zero: ") + what);
}

void CheckSameLength(std::string_view first, std::size_t firstSize, std::string_view second,
                     std::size_t secondSize) {
  // The first list is the reference and the second gets the blame: "resistivities has 2 values but
  // spacings has 3".
  if (firstSize != secondSize)
    throw EngineError(EngineFailure::kInvalidInput,
                      std::string(second) + " has " + std::to_string(secondSize) + " values but " +
                          std::string(first) + " has " + std::to_string(firstSize));
}

// Stops at the first bad value: 3, 0, -1 reports index 1. An empty span passes.
void CheckPositive(std::string_view argument, std::span<const double> values) {
  for (std::size_t i = 0; i < values.size(); ++i)
    if (!(values[i] > 0) || !std::isfinite(values[i])) ThrowNotPositive(argument, i, values[i]);
}

}  // namespace keltra
