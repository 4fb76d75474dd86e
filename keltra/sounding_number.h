#pragma once

// The change of sounding number offered before a typed sounding or its digitized curve is saved.

#include "keltra/program.h"

namespace keltra {

/// Only while the sounding is typed (`typedIn`): asks on row 1 "Modify sounding number = ...
/// ? (Y/N/<Esc>)"; Y reads a new number (letters and digits, cut to 4), puts it in place of the
/// title's last word and recomposes the file name. Returns false when the operator pressed Esc:
/// the caller then goes to the MainMenu.
bool ModifySoundingNumber(Keltra& k);

/// The title with its last word (after its last blank) replaced by `number`; a title without a
/// blank stays as it is.
std::string RetitledSounding(std::string_view title, std::string_view number);

}  // namespace keltra
