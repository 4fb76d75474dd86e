/*
 * Keeps soundings and layered models as text on the machine's drives and builds the names and
 * paths they go under. The writers have the engine compose the text and pass it to the file
 * system. The readers share ReadOnDrive, which loads a file and runs the parser given to it: the
 * parser gets the caller's own arrays or model to fill, while the header comes back as the result.
 */
#include "kelsub/sounding_file.h"

#include "keltra/engine_error.h"
#include "platform/error.h"
#include "platform/file_system.h"

namespace kelsub {

using keltra::TitleAsHeld;

using keltra::LayeredModel;
using keltra::LayeredModelAsRead;
using keltra::LayeredModelFileHeader;
using keltra::LayeredModelText;
using keltra::PointArray;
using keltra::ReadLayeredModelText;
using keltra::ReadSoundingText;
using keltra::SoundingFileHeader;
using keltra::SoundingText;

namespace {

// A text that ends inside an item is, on the machine, an input past its end. The title is held
// to what a line shows.
template <typename Read>
auto ReadOnDrive(platform::FileSystem& files, std::string_view path, Read read) {
  // Read outside the try, so a file error reaches the caller unchanged.
  const std::string text = files.readFile(path);
  try {
    auto header = read(text);
    header.title = TitleAsHeld(std::move(header.title));
    return header;
  } catch (const keltra::EngineError& e) {
    // Any other engine failure keeps its type; RunScreenLoop gives it a number through
    // ErrorNumberOf.
    if (e.failure() != keltra::EngineFailure::kTextEndsEarly) throw;
    throw platform::MachineError(platform::errc::kInputPastEnd, e.what());
  }
}

}  // namespace

std::string ComposeFileName(std::string_view directoryName, std::string_view soundingNumber,
                            std::string_view kind) {
  // substr stops at the end of a shorter text, so an empty part adds nothing. NORTHVAL and NORTON
  // both give NORT; only the directory in the path tells their files apart.
  std::string name(directoryName.substr(0, 4));
  name += soundingNumber.substr(0, 4);
  name += '.';
  name += kind;
  return name;
}

std::string SoundingPath(std::string_view drive, std::string_view directoryName,
                         std::string_view name) {
  // Both separators are added unconditionally, so drive and directoryName come without a trailing
  // backslash.
  std::string path(drive);
  path += '\\';
  path += directoryName;
  path += '\\';
  path += name;
  return path;
}

void WriteSoundingFile(platform::FileSystem& files, std::string_view path, std::string_view title,
                       std::string_view unit, const PointArray& spacings,
                       const PointArray& resistivities, int pointCount) {
  // The text is complete before writeFile starts, so an exception while composing it leaves the
  // file untouched.
  files.writeFile(path, SoundingText(title, unit, spacings, resistivities, pointCount));
}

SoundingFileHeader ReadSoundingFile(platform::FileSystem& files, std::string_view path,
                                    PointArray& spacings, PointArray& resistivities) {
  return ReadOnDrive(files, path, [&](std::string_view text) {
    return ReadSoundingText(text, spacings, resistivities);
  });
}

void WriteLayeredModelFile(platform::FileSystem& files, std::string_view path,
                           std::string_view title, std::string_view unit,
                           const LayeredModel& model) {
  files.writeFile(path, LayeredModelText(title, unit, model));
}

LayeredModelFileHeader ReadLayeredModelFile(platform::FileSystem& files, std::string_view path,
                                            LayeredModel& model) {
  return ReadOnDrive(files, path,
                     [&](std::string_view text) { return ReadLayeredModelText(text, model); });
}

LayeredModelFileHeader ReadLayeredModelFile(platform::FileSystem& files, std::string_view path,
                                            LayeredModelAsRead& model) {
  return ReadOnDrive(files, path,
                     [&](std::string_view text) { return ReadLayeredModelText(text, model); });
}

}  // namespace kelsub
