#pragma once

// The contour resistivities as numbers: the built-in list, the text of a values file read and
// written, and the order the depth search needs. No console, no file: CONTSUB shows the messages
// around them and reads the file.

#include <string>
#include <string_view>

#include "keltra/detail/contour_curve.h"

namespace keltra {

/// The 24 values used when there is no values file: 1, 1.5, 2, 3, 4.5, 7 in four decades.
ContourValues PresetContourValues();

/// Reads number items (separated by blanks, commas or line ends; an item that is not a number
/// reads as 0) into positions 1..35; further numbers are ignored. Does not check the order.
ContourValues ParseContourValues(std::string_view text);

/// The text of a values file holding positions 1..count of `contours` (held to 0..35), one
/// free-format number a line (FormatNumber), lines ending in CR LF. ParseContourValues reads it
/// back as the same values (those of more than seven significant digits to seven), so a program
/// may write the list it used for a user to edit.
std::string ContourValuesText(const ContourValues& contours);

/// Whether `text` is a values file at all: up to its end (or DOS end mark) nothing but printable
/// ASCII, blanks and line ends, and at least one value above 0 as ParseContourValues reads it. An
/// empty file, random bytes or a file of words hold no contour values.
bool HoldsContourValues(std::string_view text);

/// The depth search sweeps the values in order (equal neighbours are fine): cuts the list before
/// the first value smaller than the one before it. Returns true when it cut.
bool KeepValuesInOrder(ContourValues& contours);

/// The name of the values file MORDAX and keltra-survey look for in the working directory.
inline constexpr char kContourValuesFileName[] = "contval.dat";

}  // namespace keltra
