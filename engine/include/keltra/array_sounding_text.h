#pragma once

// The sounding files of any array as people keep them, as text: text in, record out. Nothing here
// touches a drive; the caller reads the file and passes its name for the messages.
//
// A table (.csv, .txt, .tsv):
//
//   # title: Ridge road S4
//   # unit: metres
//   # x: 512340.5
//   # array: schlumberger
//   AB/2 (m),MN/2 (m),rhoa (ohm-m),err (%)
//   1.5,0.5,112.4,3
//   2,0.5,98.1,3
//
// Lines starting with "#" before the header are metadata ("# key: value"; keys title, unit, x, y,
// elevation, date, array) or comments; "#" lines after it are comments. The header names the
// columns in any letter case, each with or without a unit in brackets or after an underscore:
// the geometry (`a`; `ab/2` with `mn/2`; `a` with `n`; or the positions `xa`, `xb`, `xm`, `xn`,
// an empty `xb` or `xn` the pole at infinity), the reading (`rhoa` in ohm-m, or `r` = V / I in
// ohm, or `v` and `i` each with its unit named: mV or V, mA or A) and optionally `err`, the
// reading's error in per cent. The header's delimiter (a tab, else a semicolon, else a comma,
// else blanks) is the table's; with a tab or a semicolon a decimal comma is read. Blank lines and
// trailing delimiters are ignored; the rows may come in any order, and one AB/2 may have several
// MN/2.
//
// The unified data format (.ohm): the count of electrodes, a "# x y z" line naming their
// columns (x first, then any of y, z), their positions, the count of data, a "# a b m n ..." line
// naming the data columns (other "#" lines are comments), then a row per reading: electrode numbers
// counted from 1, 0 for one at infinity, and values (rhoa, r, u and i in V and A, err as a
// fraction, k, ip, iperr, valid: a row whose `valid` is 0 is left out). The electrodes must stand
// on one straight line; positions are distances along it from the first electrode, in metres.
//
// Every fault throws keltra::EngineError kInvalidInput whose words start with the file's name
// and the line (and, in a table, the column) and quote the value: a cell that is not a number,
// a value not above 0, an unknown or missing column, an error of 0 or over 100 %, a collapsed
// geometry, no readings.

#include <string_view>

#include "keltra/array_sounding.h"
#include "keltra/export.h"

namespace keltra {

/// Reads a table's text. `fileName` is the title when the text names none, and starts every
/// message.
KELTRA_ENGINE_EXPORT ArraySounding ReadSoundingTableText(std::string_view text,
                                                         std::string_view fileName);

/// Reads the unified data format's text; the title is `fileName`.
KELTRA_ENGINE_EXPORT ArraySounding ReadUnifiedDataText(std::string_view text,
                                                       std::string_view fileName);

/// Whether a table's text is meant as a sounding: its header row (the first line with content
/// that does not start with "#") names at least one of the columns above. A positions file, a
/// note or an empty text is not; a table with one known column and a misspelt one is, and its
/// reader names the fault.
KELTRA_ENGINE_EXPORT bool LooksLikeSoundingTable(std::string_view text);

/// The reader for a file of that name by its extension in any letter case (".csv", ".txt",
/// ".tsv": the table; ".ohm": the unified format); nullptr for any other.
using ArraySoundingReader = ArraySounding (*)(std::string_view text, std::string_view fileName);
KELTRA_ENGINE_EXPORT ArraySoundingReader ArraySoundingReaderFor(std::string_view fileName);

}  // namespace keltra
