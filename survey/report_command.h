#pragma once

#include <iosfwd>
#include <string>

#include "survey/command_line.h"

namespace survey {

/// `report DIR -o FILE.html`: the whole survey as one HTML page. Messages go to `err`. Returns 0
/// when every sounding is `ok` or `check`, 1 when one failed (the report is still written, with
/// the reason in its panel) or the report cannot be made, 2 when DIR is not a directory.
int RunReport(const ReportCommand& command, std::ostream& err, bool showProgress = false);

/// Today's date as YYYY-MM-DD, or that of SOURCE_DATE_EPOCH (seconds, UTC) when it is set, so
/// that a report can be made again byte for byte.
std::string ReportDate();

}  // namespace survey
