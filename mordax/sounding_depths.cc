#include <optional>
#include <string>

#include "kelsub/console_routines.h"
#include "kelsub/sounding_file.h"
#include "keltra/detail/contour_curve.h"
#include "mordax/contour_table.h"
#include "mordax/error_handler.h"
#include "mordax/screens.h"
#include "platform/error.h"

namespace mordax {

using keltra::BuildResistivityCurve;
using keltra::FindContourDepths;
using keltra::kMaxCurveLayers;
using keltra::kMinCurveLayers;
using keltra::ModelProblem;
using keltra::UsableModel;

namespace {

// Tells the operator why the chosen file gives no table; the list comes back after a key.
Step Refused(Mordax& mordax, const std::string& message) {
  platform::Console& console = mordax.machine.console;
  kelsub::TextScreen(console);
  console.beep();
  kelsub::PrintCentred(console, 15, message);
  kelsub::PressAnyKey(console);
  return {SelectSounding, "SelectSounding"};
}

// The model's header, or nothing when the reader refuses what the file holds (a short file, an
// item that is no number, far more bytes than any model has: `tooLarge`): that is this file's
// fault, told as such. A drive that is not ready and a file that is gone are thrown on, to the
// handler.
std::optional<keltra::LayeredModelFileHeader> ReadModel(Mordax& mordax, const std::string& path,
                                                        bool& tooLarge) {
  try {
    return kelsub::ReadLayeredModelFile(mordax.machine.files, path, mordax.state.model);
  } catch (const platform::MachineError& e) {
    int code = e.code();
    if (code == platform::errc::kDiskNotReady || code == platform::errc::kFileNotFound ||
        code == platform::errc::kPathNotFound)
      throw;
    tooLarge = code == platform::errc::kFileTooLarge;
    return std::nullopt;
  }
}

}  // namespace

Step ContourDepthsOfSounding(Mordax& mordax) {
  MordaxState& state = mordax.state;
  const std::string path = OnDrive(state, state.dataDirectory + "\\" + state.choice);
  std::optional<keltra::LayeredModelFileHeader> header;
  bool tooLarge = false;
  ProbeResult file = Probe(mordax, {ContourDepthsOfSounding, "ContourDepthsOfSounding"},
                           [&] { header = ReadModel(mordax, path, tooLarge); });
  if (file.resume) return *file.resume;
  if (!file.answered) {
    return Refused(mordax, " FILE " + state.choice + " NOT FOUND ");
  }
  if (tooLarge) return Refused(mordax, " " + state.choice + " IS OVER 1 MB: NO MODEL FILE ");
  if (!header) return Refused(mordax, " FILE " + state.choice + " CANNOT BE READ ");
  state.title = header->title;
  state.unit = header->unit;

  const keltra::LayeredModelAsRead& model = state.model;
  // The reader holds at most its arrays' layers: a longer model is refused, not cut short.
  int layers = header->layerCountInFile > keltra::kMaxLayersRead ? header->layerCountInFile
                                                                 : model.layerCount;
  ModelProblem problem = layers > keltra::kMaxLayersRead
                             ? ModelProblem::kTooManyLayers
                             : UsableModel(model.layerDepths, model.layerResistivities, layers);
  switch (problem) {
    case ModelProblem::kTooFewLayers:
      return Refused(mordax, " " + state.choice + " HAS FEWER THAN " +
                                 std::to_string(kMinCurveLayers) + " LAYERS ");
    case ModelProblem::kTooManyLayers:
      return Refused(mordax, " " + state.choice + " HAS MORE THAN " +
                                 std::to_string(kMaxCurveLayers) + " LAYERS ");
    case ModelProblem::kBadValues:
    case ModelProblem::kDepthsOutOfRange:
      return Refused(mordax,
                     " " + state.choice + " HOLDS A DEPTH OR RESISTIVITY THAT IS NOT USABLE ");
    case ModelProblem::kUsable: break;
  }
  BuildResistivityCurve(model.layerDepths, model.layerResistivities, model.layerCount, state.curve);
  FindContourDepths(state.curve, state.contours, state.found);
  ShowContourDepths(mordax);
  kelsub::PressAnyKey(mordax.machine.console);
  return {SelectSounding, "SelectSounding"};
}

}  // namespace mordax
