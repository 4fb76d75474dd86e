#include "platform/terminal/key_decoder.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/devices.h"

namespace platform {

namespace {

// The modifiers that change what the PC gives for a key.
constexpr int kShift = 1, kAlt = 2, kCtrl = 4;

// What the PC's keyboard gives for one key alone and with each modifier. Where the keyboard
// gives no code of its own (Ctrl-Up, Alt-Home and the like on the first keyboards) the codes are
// those of the 101-key keyboard, the one that has F11 and F12.
struct PcKey {
  int plain, shift, ctrl, alt;
};

constexpr PcKey kHome{71, 71, 119, 151}, kUp{72, 72, 141, 152}, kPgUp{73, 73, 132, 153},
    kLeft{75, 75, 115, 155}, kCentre{76, 76, 143, 76}, kRight{77, 77, 116, 157},
    kEnd{79, 79, 117, 159}, kDown{80, 80, 145, 160}, kPgDn{81, 81, 118, 161},
    kIns{82, 82, 146, 162}, kDel{83, 83, 147, 163}, kShiftTab{15, 15, 15, 165};

PcKey Function(int n) {
  if (n == 11) return {133, 135, 137, 139};
  if (n == 12) return {134, 136, 138, 140};
  return {58 + n, 83 + n, 93 + n, 103 + n};
}

std::string Unknown() { return key::extended(kUnknownKey); }

// The BIOS looks at Alt first, then Ctrl, then Shift.
std::string Press(const PcKey& k, int mods) {
  if (mods & kAlt) return key::extended(k.alt);
  if (mods & kCtrl) return key::extended(k.ctrl);
  if (mods & kShift) return key::extended(k.shift);
  return key::extended(k.plain);
}

// xterm's modifier parameter (1 + bits); kitty's meta and xterm's meta count as Alt, the lock
// keys as nothing.
int Modifiers(int parameter) {
  if (parameter < 2) return 0;
  int bits = parameter - 1;
  int mods = 0;
  if (bits & 1) mods |= kShift;
  if (bits & (2 | 8 | 32)) mods |= kAlt;
  if (bits & 4) mods |= kCtrl;
  return mods;
}

std::string CharacterKey(unsigned char c) {
  if (c == '\r' || c == '\n') return key::kEnter;
  if (c == 8 || c == 127) return key::kBackspace;
  if (c == 0) return key::extended(3);  // Ctrl-@, as the PC gives it
  return std::string(1, static_cast<char>(c));
}

// Alt with a key gives that key's scan code (Alt-Q 16, Alt-A 30, Alt-Z 44 ...); Alt with a key
// of the top row gives 120 to 131. A shifted character is its key.
std::string AltKey(unsigned char c) {
  if (c == '\r' || c == '\n') return key::extended(28);
  if (c == '\t') return key::extended(165);
  if (c == 8 || c == 127) return key::extended(14);
  if (c >= 1 && c <= 26) c = static_cast<unsigned char>('a' + c - 1);  // Ctrl-Alt-letter
  if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c - 'A' + 'a');
  constexpr std::string_view kShifted = "!@#$%^&*()_+{}:\"~|<>?", kBase = "1234567890-=[];'`\\,./";
  if (std::size_t at = kShifted.find(static_cast<char>(c)); at != std::string_view::npos)
    c = static_cast<unsigned char>(kBase[at]);
  struct Row {
    std::string_view keys;
    int first;
  };
  constexpr Row kRows[] = {{"1234567890-=", 120},
                           {"qwertyuiop[]", 16},
                           {"asdfghjkl;'`", 30},
                           {"\\zxcvbnm,./", 43},
                           {" ", 57}};
  for (const Row& row : kRows)
    if (std::size_t at = row.keys.find(static_cast<char>(c)); at != std::string_view::npos)
      return key::extended(row.first + static_cast<int>(at));
  return Unknown();
}

// A character with modifiers, as kitty (CSI code;mods u) and xterm's modifyOtherKeys
// (CSI 27;mods;code ~) report it.
std::string ModifiedCharacter(int code, int mods) {
  if (code < 0 || code > 127) return Unknown();
  auto c = static_cast<unsigned char>(code);
  if (mods & kAlt) return AltKey(c);
  if (c == '\t') {
    if (mods & kCtrl) return key::extended(148);
    if (mods & kShift) return key::extended(15);
    return "\t";
  }
  if ((mods & kCtrl) && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')))
    return std::string(1, static_cast<char>(c & 0x1F));
  if ((mods & kShift) && c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 'a' + 'A');
  return CharacterKey(c);
}

// The numbered keys of CSI n ~ (VT220, xterm, tmux, rxvt, the Linux console). rxvt and the Linux
// console send Shift-F3 to Shift-F10 as 25 to 34 (their Shift-F1 and Shift-F2 are F11 and F12).
std::optional<std::pair<PcKey, int>> Numbered(int n) {
  switch (n) {
    case 1:
    case 7: return {{kHome, 0}};
    case 2: return {{kIns, 0}};
    case 3: return {{kDel, 0}};
    case 4:
    case 8: return {{kEnd, 0}};
    case 5: return {{kPgUp, 0}};
    case 6: return {{kPgDn, 0}};
    case 11:
    case 12:
    case 13:
    case 14:
    case 15: return {{Function(n - 10), 0}};
    case 17:
    case 18:
    case 19:
    case 20:
    case 21: return {{Function(n - 11), 0}};
    case 23:
    case 24: return {{Function(n - 12), 0}};
    case 25:
    case 26: return {{Function(n - 22), kShift}};
    case 28:
    case 29: return {{Function(n - 23), kShift}};
    case 31:
    case 32:
    case 33:
    case 34: return {{Function(n - 24), kShift}};
    default: return std::nullopt;
  }
}

// The parameters of a sequence: numbers separated by ';' (a field's ':' sub-fields are dropped);
// -1 for an empty field; none when a field holds anything else.
std::optional<std::vector<int>> Parameters(std::string_view text) {
  std::vector<int> values;
  if (text.empty()) return values;
  std::size_t start = 0;
  for (;;) {
    std::size_t end = text.find(';', start);
    std::string_view field =
        text.substr(start, end == std::string_view::npos ? text.npos : end - start);
    field = field.substr(0, field.find(':'));
    int value = -1;
    for (char c : field) {
      if (c < '0' || c > '9') return std::nullopt;
      value = (value < 0 ? 0 : value) * 10 + (c - '0');
      if (value > 100000) return std::nullopt;
    }
    values.push_back(value);
    if (end == std::string_view::npos) return values;
    start = end + 1;
  }
}

// Arrows, Home, End, the keypad centre and F1 to F4 by their final letter.
std::optional<PcKey> Lettered(char final) {
  switch (final) {
    case 'A': return kUp;
    case 'B': return kDown;
    case 'C': return kRight;
    case 'D': return kLeft;
    case 'H': return kHome;
    case 'F': return kEnd;
    case 'E':
    case 'G': return kCentre;
    case 'P':
    case 'Q':
    case 'R':
    case 'S': return Function(final - 'P' + 1);
    default: return std::nullopt;
  }
}

std::string DecodeCsi(std::string_view parameters, char final, int mods) {
  std::optional<std::vector<int>> p = Parameters(parameters);
  if (!p) return Unknown();
  int first = p->empty() || (*p)[0] < 0 ? 1 : (*p)[0];
  if (p->size() > 1) mods |= Modifiers((*p)[1]);
  if (std::optional<PcKey> k = Lettered(final)) {
    if (first != 1) return Unknown();  // a report (CSI row;column R), not a key
    return Press(*k, mods);
  }
  switch (final) {
    case 'Z': return Press(kShiftTab, mods);
    // rxvt: Shift with an arrow.
    case 'a': return Press(kUp, mods | kShift);
    case 'b': return Press(kDown, mods | kShift);
    case 'c': return Press(kRight, mods | kShift);
    case 'd': return Press(kLeft, mods | kShift);
    case 'u': return ModifiedCharacter(first, mods);
    case '~':
    case '$':
    case '^':
    case '@': {
      if (final == '~' && first == 27 && p->size() > 2) return ModifiedCharacter((*p)[2], mods);
      // rxvt marks Shift, Ctrl and both by the final character.
      if (final == '$') mods |= kShift;
      if (final == '^') mods |= kCtrl;
      if (final == '@') mods |= kCtrl | kShift;
      std::optional<std::pair<PcKey, int>> k = Numbered(first);
      if (!k) return Unknown();
      return Press(k->first, mods | k->second);
    }
    default: return Unknown();
  }
}

std::string DecodeSs3(std::string_view parameters, char final, int mods) {
  std::optional<std::vector<int>> p = Parameters(parameters);
  if (!p) return Unknown();
  if (!p->empty()) mods |= Modifiers(p->back());  // ESC O 2 P and ESC O 1;2 P
  // The keypad in application mode gives what is printed on its keys.
  constexpr std::string_view kKeypad = "pqrstuvwxynkmjoXl I", kPrinted = "0123456789.+-*/=, \t";
  if (std::size_t at = kKeypad.find(final); at != std::string_view::npos)
    return std::string(1, kPrinted[at]);
  if (final == 'M') return key::kEnter;
  if (std::optional<PcKey> k = Lettered(final)) return Press(*k, mods);
  switch (final) {
    // rxvt: Ctrl with an arrow.
    case 'a': return Press(kUp, mods | kCtrl);
    case 'b': return Press(kDown, mods | kCtrl);
    case 'c': return Press(kRight, mods | kCtrl);
    case 'd': return Press(kLeft, mods | kCtrl);
    default: return Unknown();
  }
}

// How many bytes make the next key, and its text; length 0 while the bytes could still grow into
// a longer sequence.
struct Parse {
  std::size_t length = 0;
  std::string text;
};

// Longer than any key's sequence and any report a terminal sends, so that none is cut into
// pieces that would be taken for typed keys; the bound keeps what is held small.
constexpr std::size_t kLongestSequence = 256;

// Bytes the machine's keyboard lacks, alone.
Parse Utf8(std::string_view b, bool timedOut) {
  auto lead = static_cast<unsigned char>(b[0]);
  std::size_t n = lead >= 0xC2 && lead <= 0xDF   ? 2
                  : lead >= 0xE0 && lead <= 0xEF ? 3
                  : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                 : 1;
  std::size_t i = 1;
  for (; i < n && i < b.size(); ++i)
    if ((static_cast<unsigned char>(b[i]) & 0xC0) != 0x80) return {1, std::string(b.substr(0, 1))};
  if (i < n && !timedOut) return {};
  return {i, std::string(b.substr(0, i))};
}

// An introducer ("Esc [" or "Esc O") with no sequence after it is Alt with its character, unless
// it was typed ahead or another Esc stands before it: then that first Esc is Esc.
Parse Sequence(std::string_view b, std::size_t start, int mods, bool timedOut, bool typedAhead) {
  const char introducer = b[start - 1];
  auto alone = [&]() -> Parse {
    if (start == 2 && !typedAhead) return {2, AltKey(static_cast<unsigned char>(introducer))};
    return {1, key::kEsc};
  };
  std::size_t i = start;
  if (introducer == '[' && i < b.size() && b[i] == '[') {
    // The Linux console's F1 to F5: ESC [ [ A to E.
    if (i + 1 >= b.size()) return timedOut ? Parse{b.size(), Unknown()} : Parse{};
    char f = b[i + 1];
    if (f >= 'A' && f <= 'E') return {i + 2, Press(Function(f - 'A' + 1), mods)};
    return {i + 2, Unknown()};
  }
  bool reply = false;  // CSI ? ... and the like are the terminal's answers, not keys
  if (introducer == '[' && i < b.size() && b[i] >= '<' && b[i] <= '?') {
    reply = true;
    ++i;
  }
  std::size_t parametersStart = i;
  bool intermediates = false;
  for (; i < b.size(); ++i) {
    if (i - start > kLongestSequence) return {i, Unknown()};
    auto c = static_cast<unsigned char>(b[i]);
    std::string_view parameters = b.substr(parametersStart, i - parametersStart);
    if (introducer == 'O') {
      if ((c >= '0' && c <= '9') || c == ';') continue;
      if (c == ' ' || (c >= 0x40 && c <= 0x7E))
        return {i + 1, DecodeSs3(parameters, static_cast<char>(c), mods)};
    } else {
      // rxvt ends Shift-modified keys with '$', which is otherwise an intermediate byte.
      if (c == '$' && !reply && !intermediates && !parameters.empty())
        return {i + 1, DecodeCsi(parameters, '$', mods)};
      if (c >= 0x30 && c <= 0x3F && !intermediates) continue;
      if (c >= 0x20 && c <= 0x2F) {
        intermediates = true;
        continue;
      }
      if (c >= 0x40 && c <= 0x7E) {
        if (reply || intermediates) return {i + 1, Unknown()};
        return {i + 1, DecodeCsi(parameters, static_cast<char>(c), mods)};
      }
    }
    // Not part of a sequence: what came before is one key, and this byte starts the next.
    if (i == start) return alone();
    return {i, Unknown()};
  }
  if (!timedOut) return {};
  if (i == start) return alone();
  return {b.size(), Unknown()};
}

// A terminal's string report (DCS, OSC, APC, PM, SOS: Esc and one of "P]_^X") runs to ST
// (Esc \) or BEL. Whole, it is one extended key, so that none of its characters is taken for a
// typed key (a kitty answer that comes late, say); while it may still be coming it waits. None
// when the bytes are no such report: Esc and the character are then Alt with that key.
std::optional<Parse> StringReport(std::string_view b, bool timedOut) {
  for (std::size_t i = 2; i < b.size() && i <= kLongestSequence; ++i) {
    if (b[i] == '\a') return Parse{i + 1, Unknown()};
    if (b[i] != 0x1B) continue;
    if (i + 1 == b.size()) return timedOut ? std::nullopt : std::optional<Parse>(Parse{});
    if (b[i + 1] == '\\') return Parse{i + 2, Unknown()};
    return std::nullopt;
  }
  if (b.size() <= kLongestSequence && !timedOut) return Parse{};
  return std::nullopt;
}

Parse Escape(std::string_view b, bool timedOut, bool typedAhead) {
  if (b.size() == 1) return timedOut ? Parse{1, key::kEsc} : Parse{};
  auto c = static_cast<unsigned char>(b[1]);
  if (c == '[' || c == 'O') return Sequence(b, 2, 0, timedOut, typedAhead);
  if (std::string_view("P]_^X").find(static_cast<char>(c)) != std::string_view::npos)
    if (std::optional<Parse> report = StringReport(b, timedOut)) return *report;
  if (typedAhead && c != 0x1B) return {1, key::kEsc};
  if (c == 0x1B) {
    // Esc Esc is two presses of Esc, except where the second starts a sequence: then the first
    // is Alt with that key (rxvt's Alt-arrows).
    if (b.size() == 2) return timedOut ? Parse{1, key::kEsc} : Parse{};
    if (b[2] == '[' || b[2] == 'O') return Sequence(b, 3, kAlt, timedOut, typedAhead);
    return {1, key::kEsc};
  }
  if (c >= 0x80) {
    Parse character = Utf8(b.substr(1), timedOut);
    if (character.length == 0) return {};
    return {1 + character.length, Unknown()};
  }
  return {2, AltKey(c)};
}

Parse Next(std::string_view b, bool timedOut, bool typedAhead) {
  auto c = static_cast<unsigned char>(b[0]);
  if (c == 0x1B) return Escape(b, timedOut, typedAhead);
  if (c < 0x80) return {1, CharacterKey(c)};
  return Utf8(b, timedOut);
}

}  // namespace

void KeyDecoder::feed(std::string_view bytes, Clock::time_point now, bool typedAhead) {
  if (bytes.empty()) return;
  // Bytes whose wait ran out before these came stay apart from them.
  if (!held_.empty() && now >= lastArrival_ + kSequenceWait) settled_ = held_.size();
  held_.append(bytes);
  if (typedAhead) ahead_ = held_.size();
  lastArrival_ = now;
}

std::string KeyDecoder::next(Clock::time_point now) {
  while (!held_.empty()) {
    Parse p;
    if (settled_ > 0) {
      p = Next(std::string_view(held_).substr(0, settled_), true, ahead_ > 0);
      if (p.length == 0) p = {1, Unknown()};  // a parse that has waited always ends; never spin
      settled_ -= p.length;
    } else {
      p = Next(held_, now >= lastArrival_ + kSequenceWait, ahead_ > 0);
      if (p.length == 0) return {};
    }
    ahead_ -= std::min(ahead_, p.length);
    held_.erase(0, p.length);
    if (!p.text.empty()) return p.text;
  }
  return {};
}

std::optional<KeyDecoder::Clock::time_point> KeyDecoder::deadline() const {
  if (held_.empty()) return std::nullopt;
  return lastArrival_ + kSequenceWait;
}

}  // namespace platform
