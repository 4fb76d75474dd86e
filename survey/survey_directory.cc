/*
 * Finds the soundings and layered models of one survey directory and puts them in order of
 * sounding number. The directory is first found in any letter case and mapped to a drive; its
 * files are then listed by extension and keyed by upper-cased base name, which is how a DGT file
 * is matched with its FLD file. The number is the base name without the directory's prefix, so the
 * directory name has to be known before the files are looked for.
 */
#include "survey/survey_directory.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "kelsub/ascii.h"
#include "kelsub/console_routines.h"

namespace survey {

namespace {

std::string BaseOf(std::string_view upperName) {
  return std::string(upperName.substr(0, upperName.find('.')));
}

// The names of one extension, one per upper-cased base name: where a base name stands in several
// letter cases, the one spelled in capitals, else the first in character order.
std::map<std::string, std::string> NamesByBase(platform::FileSystem& files,
                                               std::string_view extension) {
  std::map<std::string, std::string> byBase;
  for (const platform::DirectoryEntry& entry :
       files.list(SurveyPath(std::string("*.") + std::string(extension)))) {
    if (entry.attributes & platform::attr::kDirectory) continue;
    const std::string upper = kelsub::AsciiUpper(entry.name);
    const std::string base = BaseOf(upper);
    // emplace leaves an entry that is already there, so the choice between case twins is made
    // below. From "nort1.fld", "Nort1.fld" and "NORT1.FLD" the last is taken in whatever order
    // they are listed.
    auto [it, added] = byBase.emplace(base, entry.name);
    if (!added && it->second != upper && (entry.name == upper || entry.name < it->second))
      it->second = entry.name;
  }
  return byBase;
}

void SortByNumber(std::vector<SoundingFile>& soundings) {
  std::stable_sort(soundings.begin(), soundings.end(),
                   [](const SoundingFile& a, const SoundingFile& b) {
                     // The numbers of "12" and "NORT12" are both "12" under the prefix "NORT"; the
                     // base name then settles the order.
                     return SoundingNumberBefore(a.number, b.number) ||
                            (!SoundingNumberBefore(b.number, a.number) && a.baseName < b.baseName);
                   });
}

}  // namespace

std::string SurveyPath(std::string_view name) {
  return std::string(1, kSurveyDrive) + ":\\" + std::string(name);
}

std::filesystem::path FindSurveyDirectory(const std::filesystem::path& directory) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // The typed name wins when it is a directory, even if others differ from it only in case.
  if (fs::is_directory(directory, ec)) return directory;
  const std::string wanted = kelsub::AsciiUpper(directory.filename().string());
  // A path ending in a separator has no last name to match, so it is returned as typed.
  if (wanted.empty()) return directory;
  const fs::path parent = directory.has_parent_path() ? directory.parent_path() : fs::path(".");
  std::string found;
  // Errors go to `ec` and end the search instead of throwing. A parent that cannot be listed thus
  // gives the typed path back, and the caller cannot take the result to be a directory.
  for (fs::directory_iterator it(parent, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    std::error_code kind;
    if (kelsub::AsciiUpper(name) == wanted && it->is_directory(kind) &&
        (found.empty() || name < found))
      found = name;
  }
  // The "." used for the search is not put before the result, so a bare name comes back as a bare
  // name.
  return found.empty()
             ? directory
             : (directory.has_parent_path() ? directory.parent_path() / found : fs::path(found));
}

platform::FileSystem SurveyFileSystem(const std::filesystem::path& directory) {
  return platform::FileSystem({{kSurveyDrive, directory}}, std::filesystem::current_path());
}

std::string SurveyDirectoryName(const std::filesystem::path& directory) {
  // "dir/", "." and ".." do not end in a usable name. Made absolute and normalised they end in a
  // separator, which parent_path removes: "." in /a/b becomes "/a/b/" and gives "b".
  std::filesystem::path name = directory.filename();
  if (name.empty() || name == "." || name == "..")
    name = std::filesystem::absolute(directory).lexically_normal().parent_path().filename();
  // The first attempt works on the text of the path; this one asks the disk, resolving links.
  if (name.empty() || name == "." || name == "..")
    name = std::filesystem::weakly_canonical(std::filesystem::absolute(directory)).filename();
  return kelsub::KeepLettersDigits(name.string()).substr(0, 8);
}

// The prefix is at most the first four characters of directoryName, which must be in capitals
// because it is compared with the upper-cased base name. For "NORTH", "nort12b" gives "12B";
// "NORT" alone and "EAST1" have nothing to remove and stay whole.
std::string SoundingNumber(std::string_view baseName, std::string_view directoryName) {
  const std::string prefix(directoryName.substr(0, std::min<std::size_t>(directoryName.size(), 4)));
  const std::string upper = kelsub::AsciiUpper(baseName);
  if (!prefix.empty() && upper.size() > prefix.size() && upper.starts_with(prefix))
    return upper.substr(prefix.size());
  return upper;
}

bool SoundingNumberBefore(std::string_view a, std::string_view b) {
  // Runs of digits and of other characters, compared in turn: a run of digits by its value (and
  // before any other run), the rest as text. "12B" follows "2", and in names that do not begin
  // with the directory's prefix, "PROF10" follows "PROF2".
  auto isDigit = [](char ch) { return std::isdigit(static_cast<unsigned char>(ch)) != 0; };
  // Cuts the leading run off `text` and returns it, so both names advance piece by piece. It reads
  // text[0], hence the loop below goes on only while neither is empty.
  auto run = [&](std::string_view& text) {
    std::size_t n = 0;
    const bool digits = isDigit(text[0]);
    while (n < text.size() && isDigit(text[n]) == digits) ++n;
    std::string_view piece = text.substr(0, n);
    text.remove_prefix(n);
    return piece;
  };
  std::string_view restA = a, restB = b;
  while (!restA.empty() && !restB.empty()) {
    const bool digitsA = isDigit(restA[0]), digitsB = isDigit(restB[0]);
    std::string_view pieceA = run(restA), pieceB = run(restB);
    if (digitsA != digitsB) return digitsA;
    if (digitsA) {
      while (pieceA.size() > 1 && pieceA[0] == '0') pieceA.remove_prefix(1);
      while (pieceB.size() > 1 && pieceB[0] == '0') pieceB.remove_prefix(1);
      // Whole numbers of any length compare by length first, then digit by digit.
      if (pieceA.size() != pieceB.size()) return pieceA.size() < pieceB.size();
    }
    if (pieceA != pieceB) return pieceA < pieceB;
  }
  // The runs so far were equal: "12" comes before "12B". When both end together, as "08" and "8"
  // do, plain text decides and "08" is first. Two different texts are therefore never equal, as
  // sorting needs for a fixed order.
  if (restA.empty() != restB.empty()) return restA.empty();
  return a < b;
}

std::vector<SoundingFile> FindSoundings(platform::FileSystem& files,
                                        std::string_view directoryName) {
  const std::map<std::string, std::string> field = NamesByBase(files, "FLD");
  std::map<std::string, std::string> chosen = field;
  std::map<std::string, bool> digitized;
  // A DGT file replaces the FLD file of the same base name as the one to read, and `field` stays
  // untouched so that the FLD name can still be given with it.
  for (const auto& [base, name] : NamesByBase(files, "DGT")) {
    chosen[base] = name;
    digitized[base] = true;
  }
  std::vector<SoundingFile> soundings;
  for (const auto& [base, name] : chosen) {
    const auto fld = field.find(base);
    soundings.push_back({base, SoundingNumber(base, directoryName), name, digitized.contains(base),
                         fld == field.end() ? "" : fld->second});
  }
  SortByNumber(soundings);
  return soundings;
}

std::vector<SoundingFile> FindLayeredModels(platform::FileSystem& files,
                                            std::string_view directoryName) {
  std::vector<SoundingFile> models;
  for (const auto& [base, name] : NamesByBase(files, "LYR"))
    models.push_back({base, SoundingNumber(base, directoryName), name, false, ""});
  SortByNumber(models);
  return models;
}

}  // namespace survey
