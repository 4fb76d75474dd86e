#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "keltra/detail/sounding.h"
#include "keltra/detail/sounding_names.h"
#include "keltra/detail/sounding_text.h"

namespace platform {
class FileSystem;
}

namespace kelsub {

using keltra::LayeredModel;
using keltra::LayeredModelAsRead;
using keltra::LayeredModelFileHeader;
using keltra::PointArray;
using keltra::SoundingFileHeader;

// Naming. A sounding's base name is up to 4 characters of the survey area's directory name and up
// to 4 of its sounding number, so all files of one sounding share it: NORT12B.FLD, .DGT, .LYR.

/// First 4 characters of `directoryName`, first 4 of `soundingNumber` (each fewer if shorter),
/// ".", `kind`: ("NORTHVAL", "12B", "FLD") -> "NORT12B.FLD".
std::string ComposeFileName(std::string_view directoryName, std::string_view soundingNumber,
                            std::string_view kind);
/// `drive` (a letter and a colon) + "\" + `directoryName` + "\" + `name`:
/// "A:\NORTHVAL\NORT12B.FLD".
std::string SoundingPath(std::string_view drive, std::string_view directoryName,
                         std::string_view name);

// Files on the machine's drives, as keltra/sounding_text.h writes and reads their text. Writers go
// through FileSystem::writeFile, which replaces the file only once the new one is complete. File
// errors throw platform::MachineError; a text that ends inside an item is MachineError 62 (input
// past end).

/// Writes a sounding file (FLD or DGT): SoundingText.
void WriteSoundingFile(platform::FileSystem& files, std::string_view path, std::string_view title,
                       std::string_view unit, const PointArray& spacings,
                       const PointArray& resistivities, int pointCount);

/// Reads a sounding file: ReadSoundingText, the title held to kMaxTitleLength (TitleAsHeld).
SoundingFileHeader ReadSoundingFile(platform::FileSystem& files, std::string_view path,
                                    PointArray& spacings, PointArray& resistivities);

/// Writes a layered-model file (LYR): LayeredModelText.
void WriteLayeredModelFile(platform::FileSystem& files, std::string_view path,
                           std::string_view title, std::string_view unit,
                           const LayeredModel& model);

/// Reads a layered-model file: ReadLayeredModelText, into either record, the title held to
/// kMaxTitleLength.
LayeredModelFileHeader ReadLayeredModelFile(platform::FileSystem& files, std::string_view path,
                                            LayeredModel& model);
LayeredModelFileHeader ReadLayeredModelFile(platform::FileSystem& files, std::string_view path,
                                            LayeredModelAsRead& model);

}  // namespace kelsub
