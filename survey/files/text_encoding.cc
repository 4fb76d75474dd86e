/*
 * Converts between bytes and code points and makes text fit to show. DecodeUtf8 and AppendUtf8 are
 * the two halves that ValidUtf8 and PrintableName join into a round trip, while Cp437ToUtf8 looks
 * its high bytes up in a table. PrintableLines gathers what is streamed into it until a newline or
 * a flush, then passes the piece through PrintableName to the terminal stream.
 */
#include "survey/files/text_encoding.h"

#include <array>

namespace survey {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// What the PC showed for bytes 128 to 255.
constexpr std::array<char32_t, 128> kCp437High = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

}  // namespace

std::u32string DecodeUtf8(std::string_view text) {
  std::u32string out;
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // Stays 0 for a byte that cannot lead: a continuation byte, 0xC0 or 0xC1 (which start only
    // overlong forms), or 0xF5 and above.
    int length = 0;
    char32_t code = 0, least = 0;
    if (lead < 0x80) {
      length = 1, code = lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2, code = lead & 0x1Fu, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3, code = lead & 0x0Fu, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4, code = lead & 0x07u, least = 0x10000;
    }
    bool valid = length > 0 && i + static_cast<std::size_t>(length) <= text.size();
    for (int k = 1; valid && k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
      if ((next & 0xC0u) != 0x80u) valid = false;
      // Each continuation byte adds six bits: C3 A9 starts as 3, and 3 * 64 + 0x29 gives U+00E9.
      code = (code << 6) | (next & 0x3Fu);
    }
    // The lead byte alone does not rule these out: E0 80 80 has the right shape but decodes to 0,
    // below the 0x800 that needs three bytes.
    if (valid && (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)))
      valid = false;
    out += valid ? code : kReplacement;
    // After a bad sequence only its first byte is passed over, so the next is tried as a lead: E2
    // followed by "A" gives U+FFFD and then "A".
    i += valid ? static_cast<std::size_t>(length) : 1;
  }
  return out;
}

// Does not check for surrogates or values above 0x10FFFF; the callers in this file pass decoded
// code points, table entries or ASCII.
void AppendUtf8(char32_t c, std::string& out) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string ValidUtf8(std::string_view text) {
  std::string out;
  for (char32_t c : DecodeUtf8(text)) AppendUtf8(c, out);
  return out;
}

std::string Cp437ToUtf8(std::string_view bytes) {
  std::string out;
  for (char ch : bytes) {
    const auto byte = static_cast<unsigned char>(ch);
    AppendUtf8(byte < 0x80 ? char32_t{byte} : kCp437High[byte - 0x80u], out);
  }
  return out;
}

std::string PrintableName(std::string_view name) {
  std::string out;
  for (char32_t c : DecodeUtf8(name))
    AppendUtf8(c < 0x20 || (c >= 0x7F && c <= 0x9F) ? '?' : c, out);
  return out;
}

std::string QuotedFileLine(std::string_view line) {
  constexpr std::size_t kShown = 40;
  // The cut counts code page 437 bytes, one to a character, before conversion, so it cannot split
  // a UTF-8 sequence.
  const bool cut = line.size() > kShown;
  return "\"" + PrintableName(Cp437ToUtf8(line.substr(0, kShown))) + (cut ? "...\"" : "\"");
}

// The base class is built before buffer_, so it starts with no buffer and is given this one once
// the member exists. Setting it also clears the error state that a null buffer leaves.
PrintableLines::PrintableLines(std::ostream& terminal) : std::ostream(nullptr), buffer_(terminal) {
  rdbuf(&buffer_);
}

// Writes out a last line that has no newline, while buffer_ still exists.
PrintableLines::~PrintableLines() { buffer_.pubsync(); }

int PrintableLines::Buffer::sync() {
  if (!line_.empty()) {
    terminal_ << PrintableName(line_);
    line_.clear();
  }
  terminal_.flush();
  return terminal_ ? 0 : -1;
}

// The buffer sets up no put area, so characters put singly arrive here and join the same line_ as
// longer text.
PrintableLines::Buffer::int_type PrintableLines::Buffer::overflow(int_type ch) {
  if (traits_type::eq_int_type(ch, traits_type::eof())) return traits_type::not_eof(ch);
  const char c = traits_type::to_char_type(ch);
  xsputn(&c, 1);
  return ch;
}

// Text is held until its line ends, so a UTF-8 sequence split between two insertions is decoded
// whole. For "a\nb", "a" is written with its newline and "b" waits in line_.
std::streamsize PrintableLines::Buffer::xsputn(const char* text, std::streamsize count) {
  std::string_view rest(text, static_cast<std::size_t>(count));
  for (std::size_t end; (end = rest.find('\n')) != std::string_view::npos;
       rest.remove_prefix(end + 1)) {
    line_.append(rest.substr(0, end));
    terminal_ << PrintableName(line_) << '\n';
    line_.clear();
  }
  line_.append(rest);
  return count;
}

}  // namespace survey
