/*
 * Composes the what() texts of both exceptions.
 */
#include "platform/error.h"

namespace platform {

// Code 53 with detail X reads "error 53: X"; an empty detail drops the colon too.
MachineError::MachineError(int code, const std::string& detail)
    : std::runtime_error("error " + std::to_string(code) + (detail.empty() ? "" : ": " + detail)),
      code_(code) {}

ScriptExhausted::ScriptExhausted(const std::string& screen)
    : std::runtime_error("the key script ran out on screen '" + screen + "'") {}

}  // namespace platform
