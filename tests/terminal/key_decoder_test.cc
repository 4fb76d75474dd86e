#include "platform/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/devices.h"

namespace platform {
namespace {

using namespace std::chrono_literals;
using Time = KeyDecoder::Clock::time_point;

const Time t0 = Time{} + 1000s;
const auto wait = KeyDecoder::kSequenceWait;

std::string X(int scanCode) { return key::extended(scanCode); }

// The keys of bytes that arrived together, as far as they decode without waiting.
std::vector<std::string> DecodeAtOnce(KeyDecoder& decoder, std::string_view bytes, Time now) {
  decoder.feed(bytes, now);
  std::vector<std::string> keys;
  for (std::string k = decoder.next(now); !k.empty(); k = decoder.next(now)) keys.push_back(k);
  return keys;
}

std::string Show(const std::vector<std::string>& keys) {
  std::string out;
  for (const std::string& k : keys) {
    out += "[";
    for (unsigned char c : k)
      out += c >= 32 && c < 127 ? std::string(1, static_cast<char>(c)) : "\\" + std::to_string(c);
    out += "]";
  }
  return out;
}

struct Case {
  const char* terminal;
  std::string bytes;
  std::vector<std::string> keys;
};

// Complete sequences decode at once, each to one key, and nothing is left waiting.
TEST(KeyDecoder, EachTerminalsSequencesAreOneKeyEach) {
  const Case cases[] = {
      // Cursor keys in both cursor modes, and the editing pad.
      {"xterm", "\x1b[A", {key::kUp}},
      {"xterm", "\x1b[B", {key::kDown}},
      {"xterm", "\x1b[C", {key::kRight}},
      {"xterm", "\x1b[D", {key::kLeft}},
      {"xterm", "\x1bOA", {key::kUp}},
      {"xterm", "\x1bOD", {key::kLeft}},
      {"xterm", "\x1b[H", {key::kHome}},
      {"xterm", "\x1b[F", {key::kEnd}},
      {"VTE", "\x1bOH", {key::kHome}},
      {"VTE", "\x1bOF", {key::kEnd}},
      {"xterm", "\x1b[2~", {key::kIns}},
      {"xterm", "\x1b[3~", {key::kDel}},
      {"xterm", "\x1b[5~", {key::kPgUp}},
      {"xterm", "\x1b[6~", {key::kPgDn}},
      {"tmux", "\x1b[1~", {key::kHome}},
      {"tmux", "\x1b[4~", {key::kEnd}},
      {"rxvt", "\x1b[7~", {key::kHome}},
      {"rxvt", "\x1b[8~", {key::kEnd}},
      {"linux", "\x1b[G", {X(76)}},
      {"xterm", "\x1b[E", {X(76)}},
      // F1 to F12.
      {"xterm", "\x1bOP", {key::kF1}},
      {"xterm", "\x1bOQ", {X(60)}},
      {"xterm", "\x1bOR", {X(61)}},
      {"xterm", "\x1bOS", {X(62)}},
      {"xterm", "\x1b[15~", {X(63)}},
      {"xterm", "\x1b[17~", {X(64)}},
      {"xterm", "\x1b[18~", {X(65)}},
      {"xterm", "\x1b[19~", {X(66)}},
      {"xterm", "\x1b[20~", {X(67)}},
      {"xterm", "\x1b[21~", {key::kF10}},
      {"xterm", "\x1b[23~", {X(133)}},
      {"xterm", "\x1b[24~", {X(134)}},
      {"rxvt", "\x1b[11~", {key::kF1}},
      {"rxvt", "\x1b[12~", {X(60)}},
      {"rxvt", "\x1b[13~", {X(61)}},
      {"rxvt", "\x1b[14~", {X(62)}},
      {"linux", "\x1b[[A", {key::kF1}},
      {"linux", "\x1b[[C", {X(61)}},
      {"linux", "\x1b[[E", {X(63)}},
      // Shift, Ctrl and Alt in xterm's form (also VTE, kitty, tmux): Alt before Ctrl before Shift.
      {"xterm", "\x1b[1;2A", {key::kUp}},
      {"xterm", "\x1b[1;5D", {X(115)}},
      {"xterm", "\x1b[1;5C", {X(116)}},
      {"xterm", "\x1b[1;5F", {X(117)}},
      {"xterm", "\x1b[6;5~", {X(118)}},
      {"xterm", "\x1b[1;5H", {X(119)}},
      {"xterm", "\x1b[5;5~", {X(132)}},
      {"xterm", "\x1b[1;5A", {X(141)}},
      {"xterm", "\x1b[1;5B", {X(145)}},
      {"xterm", "\x1b[2;5~", {X(146)}},
      {"xterm", "\x1b[3;5~", {X(147)}},
      {"xterm", "\x1b[1;3A", {X(152)}},
      {"xterm", "\x1b[1;3D", {X(155)}},
      {"xterm", "\x1b[1;3H", {X(151)}},
      {"xterm", "\x1b[6;3~", {X(161)}},
      {"xterm", "\x1b[3;3~", {X(163)}},
      {"xterm", "\x1b[1;7D", {X(155)}},
      {"xterm", "\x1b[1;6D", {X(115)}},
      {"xterm", "\x1b[1;9A", {X(152)}},
      {"xterm", "\x1b[1;2P", {X(84)}},
      {"xterm", "\x1b[1;5P", {X(94)}},
      {"xterm", "\x1b[1;3P", {X(104)}},
      {"xterm", "\x1b[1;2R", {X(86)}},
      {"xterm", "\x1b[15;2~", {X(88)}},
      {"xterm", "\x1b[21;2~", {X(93)}},
      {"xterm", "\x1b[21;5~", {X(103)}},
      {"xterm", "\x1b[21;3~", {X(113)}},
      {"xterm", "\x1b[23;2~", {X(135)}},
      {"xterm", "\x1b[24;2~", {X(136)}},
      {"xterm", "\x1b[23;5~", {X(137)}},
      {"xterm", "\x1b[24;5~", {X(138)}},
      {"xterm", "\x1b[23;3~", {X(139)}},
      {"xterm", "\x1b[24;3~", {X(140)}},
      {"xterm", "\x1b[Z", {X(15)}},
      {"kitty", "\x1b[13;2~", {X(86)}},
      {"kitty", "\x1b[1;2S", {X(87)}},
      {"old xterm", "\x1bO2P", {X(84)}},
      {"old xterm", "\x1bO5S", {X(97)}},
      {"old xterm", "\x1bO1;3Q", {X(105)}},
      // rxvt's own modified keys.
      {"rxvt", "\x1b[a", {key::kUp}},
      {"rxvt", "\x1b[d", {key::kLeft}},
      {"rxvt", "\x1bOa", {X(141)}},
      {"rxvt", "\x1bOb", {X(145)}},
      {"rxvt", "\x1bOc", {X(116)}},
      {"rxvt", "\x1bOd", {X(115)}},
      {"rxvt", "\x1b[2$", {key::kIns}},
      {"rxvt", "\x1b[7^", {X(119)}},
      {"rxvt", "\x1b[8^", {X(117)}},
      {"rxvt", "\x1b[5^", {X(132)}},
      {"rxvt", "\x1b[3@", {X(147)}},
      {"rxvt", "\x1b[11^", {X(94)}},
      {"rxvt", "\x1b[21^", {X(103)}},
      {"rxvt", "\x1b[25~", {X(86)}},
      {"rxvt", "\x1b[34~", {X(93)}},
      {"rxvt", "\x1b[23$", {X(135)}},
      {"rxvt", "\x1b[24^", {X(138)}},
      {"rxvt", "\x1b\x1b[A", {X(152)}},
      {"rxvt", "\x1b\x1bOP", {X(104)}},
      // The keypad in application mode: what is printed on its keys.
      {"xterm", "\x1bOp", {"0"}},
      {"xterm", "\x1bOq", {"1"}},
      {"xterm", "\x1bOr", {"2"}},
      {"xterm", "\x1bOs", {"3"}},
      {"xterm", "\x1bOt", {"4"}},
      {"xterm", "\x1bOu", {"5"}},
      {"xterm", "\x1bOv", {"6"}},
      {"xterm", "\x1bOw", {"7"}},
      {"xterm", "\x1bOx", {"8"}},
      {"xterm", "\x1bOy", {"9"}},
      {"xterm", "\x1bOn", {"."}},
      {"xterm", "\x1bOM", {"\r"}},
      {"xterm", "\x1bOk", {"+"}},
      {"xterm", "\x1bOm", {"-"}},
      {"xterm", "\x1bOj", {"*"}},
      {"xterm", "\x1bOo", {"/"}},
      {"xterm", "\x1bOX", {"="}},
      {"xterm", "\x1bO5q", {"1"}},
      // Alt with a key (Esc, then the key): that key's scan code.
      {"any",
       "\x1b"
       "a",
       {X(30)}},
      {"any",
       "\x1b"
       "A",
       {X(30)}},
      {"any", "\x1bq", {X(16)}},
      {"any", "\x1bp", {X(25)}},
      {"any", "\x1bl", {X(38)}},
      {"any", "\x1bz", {X(44)}},
      {"any", "\x1bm", {X(50)}},
      {"any",
       "\x1b"
       "1",
       {X(120)}},
      {"any",
       "\x1b"
       "0",
       {X(129)}},
      {"any", "\x1b!", {X(120)}},
      {"any", "\x1b-", {X(130)}},
      {"any", "\x1b=", {X(131)}},
      {"any", "\x1b\r", {X(28)}},
      {"any", "\x1b\x7f", {X(14)}},
      {"any", "\x1b\t", {X(165)}},
      {"any", "\x1b\x01", {X(30)}},
      {"any", "\x1b ", {X(57)}},
      {"any", "\x1b/", {X(53)}},
      // kitty's and xterm's reports of a modified character.
      {"kitty", "\x1b[97;3u", {X(30)}},
      {"kitty", "\x1b[97;5u", {"\x01"}},
      {"kitty", "\x1b[9;5u", {X(148)}},
      {"kitty", "\x1b[9;2u", {X(15)}},
      {"kitty", "\x1b[13u", {key::kEnter}},
      {"kitty", "\x1b[27u", {key::kEsc}},
      {"xterm", "\x1b[27;5;9~", {X(148)}},
      {"xterm", "\x1b[27;3;97~", {X(30)}},
      // Single bytes.
      {"any", "a", {"a"}},
      {"any", "\r", {key::kEnter}},
      {"any", "\n", {key::kEnter}},
      {"any", "\x7f", {key::kBackspace}},
      {"any", "\b", {key::kBackspace}},
      {"any", "\t", {"\t"}},
      {"any", "\x13", {"\x13"}},
      {"any", "\x11", {"\x11"}},
      {"any", std::string(1, '\0'), {X(3)}},
      // Sequences nobody taught the decoder are one extended key; so are the terminal's reports.
      {"any", "\x1b[99~", {X(kUnknownKey)}},
      {"any", "\x1b[200~", {X(kUnknownKey)}},
      {"any", "\x1b[1;2X", {X(kUnknownKey)}},
      {"any", "\x1bOZ", {X(kUnknownKey)}},
      {"any", "\x1b[?64;4c", {X(kUnknownKey)}},
      {"any", "\x1b[12;40R", {X(kUnknownKey)}},
      {"any", "\x1b[1 q", {X(kUnknownKey)}},
      {"linux", "\x1b[[Z", {X(kUnknownKey)}},
      // Characters beyond ASCII come out whole, for the console to refuse.
      {"any", "\xc3\xa9", {"\xc3\xa9"}},
      {"any", "\xe2\x82\xac", {"\xe2\x82\xac"}},
      {"any", "\xf0\x9f\x98\x80", {"\xf0\x9f\x98\x80"}},
      {"any", "\x1b\xc3\xa9", {X(kUnknownKey)}},
      {"any",
       "\xa9"
       "a",
       {"\xa9", "a"}},
      // Several keys in one read.
      {"xterm", "\x1b[A\x1b[B", {key::kUp, key::kDown}},
      {"xterm", "a\x1bOqb", {"a", "1", "b"}},
      {"xterm", "\x1b\x1bx", {key::kEsc, X(45)}},
      {"xterm", "\x1b[\x01", {X(26), "\x01"}},
      {"xterm", "\x1b[1\x1b[A", {X(kUnknownKey), key::kUp}},
      {"xterm", "\x1bO\r", {X(24), key::kEnter}},
      {"xterm", "\x1bP\x1b[A", {X(25), key::kUp}},
  };
  for (const Case& c : cases) {
    KeyDecoder decoder;
    EXPECT_EQ(Show(DecodeAtOnce(decoder, c.bytes, t0)), Show(c.keys))
        << c.terminal << " " << Show({c.bytes});
    EXPECT_FALSE(decoder.deadline()) << c.terminal << " " << Show({c.bytes}) << " left waiting";
  }
}

// Bytes that could begin a longer sequence wait for the rest, then stand for what they are alone.
TEST(KeyDecoder, HeldBytesStandAloneOnceTheirWaitRunsOut) {
  const Case cases[] = {
      {"lone Esc", "\x1b", {key::kEsc}},
      {"Esc twice", "\x1b\x1b", {key::kEsc, key::kEsc}},
      {"Alt-[", "\x1b[", {X(26)}},
      {"Alt-O", "\x1bO", {X(24)}},
      {"Esc, then Alt-[", "\x1b\x1b[", {key::kEsc, X(26)}},
      {"a sequence cut short", "\x1b[1;5", {X(kUnknownKey)}},
      {"a character cut short", "\xe2\x82", {"\xe2\x82"}},
      {"the Linux console's F-key cut short", "\x1b[[", {X(kUnknownKey)}},
      {"Alt-P, which could begin a report", "\x1bP", {X(25)}},
      {"Alt-] and a letter", "\x1b]a", {X(27), "a"}},
  };
  for (const Case& c : cases) {
    KeyDecoder decoder;
    EXPECT_TRUE(DecodeAtOnce(decoder, c.bytes, t0).empty()) << c.terminal;
    ASSERT_TRUE(decoder.deadline()) << c.terminal;
    EXPECT_EQ(*decoder.deadline(), t0 + wait) << c.terminal;
    EXPECT_EQ(decoder.next(t0 + wait - 1ms), "") << c.terminal;
    std::vector<std::string> keys;
    for (std::string k = decoder.next(t0 + wait); !k.empty(); k = decoder.next(t0 + wait))
      keys.push_back(k);
    EXPECT_EQ(Show(keys), Show(c.keys)) << c.terminal;
    EXPECT_FALSE(decoder.deadline()) << c.terminal;
  }
}

TEST(KeyDecoder, EscWaitsOnlyTensOfMilliseconds) {
  EXPECT_GE(KeyDecoder::kSequenceWait, 20ms);
  EXPECT_LE(KeyDecoder::kSequenceWait, 60ms);
}

// A link that splits a sequence: every byte that comes starts the wait again.
TEST(KeyDecoder, ASequenceInPiecesIsOneKeyWhileThePiecesKeepComing) {
  KeyDecoder decoder;
  decoder.feed("\x1b", t0);
  EXPECT_EQ(decoder.next(t0 + 2ms), "");
  decoder.feed("[", t0 + 30ms);
  // Past the first byte's wait, but the second restarted it.
  EXPECT_EQ(decoder.next(t0 + wait + 5ms), "");
  EXPECT_EQ(*decoder.deadline(), t0 + 30ms + wait);
  decoder.feed("1", t0 + 60ms);
  decoder.feed(";5", t0 + 90ms);
  EXPECT_EQ(decoder.next(t0 + 100ms), "");
  decoder.feed("C", t0 + 120ms);
  EXPECT_EQ(decoder.next(t0 + 120ms), X(116));
  EXPECT_FALSE(decoder.deadline());

  // The same arrow, 2 ms between its bytes.
  decoder.feed("\x1b", t0 + 1s);
  EXPECT_EQ(decoder.next(t0 + 1s), "");
  decoder.feed("O", t0 + 1s + 2ms);
  EXPECT_EQ(decoder.next(t0 + 1s + 2ms), "");
  decoder.feed("A", t0 + 1s + 4ms);
  EXPECT_EQ(decoder.next(t0 + 1s + 4ms), key::kUp);
  EXPECT_EQ(decoder.next(t0 + 2s), "");

  // A character beyond ASCII in two pieces.
  decoder.feed("\xc3", t0 + 3s);
  EXPECT_EQ(decoder.next(t0 + 3s), "");
  decoder.feed("\xbc", t0 + 3s + 5ms);
  EXPECT_EQ(decoder.next(t0 + 3s + 5ms), "\xc3\xbc");
}

TEST(KeyDecoder, AltIsEscAndAKeyWithinTheWaitOnly) {
  KeyDecoder quick;
  quick.feed("\x1b", t0);
  EXPECT_EQ(quick.next(t0), "");
  quick.feed("a", t0 + 10ms);
  EXPECT_EQ(quick.next(t0 + 10ms), X(30));

  // Esc whose wait ran out before the letter came stays Esc, even when nobody asked for a key
  // in between.
  KeyDecoder slow;
  slow.feed("\x1b", t0);
  EXPECT_EQ(slow.next(t0), "");
  slow.feed("a", t0 + 200ms);
  EXPECT_EQ(slow.next(t0 + 200ms), key::kEsc);
  EXPECT_EQ(slow.next(t0 + 200ms), "a");
  EXPECT_EQ(slow.next(t0 + 200ms), "");
}

// What a terminal reports unasked or late (a kitty graphics answer after the start-up query gave
// up waiting, a colour, a long device report) is one key, whether it came at once or while the
// program was busy: none of its characters may be taken for typed keys.
TEST(KeyDecoder, ATerminalsReportIsOneKeyAndNoneOfItIsTyped) {
  const std::string longReport = "\x1b[?63;1;2;3;4;6;7;8;9;15;16;17;18;21;22;28;29;42;44;45;46;52c";
  const Case cases[] = {
      {"kitty graphics answer", "\x1b_Gi=31;OK\x1b\\", {X(kUnknownKey)}},
      {"colour ended by BEL", "\x1b]11;rgb:0000/0000/0000\x07", {X(kUnknownKey)}},
      {"DCS answer", "\x1bP1$r0m\x1b\\", {X(kUnknownKey)}},
      {"long device report", longReport, {X(kUnknownKey)}},
      {"answer, then a key", "\x1b_Gi=31;OK\x1b\\g", {X(kUnknownKey), "g"}},
  };
  for (bool typedAhead : {false, true}) {
    for (const Case& c : cases) {
      KeyDecoder decoder;
      decoder.feed(c.bytes, t0, typedAhead);
      std::vector<std::string> keys;
      for (std::string k = decoder.next(t0); !k.empty(); k = decoder.next(t0)) keys.push_back(k);
      EXPECT_EQ(Show(keys), Show(c.keys)) << c.terminal << (typedAhead ? " typed ahead" : "");
      EXPECT_FALSE(decoder.deadline()) << c.terminal << " left waiting";
    }
  }
  // A report in pieces waits for its end.
  KeyDecoder decoder;
  decoder.feed("\x1b_Gi=31;", t0);
  EXPECT_EQ(decoder.next(t0 + 10ms), "");
  decoder.feed("OK\x1b", t0 + 20ms);
  EXPECT_EQ(decoder.next(t0 + 30ms), "");
  decoder.feed("\\", t0 + 40ms);
  EXPECT_EQ(decoder.next(t0 + 40ms), X(kUnknownKey));
  EXPECT_FALSE(decoder.deadline());
}

// Keys typed while the program was busy: Esc and a key stay two keys, sequences stay whole.
TEST(KeyDecoder, KeysTypedAheadAreTakenOneByOne) {
  const Case cases[] = {
      {"Esc, then a letter",
       "\x1b"
       "a",
       {key::kEsc, "a"}},
      {"Esc, then a digit",
       "\x1b"
       "1",
       {key::kEsc, "1"}},
      {"Esc twice, then Enter", "\x1b\x1b\r", {key::kEsc, key::kEsc, key::kEnter}},
      {"the keypad's 1 and an arrow", "\x1bOq\x1b[A", {"1", key::kUp}},
      {"Ctrl-Home, then Esc and y", "\x1b[1;5H\x1by", {X(119), key::kEsc, "y"}},
      {"Esc, then [ and Enter", "\x1b[\r", {key::kEsc, "[", key::kEnter}},
  };
  for (const Case& c : cases) {
    KeyDecoder decoder;
    decoder.feed(c.bytes, t0, true);
    std::vector<std::string> keys;
    for (std::string k = decoder.next(t0); !k.empty(); k = decoder.next(t0)) keys.push_back(k);
    EXPECT_EQ(Show(keys), Show(c.keys)) << c.terminal;
  }
  // Bytes that come while the program waits are a key press again.
  KeyDecoder decoder;
  decoder.feed(
      "\x1b"
      "a",
      t0, true);
  decoder.feed(
      "\x1b"
      "a",
      t0 + 1ms);
  EXPECT_EQ(decoder.next(t0 + 1ms), key::kEsc);
  EXPECT_EQ(decoder.next(t0 + 1ms), "a");
  EXPECT_EQ(decoder.next(t0 + 1ms), X(30));
}

// Whatever bytes come, in whatever pieces, each ends up in a key once its wait runs out, and every
// key is a key of the machine or one character for the console to refuse.
TEST(KeyDecoder, AnyBytesEndAsKeysAndNothingStaysHeld) {
  std::mt19937 random(20240611);
  const std::string alphabet =
      "\x1b\x1b\x1b[[O;;0123456789~$^@ABCDHFPQRSuZ?a\r\x7f\xc3\xa9\xe2\x82\xac\xff]_\\\a";
  for (int run = 0; run < 2000; ++run) {
    KeyDecoder decoder;
    Time now = t0;
    std::size_t fed = 0;
    for (int piece = 0; piece < 6; ++piece) {
      std::string bytes;
      for (int n = static_cast<int>(random() % 6); n > 0; --n)
        bytes += alphabet[random() % alphabet.size()];
      decoder.feed(bytes, now, random() % 4 == 0);
      fed += bytes.size();
      for (std::string k = decoder.next(now); !k.empty(); k = decoder.next(now))
        EXPECT_TRUE(IsMachineKey(k) || static_cast<unsigned char>(k[0]) >= 0x80) << Show({k});
      now += std::chrono::milliseconds(random() % 60);
    }
    now += wait;
    for (std::string k = decoder.next(now); !k.empty(); k = decoder.next(now))
      EXPECT_TRUE(IsMachineKey(k) || static_cast<unsigned char>(k[0]) >= 0x80) << Show({k});
    ASSERT_FALSE(decoder.deadline()) << "bytes still held after run " << run << " of " << fed;
  }
}

}  // namespace
}  // namespace platform
