#pragma once

// The files of one survey-area directory as keltra-survey sees them: read where they stand, with
// the names, letter case and atomic writes of KELTRA's own drives.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "keltra/array_sounding.h"
#include "keltra/detail/sounding_text.h"
#include "keltra/engine_error.h"
#include "survey/files/survey_error.h"

namespace survey {

/// The files of one survey-area directory where they stand on the host, by name: no drive
/// letter between. The directory is listed once, at the first listing or write, and what that
/// tells (the spellings of each name) is kept and kept true by its writes, so that a run writes
/// a hundred thousand files without reading the directory again for each. Parallel workers, and
/// copies, share one listing.
class SurveyFiles {
 public:
  explicit SurveyFiles(std::filesystem::path directory);
  const std::filesystem::path& directory() const { return directory_; }

  /// The names, as they stand on the disk, of the regular files (links followed) whose names in
  /// capitals are PC 8.3 names ending in "." and `extension` ("LYR"), in character order of
  /// those capitals. A name in several letter cases is listed once: in capitals where it stands
  /// so, else its first spelling in character order.
  std::vector<std::string> list(std::string_view extension) const;
  /// A whole file; throws SurveyError of what failed (kNotFound, kDenied, kNotAFile ...).
  std::string read(std::string_view name) const;
  /// Writes a whole file to a temporary name beside it, then renames it over the file of that
  /// name in any letter case (else a new one of `name`); throws SurveyError.
  void write(std::string_view name, std::string_view contents) const;
  /// When the file last changed; the earliest time when that cannot be told.
  std::filesystem::file_time_type modified(std::string_view name) const;
  /// How many times the directory was read (once, after the first listing or write).
  std::size_t directoryReads() const;

 private:
  struct Listing;
  // Every name of the directory, by its capitals, with its spellings in character order.
  const Listing& listing() const;

  std::filesystem::path directory_;
  std::shared_ptr<Listing> listing_;
};

/// The SurveyError kEndsEarly of the file `name` whose `text` the engine's reader refused for
/// ending early: "the file is empty" when it holds nothing but blanks, else the reader's words
/// of the file.
SurveyError FileEndsEarlyOf(std::string_view name, std::string_view text,
                            const keltra::EngineError& refusal);

/// The sounding and model files of the directory through the engine's readers and writers of
/// their texts; a text that ends inside an item is SurveyError kEndsEarly.
keltra::SoundingFileHeader ReadSoundingFile(const SurveyFiles& files, std::string_view name,
                                            keltra::PointArray& spacings,
                                            keltra::PointArray& resistivities);
/// The same of the text already read of the file `name`.
keltra::SoundingFileHeader ParseSoundingFile(std::string_view name, std::string_view text,
                                             keltra::PointArray& spacings,
                                             keltra::PointArray& resistivities);
keltra::LayeredModelFileHeader ReadLayeredModelFile(const SurveyFiles& files, std::string_view name,
                                                    keltra::LayeredModelAsRead& model);
keltra::LayeredModelFileHeader ReadLayeredModelFile(const SurveyFiles& files, std::string_view name,
                                                    keltra::LayeredModel& model);
void WriteLayeredModelFile(const SurveyFiles& files, std::string_view name, std::string_view title,
                           std::string_view unit, const keltra::LayeredModel& model);

/// `directory` as typed when it is one; else, as KELTRA finds names in any letter case, the one
/// directory of its parent whose name differs from it only in case (the first in name order
/// when there are several); else `directory` as typed.
std::filesystem::path FindSurveyDirectory(const std::filesystem::path& directory);

/// The directory name KELTRA gives a survey area (the engine's SurveyAreaDirectoryName) of the
/// directory's own name.
std::string SurveyDirectoryName(const std::filesystem::path& directory);

/// One sounding of the directory: its base name (upper-cased) and the file to read.
struct SoundingFile {
  std::string baseName;       // e.g. "NORT12B"
  std::string number;         // the sounding number: the base name after the directory's prefix
  std::string fileName;       // as it stands on the disk, e.g. "nort12b.dgt"
  bool digitized = false;     // a DGT file (else FLD)
  std::string fieldFileName;  // the sounding's FLD file as it stands on the disk; empty: none
  bool anyArray = false;      // a sounding file of any array (a table or the unified format)
};

/// The extensions of the sounding files of any array, in the order one is taken over another
/// of the same base name (FLD and DGT files come before them all).
inline constexpr std::string_view kArraySoundingExtensions[] = {"CSV", "TSV", "TXT", "OHM"};
/// Every extension a sounding file may have: FLD, DGT and those.
inline constexpr std::string_view kSoundingExtensions[] = {"FLD", "DGT", "CSV",
                                                           "TSV", "TXT", "OHM"};

/// A sounding file of any array read through the engine's readers of its text (by its
/// extension): its record, the title held as KELTRA holds one. Throws SurveyError for a file
/// that cannot be read and keltra::EngineError, naming the file, line and column, for
/// what is wrong in it.
keltra::ArraySounding ReadArraySoundingFile(const SurveyFiles& files, std::string_view name);

/// True when sounding number `a` comes before `b`: run by run, a run of digits by its value and
/// before a run of other characters, which compare as text; a text that ends first comes first;
/// then by the whole text (leading zeros).
bool SoundingNumberBefore(std::string_view a, std::string_view b);

/// True when two sounding numbers are one number written differently: "8" and "08".
bool SameSoundingNumber(std::string_view a, std::string_view b);

/// Every sounding of the directory, once per base name (in any letter case), its DGT file when
/// there is one, else its FLD file, else its sounding file of any array
/// (kArraySoundingExtensions, the first in their order); in order of sounding number. Of files
/// whose numbers are the same, the one written shortest is taken.
std::vector<SoundingFile> FindSoundings(const SurveyFiles& files, std::string_view directoryName);

/// The layered-model files of the directory, once per base name, in order of sounding number;
/// of models whose numbers are the same, the one written shortest.
std::vector<SoundingFile> FindLayeredModels(const SurveyFiles& files,
                                            std::string_view directoryName);

/// A file that looks like a sounding or a model but is not taken, and why.
struct FileNotTaken {
  std::string name;  // as it stands on the disk
  std::string reason;
};

/// The files of `directory` with one of `extensions` (upper case, e.g. "FLD") in any letter case
/// that are not among `taken` (nor the FLD file of a taken DGT file): names KELTRA could not
/// have made, what is no regular file, case twins and second files of one sounding number (or
/// of one base name: a table beside the FLD file of its name).
std::vector<FileNotTaken> FilesNotTaken(const std::filesystem::path& directory,
                                        std::string_view directoryName,
                                        const std::vector<std::string_view>& extensions,
                                        const std::vector<SoundingFile>& taken);

}  // namespace survey
