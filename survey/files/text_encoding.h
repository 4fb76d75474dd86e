#pragma once

// Text as keltra-survey writes it: UTF-8 throughout. Titles in the files are the PC's bytes, read
// as code page 437; text typed on the command line is taken as UTF-8 where it is valid.

#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

namespace survey {

/// The code points of a UTF-8 text; a byte that starts no valid sequence (an overlong or
/// surrogate form, a stray continuation, a sequence cut short) is U+FFFD.
std::u32string DecodeUtf8(std::string_view text);

/// One code point as UTF-8.
void AppendUtf8(char32_t codePoint, std::string& out);

/// `text` with every invalid sequence replaced by U+FFFD, so it is valid UTF-8.
std::string ValidUtf8(std::string_view text);

/// The bytes of the PC's code page 437 as UTF-8: ASCII stays, bytes 128 to 255 are the letters,
/// signs and box pieces that the PC showed for them.
std::string Cp437ToUtf8(std::string_view bytes);

/// A name from the directory as it may be shown on a terminal: valid UTF-8, with every control
/// character (C0, DEL and C1) a '?', so that no file's name can move the cursor or retitle the
/// window it is named in.
std::string PrintableName(std::string_view name);

/// A line of a file (the PC's bytes) in double quotes for a message: printable as PrintableName,
/// and cut after 40 bytes with "..." so that a line of a megabyte does not fill the message.
std::string QuotedFileLine(std::string_view line);

/// A stream of messages, line by line as PrintableName shows a name, onto `terminal`: whatever
/// text from a file, a JSON value or the command line a message quotes, no control character
/// reaches the terminal or the program reading it. Each line is written once it ends (or on a
/// flush), so it keeps its place among what else goes to `terminal`.
class PrintableLines : public std::ostream {
 public:
  explicit PrintableLines(std::ostream& terminal);
  ~PrintableLines() override;

 private:
  class Buffer : public std::streambuf {
   public:
    explicit Buffer(std::ostream& terminal) : terminal_(terminal) {}
    int sync() override;

   protected:
    int_type overflow(int_type ch) override;
    std::streamsize xsputn(const char* text, std::streamsize count) override;

   private:
    std::ostream& terminal_;
    std::string line_;
  };
  Buffer buffer_;
};

}  // namespace survey
