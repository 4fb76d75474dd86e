#pragma once

// The engine's own checks of its arguments and its one way of saying what was wrong: the
// argument, the point counted from 0 and the value. Not installed.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "keltra/engine_error.h"

namespace keltra {

/// The shortest text that reads back as `value` (as a float when it is one).
std::string BadNumber(double value);

/// "ARGUMENT[INDEX] = VALUE: PROBLEM", the value in the shortest form that reads back.
std::string BadValueText(std::string_view argument, std::size_t index, double value,
                         std::string_view problem);

/// Throws EngineError kInvalidInput with BadValueText.
[[noreturn]] void ThrowBadValue(std::string_view argument, std::size_t index, double value,
                                std::string_view problem);

/// Throws EngineError kNotPositive: "ARGUMENT[INDEX] = VALUE: must be a positive number".
[[noreturn]] void ThrowNotPositive(std::string_view argument, std::size_t index, double value);

/// Throws EngineError kDivisionByZero: "division by zero: " and `what` was zero.
[[noreturn]] void ThrowDivisionByZero(const char* what);

/// Throws kInvalidInput unless `second` has as many values as `first`, naming both.
void CheckSameLength(std::string_view first, std::size_t firstSize, std::string_view second,
                     std::size_t secondSize);

/// Throws kNotPositive at the first value that is not a positive finite number.
void CheckPositive(std::string_view argument, std::span<const double> values);

}  // namespace keltra
