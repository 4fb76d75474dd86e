#pragma once

// The files of one survey-area directory as keltra-survey sees them: the directory is mapped as
// a drive of the programs' own file system, so names, letter case and atomic writes behave as
// they do in KELTRA and MORDAX.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace survey {

/// The drive letter the survey directory is mapped to, and a path on it.
inline constexpr char kSurveyDrive = 'S';
std::string SurveyPath(std::string_view name);

/// `directory` as typed when it is one; else, as KELTRA finds names in any letter case, the one
/// directory of its parent whose name differs from it only in case (the first in name order
/// when there are several); else `directory` as typed.
std::filesystem::path FindSurveyDirectory(const std::filesystem::path& directory);

/// A file system whose drive S is `directory`.
platform::FileSystem SurveyFileSystem(const std::filesystem::path& directory);

/// The directory name KELTRA gives a survey area (kelsub::SurveyAreaDirectoryName) of the
/// directory's own name.
std::string SurveyDirectoryName(const std::filesystem::path& directory);

/// One sounding of the directory: its base name (upper-cased) and the file to read.
struct SoundingFile {
  std::string baseName;       // e.g. "NORT12B"
  std::string number;         // the sounding number: the base name after the directory's prefix
  std::string fileName;       // as it stands on the disk, e.g. "nort12b.dgt"
  bool digitized = false;     // a DGT file (else FLD)
  std::string fieldFileName;  // the sounding's FLD file as it stands on the disk; empty: none
};

/// True when sounding number `a` comes before `b`: run by run, a run of digits by its value and
/// before a run of other characters, which compare as text; a text that ends first comes first;
/// then by the whole text (leading zeros).
bool SoundingNumberBefore(std::string_view a, std::string_view b);

/// True when two sounding numbers are one number written differently: "8" and "08".
bool SameSoundingNumber(std::string_view a, std::string_view b);

/// Every sounding of the directory, once per base name (in any letter case), its DGT file when
/// there is one, else its FLD file; in order of sounding number. Of files whose numbers are the
/// same, the one written shortest is taken.
std::vector<SoundingFile> FindSoundings(platform::FileSystem& files,
                                        std::string_view directoryName);

/// The layered-model files of the directory, once per base name, in order of sounding number;
/// of models whose numbers are the same, the one written shortest.
std::vector<SoundingFile> FindLayeredModels(platform::FileSystem& files,
                                            std::string_view directoryName);

/// A file that looks like a sounding or a model but is not taken, and why.
struct FileNotTaken {
  std::string name;  // as it stands on the disk
  std::string reason;
};

/// The files of `directory` with one of `extensions` (upper case, e.g. "FLD") in any letter case
/// that are not among `taken` (nor the FLD file of a taken DGT file): names KELTRA could not
/// have made, what is no regular file, case twins and second files of one sounding number.
std::vector<FileNotTaken> FilesNotTaken(const std::filesystem::path& directory,
                                        std::string_view directoryName,
                                        const std::vector<std::string_view>& extensions,
                                        const std::vector<SoundingFile>& taken);

}  // namespace survey
