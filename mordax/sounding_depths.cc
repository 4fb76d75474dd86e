#include <string>

#include "kelsub/console_routines.h"
#include "kelsub/sounding_file.h"
#include "mordax/contour_table.h"
#include "mordax/error_handler.h"
#include "mordax/screens.h"
#include "platform/error.h"

namespace mordax {

namespace {

// Tells the operator why the chosen file gives no table; the list comes back after a key.
Step Refused(Mordax& mordax, const std::string& message) {
  platform::Console& console = mordax.machine.console;
  kelsub::TextScreen(console);
  console.beep();
  kelsub::PrintCentred(console, 15, message);
  kelsub::PressAnyKey(console);
  return {SelectSounding};
}

}  // namespace

Step ContourDepthsOfSounding(Mordax& mordax) {
  MordaxState& state = mordax.state;
  const std::string path = state.driveLetter + ":\\" + state.dataDirectory + "\\" + state.choice;
  kelsub::LayeredModelFileHeader header;
  for (;;) {
    try {
      header = kelsub::ReadLayeredModelFile(mordax.machine.files, path, state.model);
      break;
    } catch (const platform::MachineError& e) {
      int code = e.code();
      if (code == platform::errc::kDiskNotReady) {
        Resume resume = MordaxErrorHandler(mordax, code);
        if (resume == Resume::kRetry) continue;
        return {SelectDrive};
      }
      state.lastError = -1;  // reported here, so that no later step takes it for its own
      if (code == platform::errc::kFileNotFound || code == platform::errc::kPathNotFound)
        return Refused(mordax, " FILE " + state.choice + " NOT FOUND ");
      return Refused(mordax, " FILE " + state.choice + " CANNOT BE READ ");
    }
  }
  state.title = header.title;
  state.unit = header.unit;

  const kelsub::LayeredModelAsRead& model = state.model;
  // The reader holds at most its arrays' layers: a longer model is refused, not cut short.
  int layers = header.layerCountInFile > kelsub::kMaxLayersRead ? header.layerCountInFile
                                                                : model.layerCount;
  ModelProblem problem = layers > kelsub::kMaxLayersRead
                             ? ModelProblem::kTooManyLayers
                             : UsableModel(model.layerDepths, model.layerResistivities, layers);
  switch (problem) {
    case ModelProblem::kTooFewLayers:
      return Refused(mordax, " " + state.choice + " HAS FEWER THAN " +
                                 std::to_string(kMinCurveLayers) + " LAYERS ");
    case ModelProblem::kTooManyLayers:
      return Refused(mordax, " " + state.choice + " HAS MORE THAN " +
                                 std::to_string(kMaxCurveLayers) +
                                 " LAYERS ");
    case ModelProblem::kBadValues:
      return Refused(mordax, " " + state.choice + " HOLDS A DEPTH OR RESISTIVITY THAT IS NOT USABLE ");
    case ModelProblem::kUsable:
      break;
  }
  BuildResistivityCurve(model.layerDepths, model.layerResistivities, model.layerCount, state.curve);
  FindContourDepths(state.curve, state.contours, state.found);
  ShowContourDepths(mordax);
  kelsub::PressAnyKey(mordax.machine.console);
  return {SelectSounding};
}

}  // namespace mordax
