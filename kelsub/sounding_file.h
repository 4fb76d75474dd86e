#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "keltra/sounding.h"

namespace platform {
class FileSystem;
}

namespace kelsub {

// Naming. A sounding's base name is up to 4 characters of the survey area's directory name and up
// to 4 of its sounding number, so all files of one sounding share it: NORT12B.FLD, .DGT, .LYR.

/// First 4 characters of `directoryName`, first 4 of `soundingNumber` (each fewer if shorter),
/// ".", `kind`: ("NORTHVAL", "12B", "FLD") -> "NORT12B.FLD".
std::string ComposeFileName(std::string_view directoryName, std::string_view soundingNumber,
                            std::string_view kind);
/// `fileName` up to and including its first "." followed by `kind`; a name without a "." gets
/// one: ("NORT12B.FLD", "LYR") -> "NORT12B.LYR".
std::string ReplaceExtension(std::string_view fileName, std::string_view kind);
/// `drive` (a letter and a colon) + "\" + `directoryName` + "\" + `name`:
/// "A:\NORTHVAL\NORT12B.FLD".
std::string SoundingPath(std::string_view drive, std::string_view directoryName,
                         std::string_view name);

// Files. Text lines end in CR LF. Numbers are in free format (FormatNumber); the two numbers of a
// line are separated by 14-character print zones, so the second starts at character 15, or 29
// when the first with its blanks takes 14 characters.
//
// Reading goes item by item: a text item (title, unit) skips leading blanks and runs to the end
// of its line, trailing blanks dropped; a number item skips blanks and line ends and runs to the
// next blank, comma or line end. A title may therefore hold commas: it is written as held and read
// back whole. Readers accept CR LF and LF. Writers go through FileSystem::writeFile, which replaces
// the file only once the new one is complete. File errors throw platform::MachineError.

/// Writes a sounding file (FLD or DGT): title, unit text, then points 1..`pointCount` (held to
/// 0..45) of `spacings` and `resistivities`, one per line.
void WriteSoundingFile(platform::FileSystem& files, std::string_view path, std::string_view title,
                       std::string_view unit, const PointArray& spacings,
                       const PointArray& resistivities, int pointCount);

/// The longest title the screens show on one line (MORDAX's table puts four blanks before it);
/// a longer title read from a file is cut to it, as a typed one is.
inline constexpr std::size_t kMaxTitleLength = 76;
/// `title` cut to kMaxTitleLength, without the blanks the cut leaves at its end.
std::string TitleAsHeld(std::string title);

/// What a sounding file holds besides its points.
struct SoundingFileHeader {
  std::string title;
  std::string unit;             // as written; not checked
  std::int16_t pointCount = 0;  // pairs read, 0..45
};

/// Reads a sounding file into elements 1.. of the two arrays: up to 45 points, one pair of numbers
/// each, until only blanks and line ends remain; points after the 45th are ignored. A file that
/// ends inside a point (after a spacing) throws MachineError 62 (input past end) and leaves the
/// arrays unchanged. Elements after the points read are left as they were.
SoundingFileHeader ReadSoundingFile(platform::FileSystem& files, std::string_view path,
                                    PointArray& spacings, PointArray& resistivities);

/// Writes a layered-model file (LYR): title, unit of the depths, layer count, then one line of
/// depth and resistivity per layer.
void WriteLayeredModelFile(platform::FileSystem& files, std::string_view path,
                           std::string_view title, std::string_view unit,
                           const LayeredModel& model);

struct LayeredModelFileHeader {
  std::string title;
  std::string unit;
  std::int16_t layerCountInFile = 0;  // the count line as written, before it is held to the record
};

/// Reads a layered-model file into `model`: title, unit, the layer count, then that many pairs. A
/// count above 45 reads the first 45 layers and a count below 0 reads none, so a damaged count
/// never runs past the arrays. A file that ends before the last pair throws MachineError 62 and
/// leaves `model` unchanged.
LayeredModelFileHeader ReadLayeredModelFile(platform::FileSystem& files, std::string_view path,
                                            LayeredModel& model);
/// The same into MORDAX's record, which holds up to 90 layers as read.
LayeredModelFileHeader ReadLayeredModelFile(platform::FileSystem& files, std::string_view path,
                                            LayeredModelAsRead& model);

/// One line of a point or layer table without its line end: the two numbers in print zones.
std::string PointLine(float first, float second);

}  // namespace kelsub
