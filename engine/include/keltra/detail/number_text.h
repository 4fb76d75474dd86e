#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace keltra {

/// Free-format text of a number, as the data files, plots and messages show it: a blank (or "-"
/// for a negative value), the shortest decimal form of at most 7 significant digits that reads back
/// as the same single-precision value where 7 digits allow it, then one blank. No leading zero
/// before the point (".5"), no trailing zeros, no point for whole values ("99999"); exponent form
/// ("1.5E+07", "1E-03") from 10 000 000 up and below 0.01.
std::string FormatNumber(float value);

/// Fills a print template. Each field is a run of '#' digit positions with at most one '.' among
/// them: the value is rounded to the number of '#' after the point and right-aligned in the
/// positions before it (a "0" before the point when there is room, "-" taking a position). The
/// rounding works on the decimal the value stands for (the shortest one that reads back as the
/// same single-precision value, or double for a value that is not single precision) and sends
/// halves away from zero: 12.25 prints 12.3 in "##.#", -12.25 prints -12.3, 1.005 prints 1.01 in
/// "#.##"; 1.0049 prints 1.00. Every
/// other character is printed as it stands. Fields are filled in order by `values`; the text stops
/// at the first field left without a value. A value too wide for its field is printed whole,
/// preceded by "%".
std::string FormatTemplate(std::string_view pattern, std::initializer_list<double> values);

/// A finite value in fixed point with `after` decimals, rounded as FormatTemplate rounds, with "-"
/// only when the rounded value is not zero and "0" before the point of a value below 1. Written to
/// `out` and terminated (cut short only when `room` is too small); returns the length. Allocates
/// nothing, for the interpretation's progress lines.
std::size_t FixedPointText(double value, int after, char* out, std::size_t room);

/// The number a text starts with, leading blanks skipped: an optional sign, digits with an
/// optional point, an optional exponent (E or D). A text that does not start with a number reads
/// as 0. A value beyond the single-precision range gives an infinity of its sign.
float ValueOf(std::string_view text);

/// Rounds to the nearest integer, halves to the even neighbour; the result is held to the 16-bit
/// range (-32768 .. 32767), and a value that is not a number gives 0.
std::int16_t RoundToInteger(float value);

}  // namespace keltra
