#pragma once

// Every screen of KELTRA and the step that enters it, in one place: a screen names the screen
// that comes next by its step, so a screen's file includes this and what it uses, never another
// screen's file. Each screen is defined in the file named before its group.

#include "keltra/program.h"

namespace keltra {

// keltra.cc: start-up.

/// The filter set, the text screen and the title screen.
Step StartUp(Keltra& keltra);
/// The display check and the screen-dump driver, or the end when the machine has no usable
/// graphics.
Step DisplayCheck(Keltra& keltra);

inline constexpr Step kStartUp{StartUp, "StartUp"};
inline constexpr Step kDisplayCheck{DisplayCheck, "DisplayCheck"};

// menus.cc: the drive, the hub, the survey area and the end.

/// Asks for the drive letter and probes the drive; Esc leaves without a drive.
Step DiskDriveMenu(Keltra& keltra);
/// The hub: keyboard entry, loading, the drive menu, or quitting.
Step MainMenu(Keltra& keltra);
/// Asks for the survey area, and tests (or creates on request) its directory on the drive.
Step SurveyAreaQuestion(Keltra& keltra);
/// Ends the run on "Y"; Esc or "N" goes back to the MainMenu.
Step QuitConfirmation(Keltra& keltra);

inline constexpr Step kDiskDriveMenu{DiskDriveMenu, "DiskDriveMenu"};
inline constexpr Step kMainMenu{MainMenu, "MainMenu"};
inline constexpr Step kSurveyAreaQuestion{SurveyAreaQuestion, "SurveyAreaQuestion"};
inline constexpr Step kQuitConfirmation{QuitConfirmation, "QuitConfirmation"};

// entry_screens.cc: keyboard entry of a sounding, the values typed one per line in column groups
// of 15.

/// Keyboard entry starts here: " Electrode spacings: in Feet or Meters ? (F/M) " sets the unit.
Step UnitsQuestion(Keltra& k);
/// Asks the sounding number (0: none; Enter: the MainMenu) and builds the title from the survey
/// area and the number. A previous sounding converted to metres is turned back into feet first, so
/// its spacings are offered again as typed.
Step SoundingNumberPrompt(Keltra& k);
/// Field or digitized; with a survey-area directory, composes the file name and asks whether an
/// existing file of that name is to be replaced.
Step DataEntryMenu(Keltra& k);
/// Spacings, then resistivities, typed at the screen's columns; ends at the entry table and the
/// EditMenu, or at the DataEntryMenu on a negative value.
Step FieldEntryScreen(Keltra& k);
/// The smallest digitized spacing, then the resistivities at 1/8-decade steps on the red screen.
Step DigitizedEntryScreen(Keltra& k);

inline constexpr Step kUnitsQuestion{UnitsQuestion, "UnitsQuestion"};
inline constexpr Step kSoundingNumberPrompt{SoundingNumberPrompt, "SoundingNumberPrompt"};
inline constexpr Step kDataEntryMenu{DataEntryMenu, "DataEntryMenu"};
inline constexpr Step kFieldEntryScreen{FieldEntryScreen, "FieldEntryScreen"};
inline constexpr Step kDigitizedEntryScreen{DigitizedEntryScreen, "DigitizedEntryScreen"};

// edit_screens.cc: editing of the entered data by entry number, below the table of all entries,
// until both lists have the same length.

/// C to continue (to the review, once the counts agree and the lists are not empty), E, D, I, A
/// for the prompts below, Esc to the MainMenu. Marks the sounding as typed.
Step EditMenu(Keltra& k);
/// Edits entries in place until an empty line.
Step EditEntryPrompt(Keltra& k);
/// Deletes entries until an empty line; the entries after one move up.
Step DeleteEntryPrompt(Keltra& k);
/// Inserts a value above an entry until an empty line; a full list refuses with a beep.
Step InsertPrompt(Keltra& k);
/// A appends a spacing, R a resistivity, Enter goes back; a full list refuses with a beep.
Step AppendMenu(Keltra& k);

inline constexpr Step kEditMenu{EditMenu, "EditMenu"};
inline constexpr Step kEditEntryPrompt{EditEntryPrompt, "EditEntryPrompt"};
inline constexpr Step kDeleteEntryPrompt{DeleteEntryPrompt, "DeleteEntryPrompt"};
inline constexpr Step kInsertPrompt{InsertPrompt, "InsertPrompt"};
inline constexpr Step kAppendMenu{AppendMenu, "AppendMenu"};

// curve_review.cc: the review of a complete sounding on its plot, before it is digitized and
// interpreted.

/// Draws the field-curve plot, then reviews it (entered after the editor and from the
/// next-action menu).
Step CurveReview(Keltra& k);
/// Reviews the plot already on the screen (entered after a loaded sounding was confirmed).
Step CurveReviewWithoutPlot(Keltra& k);

inline constexpr Step kCurveReview{CurveReview, "CurveReview"};
inline constexpr Step kCurveReviewWithoutPlot{CurveReviewWithoutPlot, "CurveReview"};

// digitize.cc

/// Digitizes the field sounding whose plot is on the screen: a natural spline through the points
/// in the log-log plane, read off at 1/8-decade steps down from the largest spacing, drawn over
/// the field curve. The samples become the digitized curve and `pointCount` their number. Offers
/// to save the DGT file when a drive and a survey-area directory are set, else waits for a key.
/// Goes on to the automatic interpretation; Esc goes to the MainMenu. A sounding whose spacings
/// decrease somewhere cannot be splined: it is refused with a message and goes to the edit menu.
Step DigitizeSounding(Keltra& keltra);

inline constexpr Step kDigitizeSounding{DigitizeSounding, "DigitizeSounding"};

// interpretation_screens.cc: the automatic interpretation, its options, the working screen and
// the results.

/// Full entry, after the curve was accepted (and a field curve digitized): the interpretation
/// starts on the current digitized curve, then the options screen.
Step AutomaticInterpretation(Keltra& keltra);
/// Re-entry at the options screen, on the same digitized curve (the next-action menu has restored
/// it): options back to their defaults, then offered.
Step ReinterpretWithOptions(Keltra& keltra);
/// The working screen: both passes, a pause on the finished screen (keys typed meanwhile are kept
/// for the results), then the results.
Step InterpretationWorking(Keltra& keltra);
/// The interpretation plot, " SAVE LAYERING ? (Y/N/<Esc>) " (when a drive and a survey-area
/// directory are set) with the LYR file, then the printout offer, then the next-action menu.
Step InterpretationResults(Keltra& keltra);

inline constexpr Step kAutomaticInterpretation{AutomaticInterpretation, "AutomaticInterpretation"};
inline constexpr Step kReinterpretWithOptions{ReinterpretWithOptions, "ReinterpretWithOptions"};
inline constexpr Step kInterpretationWorking{InterpretationWorking, "InterpretationWorking"};
inline constexpr Step kInterpretationResults{InterpretationResults, "InterpretationResults"};

// next_action_menu.cc: what to do after an interpretation.

/// Makes the digitized curve (as it was before any smoothed pass) the current sounding, then
/// offers the six choices: another sounding of the same area (typed or loaded), the digitized
/// curve again, another interpretation of it, the MainMenu, or the end.
Step NextActionMenu(Keltra& k);

inline constexpr Step kNextActionMenu{NextActionMenu, "NextActionMenu"};

// load_screens.cc: loading a saved field (FLD) or digitized (DGT) sounding.

/// The survey area, and the check (creating and removing nothing) that its directory exists.
Step LoadAreaQuestion(Keltra& keltra);
/// The sounding by number and kind, or chosen from the list of the area's files (FILE); read,
/// plotted and confirmed.
Step LoadNumberQuestion(Keltra& keltra);

inline constexpr Step kLoadAreaQuestion{LoadAreaQuestion, "LoadAreaQuestion"};
inline constexpr Step kLoadNumberQuestion{LoadNumberQuestion, "LoadNumberQuestion"};

}  // namespace keltra
