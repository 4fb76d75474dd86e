/*
 * Runs the questions asked over a plotted sounding and picks the step that follows. Both entry
 * points share Review and differ only in whether the curve is drawn first. Saving comes before the
 * offer to convert feet to metres, so a file written here holds the spacings and unit as they
 * stood when the review began. The listing is offered after that, and then a field sounding goes
 * on to digitizing while other kinds go straight to the interpretation.
 */
#include "keltra/curve_review.h"

#include <algorithm>
#include <string>

#include "kelsub/console_routines.h"
#include "kelsub/sounding_file.h"
#include "keltra/detail/arithmetic.h"
#include "keltra/entry_table.h"
#include "keltra/plots.h"
#include "keltra/printouts.h"
#include "keltra/saving.h"
#include "keltra/steps.h"

namespace keltra {

using kelsub::PrintAt;

namespace {

/// Asks `question` at (1, column) after blanking row 1; returns the answer.
kelsub::Answer AskOnRowOne(platform::Console& c, int column, std::string_view question) {
  kelsub::ClearRow(c, 1);
  PrintAt(c, 1, column, question);
  return kelsub::AskYesNo(c);
}

Step Review(Keltra& k) {
  platform::Console& c = k.machine.console;
  keltra::Sounding& s = k.sounding;
  ProgramState& st = k.state;

  kelsub::Answer answer = AskOnRowOne(c, 24, " CURVE LOOKS OK ? (Y/N/<Esc>) ");
  if (answer == kelsub::Answer::kEsc) return kMainMenu;
  if (answer == kelsub::Answer::kNo) {
    kelsub::TextScreen(c);
    ShowEntryTable(k);
    return kEditMenu;
  }

  if (!st.drive.empty() && !st.directoryName.empty()) {
    // A sounding loaded from disk is not followed by the offer to enter another, and neither is
    // one whose save ended as kNotSaved.
    bool askAnother = !st.loadedFromDisk;
    if (st.typedIn) {
      const SaveOutcome saved = SaveSounding(k);
      if (saved == SaveOutcome::kEsc) return kMainMenu;
      if (saved == SaveOutcome::kNotSaved) askAnother = false;
    }
    if (askAnother) {
      answer = AskOnRowOne(c, 15, "ENTER another sounding ? (Y/N/<Esc>)");
      if (answer == kelsub::Answer::kEsc) return kMainMenu;
      if (answer == kelsub::Answer::kYes) return kSoundingNumberPrompt;
    }
  }

  // SoundingNumberPrompt turns the spacings back into feet when this flag is set, so it is cleared
  // before the unit is looked at; ConvertFeetToMetres sets it again on a Yes.
  s.convertedToMetres = false;
  kelsub::ClearRow(c, 1);
  const keltra::LengthUnit unit = keltra::UnitOf(st.units);
  if (unit == keltra::LengthUnit::kMetres) {
    LabelPlotTitles(k);
  } else if (unit == keltra::LengthUnit::kFeet) {
    PrintAt(c, 1, 15, " CONVERT (a) from FEET to METERS ? (Y/N/<Esc>)");
    answer = kelsub::AskYesNo(c);
    if (answer == kelsub::Answer::kEsc) return kMainMenu;
    if (answer == kelsub::Answer::kYes) ConvertFeetToMetres(k);
    PlotFieldCurve(k);
  }
  // A unit that is neither (a file of other origin) is left as it stands: no conversion is offered
  // and the review goes on to the listing question.

  if (!FieldDataPrintout(k)) return kMainMenu;
  if (s.kind == keltra::SoundingKind::kField) return kDigitizeSounding;
  return kAutomaticInterpretation;
}

}  // namespace

void ConvertFeetToMetres(Keltra& k) {
  keltra::ConvertSpacingsToMetres(k.sounding);
  k.state.units = keltra::kMetresText;
}

SaveOutcome SaveSounding(Keltra& k) {
  const keltra::Sounding& s = k.sounding;
  // `s` is a reference, so the title and points written are those held when the callback runs, not
  // those held when OfferSave was called.
  return OfferSave(k, kSaveSounding, keltra::KindText(s.kind), [&](const std::string& path) {
    kelsub::WriteSoundingFile(k.files(), path, s.title, k.state.units, s.spacings, s.resistivities,
                              s.pointCount);
  });
}

Step CurveReview(Keltra& k) {
  PlotFieldCurve(k);
  return Review(k);
}

Step CurveReviewWithoutPlot(Keltra& k) { return Review(k); }

}  // namespace keltra
