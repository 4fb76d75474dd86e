/*
 * Turns a directory of short-named files into ordered lists of soundings and layered models, and
 * reads and writes those files. SurveyFiles reads the directory once, on first need, and keeps the
 * spellings found under each upper-cased name; list and write go by that record, write adds to it
 * under a mutex, and read opens exactly the name it is given. FindSoundings and FindLayeredModels
 * join names by base name, then order them and keep one file per sounding number. The parsing
 * functions hand file text to the engine's readers. FilesNotTaken reads the directory afresh and
 * explains the names that the finders passed over.
 */
#include "survey/files/survey_directory.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "keltra/array_sounding_text.h"
#include "keltra/detail/ascii.h"
#include "keltra/detail/sounding_names.h"
#include "keltra/engine_error.h"
#include "survey/files/host_files.h"

namespace survey {

namespace {

// Cuts at the first dot, so "P12.FLD" gives "P12"; a name without a dot comes back whole, since
// substr takes npos as "to the end".
std::string BaseOf(std::string_view upperName) {
  return std::string(upperName.substr(0, upperName.find('.')));
}

// The names of one extension, one per upper-cased base name.
std::map<std::string, std::string> NamesByBase(const SurveyFiles& files,
                                               std::string_view extension) {
  std::map<std::string, std::string> byBase;
  for (const std::string& name : files.list(extension))
    byBase.emplace(BaseOf(keltra::AsciiUpper(name)), name);
  return byBase;
}

// In order of sounding number; of files of one number written differently, the shortest only.
void SortByNumber(std::vector<SoundingFile>& soundings) {
  // Files of one number must end up side by side, because the pass below compares each file with
  // the last one kept and no other.
  std::stable_sort(soundings.begin(), soundings.end(),
                   [](const SoundingFile& a, const SoundingFile& b) {
                     // SoundingNumberBefore falls back to the plain text, so "07" and "7" are
                     // already ordered by it; the base name decides only between files whose
                     // number texts are identical.
                     return SoundingNumberBefore(a.number, b.number) ||
                            (!SoundingNumberBefore(b.number, a.number) && a.baseName < b.baseName);
                   });
  std::vector<SoundingFile> kept;
  for (SoundingFile& s : soundings) {
    if (!kept.empty() && SameSoundingNumber(kept.back().number, s.number)) {
      // Strictly shorter, so between equal lengths the earlier file stays. "007", "07" and "7"
      // arrive in that order, each replaces the one before, and "7" is left.
      if (s.number.size() < kept.back().number.size()) kept.back() = std::move(s);
      continue;
    }
    kept.push_back(std::move(s));
  }
  soundings = std::move(kept);
}

// Digit runs without their leading zeros: one text for one number however it is written.
std::string NumberValue(std::string_view number) {
  auto isDigit = [&](std::size_t i) {
    return std::isdigit(static_cast<unsigned char>(number[i])) != 0;
  };
  std::string value;
  for (std::size_t i = 0; i < number.size(); ++i) {
    // Zeros are skipped only at the start of a digit run and only while another digit follows, so
    // the last zero survives: "P007" becomes "P7", "00" becomes "0", and "100" stays as it is.
    if ((i == 0 || !isDigit(i - 1)) && number[i] == '0')
      while (i + 1 < number.size() && number[i] == '0' && isDigit(i + 1)) ++i;
    value += number[i];
  }
  return keltra::AsciiUpper(value);
}

// A table beside the soundings may be their positions or a note: it is a sounding when its header
// names a sounding's column (one that cannot be read is, and fails with why).
bool MeantAsSounding(const SurveyFiles& files, const std::string& name,
                     std::string_view extension) {
  // The extension alone decides here, without opening the file.
  if (extension == "OHM") return true;
  try {
    return keltra::LooksLikeSoundingTable(files.read(name));
  } catch (const SurveyError&) {
    return true;
  }
}

// What a name that is not listed is, in words.
std::string KindInWords(const std::filesystem::path& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  // status follows links and symlink_status does not, so a link whose target cannot be reached,
  // one that loops included, is called broken.
  if (ec) return fs::is_symlink(fs::symlink_status(path, ec)) ? "a broken link" : "unreadable";
  switch (status.type()) {
    case fs::file_type::directory: return "a directory";
    case fs::file_type::fifo: return "a FIFO";
    case fs::file_type::socket: return "a socket";
    case fs::file_type::block:
    case fs::file_type::character: return "a device";
    case fs::file_type::not_found: return "a broken link";
    default: return "something other than a file";
  }
}

}  // namespace

// What the one reading of the directory found. The const methods fill it and add to it through the
// pointer. Each key of `spellings` is an upper-cased name, its value the sorted names on disk:
// "P1.FLD" may hold "P1.FLD" and "p1.fld".
struct SurveyFiles::Listing {
  std::once_flag read;
  std::size_t reads = 0;
  mutable std::mutex mutex;  // the spellings, which writes add to
  std::map<std::string, std::vector<std::string>> spellings;
};

SurveyFiles::SurveyFiles(std::filesystem::path directory)
    : directory_(std::move(directory)), listing_(std::make_shared<Listing>()) {}

const SurveyFiles::Listing& SurveyFiles::listing() const {
  // Threads that arrive together wait here until the first has filled the listing. A directory
  // that cannot be read leaves the listing with what was gathered, perhaps nothing, and throws
  // nothing; files that other programs add later do not appear in it.
  std::call_once(listing_->read, [&] {
    namespace fs = std::filesystem;
    std::error_code ec;
    for (fs::directory_iterator it(directory_, ec), end; !ec && it != end; it.increment(ec)) {
      std::string name = it->path().filename().string();
      // The key is worked out before push_back takes the string over, so the name is still whole
      // when it is upper-cased.
      listing_->spellings[keltra::AsciiUpper(name)].push_back(std::move(name));
    }
    // Sorted so that front() is the first spelling in character order, which list and write fall
    // back on when none is in capitals.
    for (auto& [upper, found] : listing_->spellings) std::sort(found.begin(), found.end());
    ++listing_->reads;
  });
  return *listing_;
}

// Does not itself cause a reading: it gives 0 until the first list or write, then 1. The separate
// pass of FilesNotTaken is not counted.
std::size_t SurveyFiles::directoryReads() const { return listing_->reads; }

std::vector<std::string> SurveyFiles::list(std::string_view extension) const {
  const Listing& known = listing();
  // The extension is compared with upper-cased names, so it must be given in capitals and without
  // its dot: "FLD" finds "p1.fld", while "fld" finds nothing.
  const std::string ending = "." + std::string(extension);
  std::vector<std::string> names;
  // Taken after listing() has returned, and held to the end because a write on another thread may
  // add spellings while the map is walked.
  std::lock_guard lock(known.mutex);
  for (const auto& [upper, found] : known.spellings) {
    if (upper.empty() || upper[0] == '.' || !keltra::IsShortFileName(upper)) continue;
    if (!upper.ends_with(ending)) continue;
    // Of the spellings that are files (links followed), the one in capitals, else the first.
    std::vector<std::string> files;
    for (const std::string& name : found) {
      std::error_code kind;
      // Asked of the disk at each call, not remembered: a file deleted since the listing gives an
      // error, counts as no file and drops out.
      if (std::filesystem::is_regular_file(directory_ / name, kind)) files.push_back(name);
    }
    if (files.empty()) continue;
    const auto capitals = std::find(files.begin(), files.end(), upper);
    names.push_back(capitals != files.end() ? *capitals : files.front());
  }
  return names;
}

std::string SurveyFiles::read(std::string_view name) const {
  const std::filesystem::path path = directory_ / std::string(name);
  // Not blocking on a FIFO that took a file's place since the listing.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    // Saved at once, because the is_directory call below may change errno.
    const int error = errno;
    std::error_code ec;
    // ENOENT also comes up when the directory itself is gone; only with the directory still there
    // is the file reported as not found.
    const bool missing = error == ENOENT && std::filesystem::is_directory(directory_, ec);
    if (missing) throw SurveyError(FailureKind::kNotFound, path);
    throw HostFailure(error, path);
  }
  struct stat status {};
  // Asked of the open descriptor, not the path, so the checks and the read concern the same file
  // even if the name is replaced meanwhile.
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(fd);
    throw SurveyError(FailureKind::kNotAFile, path);
  }
  // No file of a survey is near this size: a larger one is refused before it takes the memory
  // (and one that grows meanwhile, while it is read).
  if (static_cast<std::uintmax_t>(status.st_size) > kMaxReadBytes) {
    ::close(fd);
    throw SurveyError(FailureKind::kTooLarge, path);
  }
  // ReadToEnd closes the descriptor, so there is no close here; the refusals above, which never
  // reach it, close it themselves.
  return ReadToEnd(fd, path, kMaxReadBytes);
}

void SurveyFiles::write(std::string_view name, std::string_view contents) const {
  // Over the file of this name in whatever letter case it stands, as KELTRA's drives do: of
  // several spellings the one the listing shows (in capitals, else the first in character
  // order). The name is one of this directory's own, so a link standing there is replaced.
  const Listing& known = listing();
  const std::string upper = keltra::AsciiUpper(name);
  // Stands when the listing knows no spelling of the name: a new file gets the letter case the
  // caller gave.
  std::string target(name);
  {
    // Held only while the spelling is chosen, so other threads can list during the slower write to
    // disk.
    std::lock_guard lock(known.mutex);
    if (const auto found = known.spellings.find(upper); found != known.spellings.end()) {
      const std::vector<std::string>& spellings = found->second;
      target = std::find(spellings.begin(), spellings.end(), upper) != spellings.end()
                   ? upper
                   : spellings.front();
    }
  }
  // A slash would lead to another directory, and an empty name, "." or ".." names a directory
  // rather than a file in this one.
  if (target.empty() || target.find('/') != std::string::npos || target == "." || target == "..")
    throw SurveyError(FailureKind::kBadName, directory_ / target);
  ReplaceFileAtomically(directory_ / target, contents, directory_ / target);
  std::lock_guard lock(known.mutex);
  // Reached only when the replacement did not throw, so a failed write adds no name. Recording it
  // lets a later list show a new file without reading the directory again.
  std::vector<std::string>& spellings = listing_->spellings[upper];
  if (std::find(spellings.begin(), spellings.end(), target) == spellings.end()) {
    spellings.push_back(target);
    std::sort(spellings.begin(), spellings.end());
  }
}

std::filesystem::file_time_type SurveyFiles::modified(std::string_view name) const {
  std::error_code ec;
  const auto time = std::filesystem::last_write_time(directory_ / std::string(name), ec);
  // A file whose time cannot be told counts as older than any other, so callers need no separate
  // error path.
  return ec ? std::filesystem::file_time_type::min() : time;
}

SurveyError FileEndsEarlyOf(std::string_view name, std::string_view text,
                            const keltra::EngineError& refusal) {
  // Only what stands before the first 0x1A byte counts, so a text of "\r\n", that byte and
  // anything after it is still called empty.
  const bool blank =
      text.substr(0, text.find('\x1a')).find_first_not_of(" \t\r\n") == std::string_view::npos;
  if (blank) return SurveyError(FailureKind::kEndsEarly, std::string(name), "the file is empty");
  // The search from position 0 tests the start alone; characters 4 to 7 are then "text", so "the
  // text ends" becomes "the file ends", and words that begin otherwise are left alone.
  std::string words = refusal.what();
  // The engine reads texts; here they are files.
  if (words.rfind("the text ", 0) == 0) words.replace(4, 4, "file");
  return SurveyError(FailureKind::kEndsEarly, std::string(name), words);
}

namespace {

// The text of the file `name` through the engine's reader `read`, the title held as KELTRA
// holds it, so a title line of a megabyte is not written back into a model.
template <typename Read>
auto ParseText(std::string_view name, std::string_view text, Read read) {
  try {
    auto header = read(text);
    header.title = keltra::TitleAsHeld(std::move(header.title));
    return header;
  } catch (const keltra::EngineError& e) {
    // Only an early end is reworded with the file's name; every other engine error goes on to the
    // caller unchanged.
    if (e.failure() != keltra::EngineFailure::kTextEndsEarly) throw;
    throw FileEndsEarlyOf(name, text, e);
  }
}

}  // namespace

// Takes text already in memory, so a caller that holds the contents need not read the file twice;
// ReadSoundingFile adds just the read.
keltra::SoundingFileHeader ParseSoundingFile(std::string_view name, std::string_view text,
                                             keltra::PointArray& spacings,
                                             keltra::PointArray& resistivities) {
  return ParseText(name, text, [&](std::string_view t) {
    return keltra::ReadSoundingText(t, spacings, resistivities);
  });
}

keltra::SoundingFileHeader ReadSoundingFile(const SurveyFiles& files, std::string_view name,
                                            keltra::PointArray& spacings,
                                            keltra::PointArray& resistivities) {
  return ParseSoundingFile(name, files.read(name), spacings, resistivities);
}

keltra::LayeredModelFileHeader ReadLayeredModelFile(const SurveyFiles& files, std::string_view name,
                                                    keltra::LayeredModelAsRead& model) {
  // The string that read returns lives until this whole expression is done, so the view ParseText
  // takes of it stays valid during the parse.
  return ParseText(name, files.read(name),
                   [&](std::string_view t) { return keltra::ReadLayeredModelText(t, model); });
}

keltra::LayeredModelFileHeader ReadLayeredModelFile(const SurveyFiles& files, std::string_view name,
                                                    keltra::LayeredModel& model) {
  return ParseText(name, files.read(name),
                   [&](std::string_view t) { return keltra::ReadLayeredModelText(t, model); });
}

keltra::ArraySounding ReadArraySoundingFile(const SurveyFiles& files, std::string_view name) {
  // The reader is chosen from the name before the file is opened, so a name of the wrong kind is
  // refused without touching the disk.
  const keltra::ArraySoundingReader read = keltra::ArraySoundingReaderFor(name);
  if (!read)
    throw SurveyError(
        FailureKind::kBadName, std::string(name),
        std::string(name) + " is no sounding file of any array (.csv, .tsv, .txt, .ohm)");
  keltra::ArraySounding sounding = read(files.read(name), name);
  // This path does not go through ParseText, so it must hold the title itself, and errors from the
  // reader pass up without rewording.
  sounding.title = keltra::TitleAsHeld(std::move(sounding.title));
  return sounding;
}

void WriteLayeredModelFile(const SurveyFiles& files, std::string_view name, std::string_view title,
                           std::string_view unit, const keltra::LayeredModel& model) {
  // The text is complete before write begins, so a failure while composing it leaves the file on
  // disk untouched.
  files.write(name, keltra::LayeredModelText(title, unit, model));
}

std::filesystem::path FindSurveyDirectory(const std::filesystem::path& directory) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // The spelling given wins when it exists; other letter cases are tried only after that, and only
  // for the last part of the path.
  if (fs::is_directory(directory, ec)) return directory;
  const std::string wanted = keltra::AsciiUpper(directory.filename().string());
  // A path that ends in a slash has an empty last part, so there is nothing to match and it comes
  // back as given.
  if (wanted.empty()) return directory;
  const fs::path parent = directory.has_parent_path() ? directory.parent_path() : fs::path(".");
  std::string found;
  for (fs::directory_iterator it(parent, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // An error code apart from the loop's own: one entry that cannot be examined must not end the
    // search, which stops when `ec` is set.
    std::error_code kind;
    if (keltra::AsciiUpper(name) == wanted && it->is_directory(kind) &&
        (found.empty() || name < found))
      found = name;
  }
  // With no match the path comes back unchanged, so a result is no proof that the directory
  // exists. A bare name is returned bare, without the "." used for listing.
  return found.empty()
             ? directory
             : (directory.has_parent_path() ? directory.parent_path() / found : fs::path(found));
}

std::string SurveyDirectoryName(const std::filesystem::path& directory) {
  // Empty for "AREA1/", and "." for the current directory. The fallback makes these absolute and
  // normal, "/data/AREA1/", whose parent path is "/data/AREA1", which gives "AREA1".
  std::filesystem::path name = directory.filename();
  if (name.empty() || name == "." || name == "..")
    name = std::filesystem::absolute(directory).lexically_normal().parent_path().filename();
  if (name.empty() || name == "." || name == "..")
    name = std::filesystem::weakly_canonical(std::filesystem::absolute(directory)).filename();
  return keltra::SurveyAreaDirectoryName(name.string());
}

bool SoundingNumberBefore(std::string_view a, std::string_view b) {
  // Runs of digits and of other characters, compared in turn: a run of digits by its value (and
  // before any other run), the rest as text. "12B" follows "2", and in names that do not begin
  // with the directory's prefix, "PROF10" follows "PROF2".
  auto isDigit = [](char ch) { return std::isdigit(static_cast<unsigned char>(ch)) != 0; };
  auto run = [&](std::string_view& text) {
    std::size_t n = 0;
    // Looks at the first character unasked, so `run` must never get an empty text; the loop
    // condition sees to that.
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
  // When one text runs out first it goes first: "12" comes before "12B".
  if (restA.empty() != restB.empty()) return restA.empty();
  // Every run had the same value, so only the writing differs: "007" comes before "7". Identical
  // texts give false, as sorting requires of its comparison.
  return a < b;
}

// Equality needs its own test, because SoundingNumberBefore puts "07" before "7" although both are
// one number.
bool SameSoundingNumber(std::string_view a, std::string_view b) {
  return NumberValue(a) == NumberValue(b);
}

std::vector<SoundingFile> FindSoundings(const SurveyFiles& files, std::string_view directoryName) {
  // Kept apart from `chosen`, where a DGT file takes the FLD file's place: with P1.FLD and P1.DGT
  // there is one sounding, read from P1.DGT, that still carries the name P1.FLD.
  const std::map<std::string, std::string> field = NamesByBase(files, "FLD");
  std::map<std::string, std::string> chosen = field;
  std::map<std::string, bool> digitized;
  for (const auto& [base, name] : NamesByBase(files, "DGT")) {
    chosen[base] = name;
    digitized[base] = true;
  }
  std::vector<SoundingFile> soundings;
  for (const auto& [base, name] : chosen) {
    const auto fld = field.find(base);
    soundings.push_back({base, keltra::SoundingNumberOfFile(base, directoryName), name,
                         digitized.contains(base), fld == field.end() ? "" : fld->second});
  }
  // Tables come last and take only base names still free, an earlier extension before a later one.
  // The base is claimed after MeantAsSounding has agreed, so a note in one extension does not shut
  // out a sounding of the same base in the next.
  for (std::string_view extension : kArraySoundingExtensions)
    for (const auto& [base, name] : NamesByBase(files, extension))
      if (!chosen.contains(base) && MeantAsSounding(files, name, extension) &&
          chosen.emplace(base, name).second)
        soundings.push_back(
            {base, keltra::SoundingNumberOfFile(base, directoryName), name, false, "", true});
  // Runs over all kinds together, so a table and a field file with the same number but different
  // base names also leave just one.
  SortByNumber(soundings);
  return soundings;
}

std::vector<SoundingFile> FindLayeredModels(const SurveyFiles& files,
                                            std::string_view directoryName) {
  std::vector<SoundingFile> models;
  for (const auto& [base, name] : NamesByBase(files, "LYR"))
    models.push_back({base, keltra::SoundingNumberOfFile(base, directoryName), name, false, ""});
  // Models follow the same rule as soundings: one per number, the shortest writing kept.
  SortByNumber(models);
  return models;
}

std::vector<FileNotTaken> FilesNotTaken(const std::filesystem::path& directory,
                                        std::string_view directoryName,
                                        const std::vector<std::string_view>& extensions,
                                        const std::vector<SoundingFile>& taken) {
  namespace fs = std::filesystem;
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(directory, ec), end; !ec && it != end; it.increment(ec))
    names.push_back(it->path().filename().string());
  // The order in which a directory is iterated is unspecified; sorting makes the report the same
  // each time.
  std::sort(names.begin(), names.end());
  std::vector<FileNotTaken> notTaken;
  for (const std::string& name : names) {
    const std::string upper = keltra::AsciiUpper(name);
    const std::size_t dot = upper.rfind('.');
    if (name.empty() || name[0] == '.' || dot == std::string::npos) continue;
    const std::string_view extension = std::string_view(upper).substr(dot + 1);
    if (std::find(extensions.begin(), extensions.end(), extension) == extensions.end()) continue;
    const std::string base = upper.substr(0, dot);
    auto same = [&](auto rule) { return std::find_if(taken.begin(), taken.end(), rule); };
    // Compares the exact spelling, so a second file that differs only in letter case goes on to be
    // reported as a twin.
    if (same([&](const SoundingFile& t) { return t.fileName == name; }) != taken.end()) continue;
    // The field curve of a digitized sounding is its DGT file's source, not a sounding apart.
    if (extension == "FLD" && same([&](const SoundingFile& t) {
                                return t.baseName == base && t.digitized;
                              }) != taken.end())
      continue;
    // The first test that holds gives the reason, so their order matters: a twin also shares its
    // base name and number with the file taken, and would be called a namesake if that were asked
    // first.
    std::string reason;
    if (!keltra::IsShortFileName(upper)) {
      reason = "a name KELTRA could not have made (not an 8.3 name of the PC)";
    } else if (!fs::is_regular_file(directory / name, ec)) {
      reason = KindInWords(directory / name) + ", not a file";
    } else if (auto twin = same(
                   [&](const SoundingFile& t) { return keltra::AsciiUpper(t.fileName) == upper; });
               twin != taken.end()) {
      reason = "a twin of " + twin->fileName + " in another letter case, which is taken";
    } else if (auto namesake = same([&](const SoundingFile& t) { return t.baseName == base; });
               namesake != taken.end()) {
      // Its model would be the same LYR file.
      reason = "the same name as " + namesake->fileName + ", which is taken";
    } else if (auto other = same([&](const SoundingFile& t) {
                 return SameSoundingNumber(t.number,
                                           keltra::SoundingNumberOfFile(base, directoryName));
               });
               other != taken.end()) {
      reason = "the same sounding number as " + other->fileName + ", which is taken";
    } else {
      // None of the reasons fits, as with a CSV that was judged to be a note and not a sounding;
      // it is left out of the report.
      continue;
    }
    notTaken.push_back({name, reason});
  }
  return notTaken;
}

}  // namespace survey
