#pragma once

namespace keltra {

/// The unit of spacings and depths: a sounding file's unit line names it ("FEET", "METERS"); kNone
/// for a text that names neither, which the file keeps as it is.
enum class LengthUnit { kNone, kFeet, kMetres };

}  // namespace keltra
