#pragma once

#include <iosfwd>

#include "survey/command_line.h"

namespace survey {

/// `section DIR -o FILE`: the LYR models of DIR drawn as one section. Messages go to `err`.
/// Returns 0 when the section was written from every model, 1 when a model was left out (the
/// section is still written) or nothing could be drawn, 2 when DIR is not a directory.
int RunSection(const SectionCommand& command, std::ostream& err);

}  // namespace survey
