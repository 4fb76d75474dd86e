#pragma once

// Keyboard entry of a sounding: the unit, the sounding number, the kind, and the lists of values
// typed one per line in column groups of 15.

#include "keltra/keyboard_entry.h"
#include "keltra/program.h"

namespace keltra {

// UnitsQuestion (keyboard_entry.h): " Electrode spacings: in Feet or Meters ? (F/M) " sets
// `units` and ends at the SoundingNumberPrompt.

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

/// Beeps and shows " Number of (a) is NOT EQUAL to number of APP.RHO!! " on row 24 until a key.
void CountMismatchWarning(platform::Console& console);

inline constexpr Step kSoundingNumberPrompt{SoundingNumberPrompt, "SoundingNumberPrompt"};
inline constexpr Step kDataEntryMenu{DataEntryMenu, "DataEntryMenu"};
inline constexpr Step kFieldEntryScreen{FieldEntryScreen, "FieldEntryScreen"};
inline constexpr Step kDigitizedEntryScreen{DigitizedEntryScreen, "DigitizedEntryScreen"};

/// Ratio of neighbouring digitized spacings: 10 to the power 0.125, 8 points a decade.
inline constexpr float kDigitizedStep = 1.333521f;

}  // namespace keltra
