#pragma once

// The sounding (FLD, DGT) and layered-model (LYR) files as text: text in, record out; record in,
// text out. Nothing here touches a drive (kelsub/sounding_file.h reads and writes them there).
//
// Text lines end in CR LF. Numbers are in free format (FormatNumber); the two numbers of a line
// are separated by 14-character print zones, so the second starts at character 15, or 29 when the
// first with its blanks takes 14 characters.
//
// Reading goes item by item: a text item (title, unit) skips leading blanks and runs to the end
// of its line, trailing blanks dropped; a number item skips blanks and line ends and runs to the
// next blank, comma or line end. A title may therefore hold commas: it is written as held and read
// back whole. Readers accept CR LF and LF; a Ctrl-Z ends the text where it stands. A text that
// ends inside an item throws keltra::EngineError kTextEndsEarly and changes nothing.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "keltra/detail/sounding.h"

namespace keltra {

/// A sounding file's text (FLD or DGT): title, unit text, then points 1..`pointCount` (held to
/// 0..45) of `spacings` and `resistivities`, one per line.
std::string SoundingText(std::string_view title, std::string_view unit, const PointArray& spacings,
                         const PointArray& resistivities, int pointCount);

/// What a sounding file holds besides its points.
struct SoundingFileHeader {
  std::string title;
  std::string unit;             // as written; not checked
  std::int16_t pointCount = 0;  // pairs read, 0..45
};

/// Reads a sounding file's text into elements 1.. of the two arrays: up to 45 points, one pair of
/// numbers each, until only blanks and line ends remain; points after the 45th are ignored. A
/// text that ends inside a point (after a spacing) throws kTextEndsEarly and leaves the arrays
/// unchanged. Elements after the points read are left as they were.
SoundingFileHeader ReadSoundingText(std::string_view text, PointArray& spacings,
                                    PointArray& resistivities);

/// Every point of a sounding file's text, however many: what ReadSoundingText reads, without its
/// hold to 45, for readers that take any number (keltra-survey's few-layer fit). Throws
/// kTextEndsEarly as it does.
std::vector<std::pair<float, float>> ReadAllSoundingPoints(std::string_view text);

/// How many points a sounding file's text holds, however many: the whole pairs after its title
/// and unit, a spacing without its reading at the end not counted; 0 for a text that ends
/// before its unit. Throws nothing.
int SoundingPointCount(std::string_view text);

/// A layered-model file's text (LYR): title, unit of the depths, layer count, then one line of
/// depth and resistivity per layer.
std::string LayeredModelText(std::string_view title, std::string_view unit,
                             const LayeredModel& model);

struct LayeredModelFileHeader {
  std::string title;
  std::string unit;
  std::int16_t layerCountInFile = 0;  // the count line as written, before it is held to the record
};

/// Reads a layered-model file's text into `model`: title, unit, the layer count, then that many
/// pairs. A count above 45 reads the first 45 layers and a count below 0 reads none, so a damaged
/// count never runs past the arrays. A text that ends before the last pair throws kTextEndsEarly
/// and leaves `model` unchanged.
LayeredModelFileHeader ReadLayeredModelText(std::string_view text, LayeredModel& model);
/// The same into MORDAX's record, which holds up to 90 layers as read.
LayeredModelFileHeader ReadLayeredModelText(std::string_view text, LayeredModelAsRead& model);

/// The longest title the screens show on one line (MORDAX's table puts four blanks before it);
/// a longer title read from a file is cut to it, as a typed one is.
inline constexpr std::size_t kMaxTitleLength = 76;
/// `title` cut to kMaxTitleLength, without the blanks the cut leaves at its end.
std::string TitleAsHeld(std::string title);

/// One line of a point or layer table without its line end: the two numbers in print zones.
std::string PointLine(float first, float second);

}  // namespace keltra
