#include "survey/section_command.h"

#include <ostream>

namespace survey {

int RunSection(const SectionCommand&, std::ostream& err) {
  err << "not yet\n";
  return 1;
}

}  // namespace survey
