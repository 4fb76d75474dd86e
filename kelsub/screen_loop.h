#pragma once

#include "keltra/engine_error.h"
#include "platform/console.h"
#include "platform/error.h"

namespace kelsub {

/// The error number both programs' handlers know for a failure of the engine: 11 for a division
/// by zero, 6 for a result beyond the real range, 62 for a text that ends early (input past end),
/// 5 (an illegal function call) for the rest.
constexpr int ErrorNumberOf(keltra::EngineFailure failure) {
  switch (failure) {
    case keltra::EngineFailure::kDivisionByZero: return platform::errc::kDivisionByZero;
    case keltra::EngineFailure::kOutOfRange: return platform::errc::kOverflow;
    case keltra::EngineFailure::kTextEndsEarly: return platform::errc::kInputPastEnd;
    default: return platform::errc::kIllegalFunctionCall;
  }
}

/// A screen draws, asks, and names the screen that comes next. It never calls another screen to
/// come back to it: RunScreenLoop enters the next one, so the stack never grows however long a
/// run lasts. Both programs' screens have this shape (`Program` is the program object).
template <class Program>
struct ScreenStep {
  using Screen = ScreenStep (*)(Program&);
  Screen screen = nullptr;  // null: the run ends
  const char* name = "";    // shown in diagnostics (a test whose key script runs out names it)

  bool ends() const { return screen == nullptr; }
};

/// Runs screens from `first` until one returns a step that ends the run. A MachineError thrown by
/// a screen goes to `onError(program, failed, code)`, the program's error handler, which returns
/// the step to resume at (`failed` itself to try the screen again); so does an EngineError, with
/// its ErrorNumberOf. Nothing else is caught: a scripted run whose keys run out ends the test,
/// naming the screen it was on.
template <class Program, class OnError>
void RunScreenLoop(Program& program, platform::Console& console, ScreenStep<Program> first,
                   OnError onError) {
  ScreenStep<Program> step = first;
  while (!step.ends()) {
    console.setScreenName(step.name);
    try {
      step = step.screen(program);
    } catch (const platform::MachineError& error) {
      console.setScreenName("ErrorHandler");
      step = onError(program, step, error.code());
    } catch (const keltra::EngineError& error) {
      console.setScreenName("ErrorHandler");
      step = onError(program, step, ErrorNumberOf(error.failure()));
    }
  }
}

}  // namespace kelsub
