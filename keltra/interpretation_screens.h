#pragma once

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
