/*
 * Reads the soundings of an interpretation JSON as a stream, without building the whole document
 * in memory. The parser's events reach SoundingsReader, whose stack of levels says where in the
 * document it stands and so which member a value belongs to. Values are checked one by one as they
 * come; checks that need several members wait until the sounding's object closes, so members may
 * stand in any order. Unknown members are skipped, and a refused value ends the reading with an
 * exception, so no partial list is returned. Text in memory and files on disk share this path
 * through Parse.
 */
#include "survey/interpret/interpretation_json.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <istream>
#include <nlohmann/json.hpp>
#include <streambuf>
#include <variant>

#include "keltra/detail/ascii.h"
#include "keltra/detail/sounding.h"
#include "keltra/detail/sounding_names.h"
#include "keltra/detail/sounding_text.h"
#include "keltra/few_layer_fit.h"
#include "survey/files/host_files.h"
#include "survey/files/text_encoding.h"

namespace survey {

namespace {

using Json = nlohmann::json;

// What a JSON value read is, as the reader's callbacks give it.
using Scalar = std::variant<std::nullptr_t, bool, std::int64_t, std::uint64_t, double, std::string>;

// The limits of what interpret writes; anything beyond them is refused, so that a file made by
// hand or by an attacker costs no more than interpret's own would.
constexpr std::size_t kMaxTitleCharacters = keltra::kMaxTitleLength;
constexpr std::size_t kMaxMessageCharacters = 500;
// A saved layer takes one entry of a LYR file's arrays, so the arrays' length is the limit here.
constexpr std::size_t kMaxLayers = keltra::kMaxPoints;
constexpr std::size_t kMaxMembers = 64;  // of one object: interpret writes at most ten
constexpr std::size_t kMaxDepth = 16;    // interpret's nest five deep
// The limit of the "points" member, apart from keltra::kMaxPoints above. It is a double because
// the count is compared as one before it is narrowed to int.
constexpr double kMaxPoints = 1e6;
// The memory the soundings read may take for each byte read (and a little for any file): the
// parser's own holds at most the longest text, so the whole stays within ten times the file.
constexpr std::size_t kHeldPerByteRead = 8;
// Lets a short file pass in spite of the spare capacity that growing vectors hold: 1,048,576 bytes
// before the share for each byte read.
constexpr std::size_t kHeldForAnyFile = std::size_t{1} << 20;

std::string Quoted(const std::string& name) { return "\"" + name + "\""; }

// The characters of a text the parser found valid UTF-8: its bytes that begin one.
std::size_t Characters(const std::string& text) {
  // Continuation bytes have the form 10xxxxxx and are left out. "é" is the bytes C3 A9: C3 counts,
  // A9 does not, so it is one character.
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char ch) {
    return (static_cast<unsigned char>(ch) & 0xC0u) != 0x80u;
  }));
}

// Heap bytes a text holds beyond its own record (none while it fits the short-text buffer).
std::size_t HeapOf(const std::string& text) {
  // Capacity is counted and not length, because that is what was allocated; the extra byte is for
  // the closing zero. A capacity of 30 counts as 31, one of 15 as nothing.
  return text.capacity() > 15 ? text.capacity() + 1 : 0;
}

// Counts what hangs off the record but not the record itself, which finishSounding adds through
// the capacity of the whole list. A string or vector added to InterpretedSounding or LayerValues
// must be added here, or the memory limit will not see it.
std::size_t FootprintOf(const InterpretedSounding& s) {
  std::size_t bytes = HeapOf(s.file) + HeapOf(s.title) + HeapOf(s.method) + HeapOf(s.status) +
                      HeapOf(s.message) + HeapOf(s.ranges) +
                      s.layers.capacity() * sizeof(LayerValues);
  if (s.options) bytes += HeapOf(s.options->layers);
  for (const LayerValues& layer : s.layers) {
    bytes += layer.unbounded.capacity() * sizeof(std::string);
    for (const std::string& side : layer.unbounded) bytes += HeapOf(side);
    bytes += layer.priors.capacity() * sizeof(std::string);
    for (const std::string& value : layer.priors) bytes += HeapOf(value);
  }
  return bytes;
}

// What the reader is inside of.
enum class Place {
  // Stands for an empty stack, before the outer array is opened.
  kTop,
  kSoundings,
  kSounding,
  kLayers,
  kLayer,
  kUnbounded,
  kPriors,
  kOptions,
  kSkipped
};

// The last key is the member whose value comes next; the earlier ones are kept to find a name
// given twice.
struct Level {
  Place place;
  bool object = false;
  std::vector<std::string> keys;  // of an object, those read so far
};

// The soundings of interpret's JSON, built as the parser reads it: memory grows with the
// soundings, never with the nesting or the length of what is refused.
class SoundingsReader final : public nlohmann::json_sax<Json> {
 public:
  // Must be the same stream the parser reads, since finishSounding asks it how many bytes have
  // been read so far.
  explicit SoundingsReader(std::istream& in) : in_(in) {}

  // Empties the reader, so it is called once, after the parse has ended.
  std::vector<InterpretedSounding> take() { return std::move(soundings_); }

  bool null() override { return scalar(nullptr); }
  bool boolean(bool value) override { return scalar(value); }
  // The parser gives whole numbers of 0 and above as unsigned and negative ones as signed. The
  // checks for counts rely on this: -3 and 3.0 both fail to be a std::uint64_t.
  bool number_integer(number_integer_t value) override { return scalar(std::int64_t{value}); }
  bool number_unsigned(number_unsigned_t value) override { return scalar(std::uint64_t{value}); }
  bool number_float(number_float_t value, const string_t&) override { return scalar(value); }
  bool string(string_t& value) override { return scalar(std::move(value)); }
  // JSON text has no binary values; the parser's interface requires the method all the same.
  bool binary(binary_t&) override { return scalar(nullptr); }

  // Runs inside skipped objects too, so their members are also held to the limit and to unique
  // names. The 64th member is taken and the 65th refused.
  bool key(string_t& name) override {
    Level& level = levels_.back();
    if (std::find(level.keys.begin(), level.keys.end(), name) != level.keys.end())
      refuse(Quoted(name) + " twice in one object");
    if (level.keys.size() >= kMaxMembers) refuse("an object of more members than interpret writes");
    level.keys.push_back(name);
    return true;
  }

  bool start_object(std::size_t) override { return open(true); }
  bool start_array(std::size_t) override { return open(false); }
  bool end_object() override { return close(); }
  bool end_array() override { return close(); }

  // Ends the parse by throwing, so it never returns to the parser. Id 406 is the library's number
  // overflow, which would otherwise be reported as text that is not JSON.
  bool parse_error(std::size_t, const std::string& token,
                   const nlohmann::detail::exception& error) override {
    // A number too large for a double (1e400): said as a value out of bounds, where it stands.
    if (error.id == 406 && !levels_.empty() && levels_.back().place != Place::kTop)
      refuse((member().empty() ? std::string("a number") : Quoted(member())) + " is " + token +
             ", beyond any number interpret writes");
    // The parser's words name the byte: "parse error at line 3, column 7: ...".
    std::string what = error.what();
    // The library's text begins with a tag such as "[json.exception.parse_error.101]". The search
    // has a space where the tag has an underscore, so it finds the prose after it.
    const std::size_t at = what.find("parse error");
    throw InterpretationJsonError("not JSON: " +
                                  (at == std::string::npos ? what : what.substr(at)));
  }

 private:
  // The member whose value is read now ("" in a list).
  const std::string& member() const {
    static const std::string none;
    const Level& level = levels_.back();
    return level.object && !level.keys.empty() ? level.keys.back() : none;
  }

  // Names the newest sounding, so a sounding must be added to the list before anything in it is
  // refused. Its file name is given only if "file" was read before the fault. As it never returns,
  // text() and number() can end with a call to it.
  [[noreturn]] void refuse(const std::string& what) const {
    if (soundings_.empty()) throw InterpretationJsonError(what);
    const std::string& file = soundings_.back().file;
    throw InterpretationJsonError("sounding " + std::to_string(soundings_.size()) + " of the JSON" +
                                  (file.empty() ? "" : " (" + file + ")") + ": " + what);
  }

  // Chooses the new level's place from the level around it and the member being read. A container
  // that no case claims stays kSkipped, and so does whatever is nested in it, though the depth
  // limit still counts it: sixteen levels may be open, not a seventeenth.
  bool open(bool object) {
    if (levels_.size() >= kMaxDepth) refuse("nested deeper than interpret writes");
    const Place inside = levels_.empty() ? Place::kTop : levels_.back().place;
    const std::string name = levels_.empty() ? "" : member();
    Place place = Place::kSkipped;
    auto expect = [&](bool wanted, const char* what) {
      if (object != wanted) refuse(what);
    };
    switch (inside) {
      case Place::kTop:
        if (!object && levels_.empty()) {
          place = Place::kSoundings;
          break;
        }
        throw InterpretationJsonError("the JSON is not an array of soundings");
      case Place::kSoundings:
        // Added before the check, so that the refusal counts this sounding and not the one before
        // it.
        soundings_.emplace_back();
        layerCount_ = 0;
        expect(true, "not an object");
        place = Place::kSounding;
        break;
      case Place::kSounding:
        if (name == "layers") {
          expect(false, "\"layers\" is not a list");
          place = Place::kLayers;
        } else if (name == "options") {
          expect(true, "\"options\" is not an object");
          soundings_.back().options.emplace();
          place = Place::kOptions;
        } else if (IsKnownSoundingMember(name)) {
          refuse(Quoted(name) + " is not " + (name == "points" ? "a count" : "a text"));
        }
        break;
      case Place::kLayers:
        expect(true, "a layer is not an object");
        // Counted before it is stored, so a layer over the limit takes no memory.
        if (++layerCount_ > kMaxLayers)
          refuse("more than " + std::to_string(kMaxLayers) + " layers, more than a LYR file holds");
        soundings_.back().layers.emplace_back();
        layerHasResistivity_ = false;
        place = Place::kLayer;
        break;
      case Place::kLayer:
        if (name == "unbounded") {
          expect(false, "\"unbounded\" is not a list");
          place = Place::kUnbounded;
        } else if (name == "priors") {
          expect(false, "\"priors\" is not a list");
          place = Place::kPriors;
        } else if (IsLayerNumber(name)) {
          refuse(Quoted(name) + " is not a number");
        }
        break;
      // refuse() does not return, so these two cases need no break.
      case Place::kUnbounded: refuse("\"unbounded\" holds what is not a text");
      case Place::kPriors: refuse("\"priors\" holds what is not a text");
      case Place::kOptions:
        if (name == "layers") refuse("\"layers\" of the options is neither \"auto\" nor a count");
        if (name == "metres") refuse("\"metres\" is not true or false");
        if (name == "layers_per_cycle" || name == "shift" || name == "bottom")
          refuse(Quoted(name) + " is not a number");
        break;
      case Place::kSkipped: break;
    }
    // Pushed last: until then member() still names the member that holds this object or list, as
    // the refusals above need.
    levels_.push_back({place, object, {}});
    return true;
  }

  // The place is copied before the level is popped. A layer is checked for its resistivity here
  // because its members may come in any order.
  bool close() {
    const Place place = levels_.back().place;
    levels_.pop_back();
    if (place == Place::kLayer && !layerHasResistivity_) refuse("a layer has no \"resistivity\"");
    if (place == Place::kSounding) finishSounding();
    return true;
  }

  static bool IsKnownSoundingMember(const std::string& name) {
    for (const char* known : {"file", "title", "method", "status", "message", "points",
                              "rms_percent", "exact_rms_percent"})
      if (name == known) return true;
    return false;
  }

  // Serves both as the list of a layer's numeric members and, without the two plain values, as the
  // list of range ends that "unbounded" may name.
  static bool IsLayerNumber(const std::string& name) {
    for (const char* known : {"resistivity", "resistivity_min", "resistivity_max", "bottom",
                              "bottom_min", "bottom_max"})
      if (name == known) return true;
    return false;
  }

  // Null counts as a member left out. The text is moved out of `value`, which must not be read
  // again afterwards.
  std::string text(Scalar& value, const std::string& name) {
    if (std::holds_alternative<std::nullptr_t>(value)) return "";
    if (auto* text = std::get_if<std::string>(&value)) return std::move(*text);
    refuse(Quoted(name) + " is not a text");
  }

  std::optional<double> number(const Scalar& value, const std::string& name) {
    if (std::holds_alternative<std::nullptr_t>(value)) return std::nullopt;
    if (const auto* d = std::get_if<double>(&value)) {
      if (!std::isfinite(*d)) refuse(Quoted(name) + " is not finite");
      return *d;
    }
    if (const auto* i = std::get_if<std::int64_t>(&value)) return static_cast<double>(*i);
    if (const auto* u = std::get_if<std::uint64_t>(&value)) return static_cast<double>(*u);
    refuse(Quoted(name) + " is not a number");
  }

  // Null stays empty and passes. The test is written as a negation so that whatever is not above 0
  // is refused, 0 included.
  std::optional<double> positive(const Scalar& value, const std::string& name) {
    const std::optional<double> n = number(value, name);
    if (n && !(*n > 0)) refuse(Quoted(name) + " is not positive: " + Json(*n).dump());
    return n;
  }

  // Takes the plain values as open() takes objects and lists. A document that is a single value,
  // such as 5, arrives with an empty stack and is refused at once.
  bool scalar(Scalar value) {
    if (levels_.empty()) throw InterpretationJsonError("the JSON is not an array of soundings");
    const std::string& name = member();
    switch (levels_.back().place) {
      case Place::kTop: throw InterpretationJsonError("the JSON is not an array of soundings");
      // The entry is added just so that refuse() counts it: for [1] the message speaks of sounding
      // 1.
      case Place::kSoundings: soundings_.emplace_back(); refuse("not an object");
      case Place::kSounding: soundingMember(name, value); break;
      case Place::kLayers: refuse("a layer is not an object");
      case Place::kLayer: layerMember(name, value); break;
      case Place::kUnbounded: {
        std::vector<std::string>& sides = soundings_.back().layers.back().unbounded;
        auto* side = std::get_if<std::string>(&value);
        if (!side) refuse("\"unbounded\" holds what is not a text");
        // Leaves four names, the ends that LayersOfFit and LayersOfLineFit write. With the check
        // for repeats below, the list cannot grow beyond four.
        if (!IsLayerNumber(*side) || *side == "resistivity" || *side == "bottom")
          refuse("\"unbounded\" names " + Quoted(*side) + ", no end of a range");
        if (std::find(sides.begin(), sides.end(), *side) != sides.end())
          refuse("\"unbounded\" names " + Quoted(*side) + " twice");
        sides.push_back(std::move(*side));
        break;
      }
      case Place::kPriors: {
        std::vector<std::string>& values = soundings_.back().layers.back().priors;
        auto* what = std::get_if<std::string>(&value);
        if (!what) refuse("\"priors\" holds what is not a text");
        if (*what != "resistivity" && *what != "bottom")
          refuse("\"priors\" names " + Quoted(*what) + ", neither resistivity nor bottom");
        if (std::find(values.begin(), values.end(), *what) != values.end())
          refuse("\"priors\" names " + Quoted(*what) + " twice");
        values.push_back(std::move(*what));
        break;
      }
      case Place::kOptions: optionsMember(name, value); break;
      case Place::kSkipped: break;
    }
    return true;
  }

  // Stores the value under its member and ignores names it does not know. Rules that join several
  // members, such as limits that depend on the method, are left to finishSounding.
  void soundingMember(const std::string& name, Scalar& value) {
    InterpretedSounding& s = soundings_.back();
    if (name == "file") {
      s.file = text(value, name);
    } else if (name == "title") {
      s.title = text(value, name);
    } else if (name == "method") {
      s.method = text(value, name);
    } else if (name == "status") {
      s.status = text(value, name);
    } else if (name == "message") {
      s.message = text(value, name);
    } else if (name == "points") {
      if (std::holds_alternative<std::nullptr_t>(value)) return;
      // A whole number within bounds, never one cut down to its type (4294967299 is no 3).
      const auto* count = std::get_if<std::uint64_t>(&value);
      // The bound is checked before the cast, so the count is sure to fit an int. A count written
      // as 3.0 is refused as well.
      if (!count || static_cast<double>(*count) > kMaxPoints) refuse("\"points\" is not a count");
      s.points = static_cast<int>(*count);
    } else if (name == "rms_percent" || name == "exact_rms_percent") {
      const std::optional<double> misfit = number(value, name);
      if (misfit && *misfit < 0) refuse(Quoted(name) + " is negative");
      (name == "rms_percent" ? s.rmsPercent : s.exactRmsPercent) = misfit;
    } else if (name == "layers") {
      // A list goes through open() and never comes here, so a plain value is either null, which
      // leaves the layers empty, or an error.
      if (!std::holds_alternative<std::nullptr_t>(value)) refuse("\"layers\" is not a list");
    } else if (name == "options") {
      if (!std::holds_alternative<std::nullptr_t>(value)) refuse("\"options\" is not an object");
    } else if (name == "doi_m") {
      s.doiMetres = positive(value, name);
    } else if (name == "ranges") {
      s.ranges = text(value, name);
    }
  }

  void layerMember(const std::string& name, Scalar& value) {
    LayerValues& layer = soundings_.back().layers.back();
    if (name == "resistivity") {
      const std::optional<double> rho = positive(value, name);
      // Null is refused here and a missing member in close(), with the same words.
      if (!rho) refuse("a layer has no \"resistivity\"");
      layer.resistivity = *rho;
      layerHasResistivity_ = true;
    } else if (name == "resistivity_min") {
      layer.resistivityMin = positive(value, name);
    } else if (name == "resistivity_max") {
      layer.resistivityMax = positive(value, name);
    } else if (name == "bottom") {
      layer.bottom = positive(value, name);
    } else if (name == "bottom_min") {
      layer.bottomMin = positive(value, name);
    } else if (name == "bottom_max") {
      layer.bottomMax = positive(value, name);
    } else if (name == "unbounded") {
      if (!std::holds_alternative<std::nullptr_t>(value)) refuse("\"unbounded\" is not a list");
    } else if (name == "priors") {
      if (!std::holds_alternative<std::nullptr_t>(value)) refuse("\"priors\" is not a list");
    }
  }

  void optionsMember(const std::string& name, Scalar& value) {
    // The options exist by now, because open() creates them when their object begins.
    InterpretedOptions& options = *soundings_.back().options;
    if (name == "layers") {
      if (std::holds_alternative<std::nullptr_t>(value)) return;
      const auto* word = std::get_if<std::string>(&value);
      const auto* count = std::get_if<std::uint64_t>(&value);
      // The count is kept as text beside the word "auto": 3 becomes "3". A count written as the
      // text "3" is refused.
      if (word && *word == "auto")
        options.layers = "auto";
      else if (count && *count >= static_cast<std::uint64_t>(keltra::kMinFewLayers) &&
               *count <= static_cast<std::uint64_t>(keltra::kMaxFewLayers))
        options.layers = std::to_string(*count);
      else
        refuse("\"layers\" of the options is neither \"auto\" nor a count of " +
               std::to_string(keltra::kMinFewLayers) + " to " +
               std::to_string(keltra::kMaxFewLayers));
    } else if (name == "layers_per_cycle") {
      options.layersPerCycle = positive(value, name);
    } else if (name == "shift") {
      options.shift = positive(value, name);
    } else if (name == "bottom") {
      options.bottom = positive(value, name);
      if (options.bottom &&
          (*options.bottom < keltra::kMinResistivity || *options.bottom > keltra::kMaxResistivity))
        refuse("\"bottom\" of the options is beyond the fit's limits");
    } else if (name == "metres") {
      if (std::holds_alternative<std::nullptr_t>(value)) return;
      const auto* metres = std::get_if<bool>(&value);
      if (!metres) refuse("\"metres\" is not true or false");
      options.metres = *metres;
    } else if (name == "lateral") {
      options.lateral = positive(value, name);
    }
  }

  // A value and its range: the range holds the value, and all lie within `low` to `high`.
  void checkRange(double value, const std::optional<double>& min, const std::optional<double>& max,
                  double low, double high, const std::string& what) const {
    // Printed to the last digit and read back, a value and its range's ends compare exactly;
    // the margin is for files that carry fewer digits.
    constexpr double kMargin = 1e-6;
    // The margin is a share of each limit, so a lower limit of 0 stays exactly 0. For the range, a
    // value of 100 allows a lower end up to 100.0001; 100.001 is refused. Ends that are absent are
    // not checked.
    auto within = [&](double v) { return v >= low * (1 - kMargin) && v <= high * (1 + kMargin); };
    if (!within(value) || (min && !within(*min)) || (max && !within(*max)))
      refuse("a layer's " + what + " is beyond the limits of the fit (" + Json(low).dump() +
             " to " + Json(high).dump() + ")");
    if ((min && *min > value * (1 + kMargin)) || (max && *max < value * (1 - kMargin)))
      refuse("a layer's " + what + " lies outside its own range");
  }

  // Runs once for each sounding, as its object closes, when its members are all known. The
  // footprint is added last, after the layers have been trimmed.
  void finishSounding() {
    InterpretedSounding& s = soundings_.back();
    if (s.file.empty()) refuse("no \"file\"");
    // Only the copy that is tested is in capitals, so a name in small letters passes and is kept
    // as it was written.
    if (!keltra::IsShortFileName(keltra::AsciiUpper(s.file)))
      refuse("\"file\" is no name of a sounding file");
    if (Characters(s.title) > kMaxTitleCharacters)
      refuse("a title longer than " + std::to_string(kMaxTitleCharacters) + " characters");
    if (Characters(s.message) > kMaxMessageCharacters)
      refuse("a message longer than " + std::to_string(kMaxMessageCharacters) + " characters");
    if (!s.method.empty() && s.method != "smooth" && s.method != "blocky" && s.method != "line")
      refuse("\"method\" is none of smooth, blocky and line");
    if (!s.status.empty() && s.status != "ok" && s.status != "check" && s.status != "failed")
      refuse("\"status\" is none of ok, check and failed");
    // The fit searches within its limits; the smooth method's values are what a LYR file holds.
    const bool blocky = s.method == "blocky" || s.method == "line";
    // A sounding without a method gets the wide limits too, since nothing says that its values
    // came from a bounded search.
    const double low = blocky ? keltra::kMinResistivity : 1e-30;
    const double high = blocky ? keltra::kMaxResistivity : 1e30;
    double above = 0;
    for (std::size_t i = 0; i < s.layers.size(); ++i) {
      const LayerValues& layer = s.layers[i];
      checkRange(layer.resistivity, layer.resistivityMin, layer.resistivityMax, low, high,
                 "resistivity");
      const bool last = i + 1 == s.layers.size();
      if (!layer.bottom) {
        // Only the last layer may go without a bottom, which is what ModelOfLayers needs to pair
        // depths with layers. A last layer that does have one goes through the checks below like
        // the others.
        if (!last) refuse("layer " + std::to_string(i + 1) + " has no \"bottom\"");
        continue;
      }
      // Starting from 0, each bottom must be deeper than the last: 2, 5, 5 is refused at layer 3.
      if (!(*layer.bottom > above))
        refuse("the depths do not increase: layer " + std::to_string(i + 1) + "'s bottom " +
               Json(*layer.bottom).dump() + " is not below " + Json(above).dump());
      if (*layer.bottom >= keltra::kBottomLayerDepth)
        refuse("a depth beyond any a LYR file holds: " + Json(*layer.bottom).dump());
      checkRange(*layer.bottom, layer.bottomMin, layer.bottomMax, 0, keltra::kBottomLayerDepth,
                 "bottom");
      above = *layer.bottom;
    }
    // Gives back the spare room left by growth, so that the capacity counted next is close to what
    // the layers need.
    s.layers.shrink_to_fit();
    held_ += FootprintOf(s);
    const std::size_t all = held_ + soundings_.capacity() * sizeof(InterpretedSounding);
    const std::streamoff read = in_.tellg();
    // The allowance grows with the bytes read so far, so a file with too many tiny soundings is
    // stopped midway and not at its end. After 10,000 bytes the soundings may hold 80,000 +
    // 1,048,576 = 1,128,576 bytes. The list's own capacity counts too, spare records included.
    if (read > 0 && all > kHeldPerByteRead * static_cast<std::size_t>(read) + kHeldForAnyFile)
      refuse("more soundings than interpret writes in " + std::to_string(read) +
             " bytes: a sounding of interpret's takes some hundreds");
  }

  std::istream& in_;
  std::vector<Level> levels_;
  std::vector<InterpretedSounding> soundings_;
  std::size_t layerCount_ = 0;
  bool layerHasResistivity_ = false;
  std::size_t held_ = 0;  // heap bytes the soundings hold beyond their records
};

// The result of sax_parse can be ignored: the callbacks return true or throw, and parse_error
// throws. Text after the closing bracket is an error as well.
std::vector<InterpretedSounding> Parse(std::istream& in) {
  SoundingsReader reader(in);
  nlohmann::json::sax_parse(in, &reader);
  return reader.take();
}

// A text read as a stream in place, which tells how far it has been read.
class TextBuffer : public std::streambuf {
 public:
  // The const_cast is there because setg takes plain char pointers. No put area is set, so the
  // text is only read; it is not copied and must outlive the buffer.
  explicit TextBuffer(std::string_view text) {
    char* begin = const_cast<char*>(text.data());
    setg(begin, begin, begin + text.size());
  }

 protected:
  // Answers just the question tellg() asks, the present position, and fails for any real move.
  // Without it tellg() would give -1 and the memory limit in finishSounding would not apply to
  // texts.
  pos_type seekoff(off_type offset, std::ios_base::seekdir way, std::ios_base::openmode) override {
    if (offset != 0 || way != std::ios_base::cur) return pos_type(off_type(-1));
    return pos_type(gptr() - eback());
  }
};

}  // namespace

std::vector<InterpretedSounding> ParseInterpretationJson(std::string_view text) {
  TextBuffer buffer(text);
  std::istream in(&buffer);
  return Parse(in);
}

std::vector<InterpretedSounding> ReadInterpretationJson(const std::string& path) {
  // Asked before the file is opened, so that a name that is no plain file is refused with a reason
  // in words.
  if (const auto why = WhyNotRegularFile(path))
    throw InterpretationJsonError("cannot read: " + *why);
  std::ifstream in(path, std::ios::binary);
  // errno must be read straight after the failed open, before another call can change it.
  if (!in) throw HostFailure(errno, path);
  std::vector<InterpretedSounding> soundings = Parse(in);
  if (in.bad()) throw HostFailure(EIO, path);
  return soundings;
}

}  // namespace survey
