#pragma once

// The results of a survey for people (an aligned table) and for other programs (CSV, RFC 4180:
// a header row, fields quoted when they hold a comma, a quote or a line end, CR LF line ends).

#include <span>
#include <string>

#include "survey/interpret/sounding_interpretation.h"

namespace survey {

/// The columns, in order, as the CSV header names them; the table has all but doi_m.
inline constexpr const char* kColumns[] = {
    "file",   "title",   "points", "layers", "passes", "rms_percent",       "exact_rms_percent",
    "status", "message", "method", "array",  "chi2",   "residuals_percent", "doi_m"};

/// The table: a header row, then a row per sounding, columns aligned, misfits to 3 decimals, "-"
/// for figures a failed sounding does not have. Control characters in texts show as "?". The
/// columns up to the method: the array, chi2 and the residuals are the CSV's (and the JSON's).
/// With a `width` (the terminal's columns; 0 for none) a wider table is made to fit: the
/// figures' headings shorten (pts, lay, pass, rms%, exact%), then the messages are cut short
/// ("...") and, where not even that leaves them room, left out. `messagesCut`, when given, is
/// set when a message was cut or left out (the CSV keeps them whole).
std::string FormatTable(std::span<const SoundingResult> results, std::size_t width = 0,
                        bool* messagesCut = nullptr);

/// The same as CSV with every column (chi2 empty without errors, residuals_percent each
/// reading's 100 (measured - model) / measured to 3 decimals, separated by blanks, in the order
/// of the JSON's readings); a failed sounding's missing figures are empty fields.
std::string FormatCsv(std::span<const SoundingResult> results);

/// The progress line for a terminal: a bar, the count and soundings per second, starting with a
/// carriage return so that each replaces the one before.
std::string ProgressLine(std::size_t done, std::size_t count, double seconds);

}  // namespace survey
