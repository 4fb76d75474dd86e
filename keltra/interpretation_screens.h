#pragma once

#include <string_view>

#include "keltra/interpretation.h"
#include "keltra/program.h"

namespace keltra {

// The screens of the automatic interpretation: its options, the working screen with its progress
// lines, and the results (the plot, the offer to save the layering, the offer to print).

/// Full entry, after the curve was accepted (and a field curve digitized): the interpretation
/// starts on the current digitized curve, then the options screen.
Step AutomaticInterpretation(Keltra& keltra);
/// Re-entry at the options screen, on the same digitized curve (the next-action menu has restored
/// it): options back to their defaults, then offered.
Step ReinterpretWithOptions(Keltra& keltra);
/// The working screen's view of an interpretation: each pass clears the screen in the normal
/// colours and centres its title on row 3; progress lines follow one below the other from row 5
/// (the screen scrolls when full), and the field-curve misfit is the line after the last of them.
class WorkingScreenReport : public InterpretationReport {
 public:
  explicit WorkingScreenReport(platform::Console& console) : console_(console) {}
  void passStarted(std::string_view title) override;
  void progressLine(std::string_view line) override;
  void finished(std::string_view fieldCurveLine) override;

 private:
  platform::Console& console_;
};

/// The working screen: both passes, then the results.
Step InterpretationWorking(Keltra& keltra);
/// The interpretation plot, " SAVE LAYERING ? (Y/N/<Esc>) " (when a drive and a survey-area
/// directory are set) with the LYR file, then the printout offer, then the next-action menu.
Step InterpretationResults(Keltra& keltra);

inline constexpr Step kAutomaticInterpretation{AutomaticInterpretation, "AutomaticInterpretation"};
inline constexpr Step kReinterpretWithOptions{ReinterpretWithOptions, "ReinterpretWithOptions"};
inline constexpr Step kInterpretationWorking{InterpretationWorking, "InterpretationWorking"};
inline constexpr Step kInterpretationResults{InterpretationResults, "InterpretationResults"};

}  // namespace keltra
