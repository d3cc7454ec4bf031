// Tests of the key decoder: its table of sequences, fed whole, split and timed.
#include "console/key_decoder.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace grolk {
namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;

// An hour after the clock's epoch, so no moment used here equals a default-constructed TimePoint.
const TimePoint Start = TimePoint{} + 1h;
const KeyText Esc = "\x1b";

// Goes through ExtendedKeyText, so the tables name keys and compare with whatever text that
// function gives, without spelling out its bytes.
KeyText X(ExtendedKey key) { return ExtendedKeyText(key); }
// An Alt key by its PC scan code.
KeyText Alt(int code) { return ExtendedKeyText(static_cast<ExtendedKey>(code)); }
// Expected for input taken as one sequence or Alt key that has no key of its own: \x1b[99~ gives
// one Unknown, not the characters [, 9, 9 and ~.
const KeyText Unknown = X(ExtendedKey::Unknown);

// Bytes that all arrive at one moment, and the keys they make once no
// further byte can come.
struct SameMomentCase {
  const char* name;
  // A literal holding NUL needs the s suffix here; without it the string would end at the first
  // \0.
  std::string bytes;
  std::vector<KeyText> keys;
};

// A hex escape takes in every hex digit after it, so literals are split before such letters:
// "\x1b" "a" is ESC and a, "\x1ba" a single escape. In the protocol rows the number after the
// semicolon is one plus a sum of modifier bits (Shift 1, Alt 2, Ctrl 4): \x1b[99;5u has 5 - 1 = 4,
// Ctrl, so code 99, c, becomes \x03. Two rows sit on the length limit: ESC [, 29 digits and A are
// 32 bytes and still make Up; one digit more makes Unknown.
const SameMomentCase SameMomentCases[] = {
    {"letters", "aZ", {"a", "Z"}},
    {"control keys", "\r \x03\x7f\x08\t", {"\r", " ", "\x03", "\x7f", "\x08", "\t"}},
    {"NUL is an ordinary key", "\0"s, {"\0"s}},
    {"CSI cursor keys",
     "\x1b[A\x1b[B\x1b[C\x1b[D\x1b[H\x1b[F",
     {X(ExtendedKey::Up), X(ExtendedKey::Down), X(ExtendedKey::Right), X(ExtendedKey::Left),
      X(ExtendedKey::Home), X(ExtendedKey::End)}},
    {"SS3 cursor and function keys",
     "\x1bOA\x1bOB\x1bOC\x1bOD\x1bOH\x1bOF\x1bOP\x1bOQ\x1bOR\x1bOS",
     {X(ExtendedKey::Up), X(ExtendedKey::Down), X(ExtendedKey::Right), X(ExtendedKey::Left),
      X(ExtendedKey::Home), X(ExtendedKey::End), X(ExtendedKey::F1), X(ExtendedKey::F2),
      X(ExtendedKey::F3), X(ExtendedKey::F4)}},
    {"CSI n ~ keys",
     "\x1b[1~\x1b[2~\x1b[3~\x1b[4~\x1b[5~\x1b[6~\x1b[7~\x1b[8~"
     "\x1b[11~\x1b[12~\x1b[13~\x1b[14~\x1b[15~"
     "\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~\x1b[23~\x1b[24~",
     {X(ExtendedKey::Home), X(ExtendedKey::Insert), X(ExtendedKey::Delete), X(ExtendedKey::End),
      X(ExtendedKey::PageUp), X(ExtendedKey::PageDown), X(ExtendedKey::Home), X(ExtendedKey::End),
      X(ExtendedKey::F1), X(ExtendedKey::F2), X(ExtendedKey::F3), X(ExtendedKey::F4),
      X(ExtendedKey::F5), X(ExtendedKey::F6), X(ExtendedKey::F7), X(ExtendedKey::F8),
      X(ExtendedKey::F9), X(ExtendedKey::F10), X(ExtendedKey::F11), X(ExtendedKey::F12)}},
    {"Linux console function keys",
     "\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E",
     {X(ExtendedKey::F1), X(ExtendedKey::F2), X(ExtendedKey::F3), X(ExtendedKey::F4),
      X(ExtendedKey::F5)}},
    {"modifiers leave the key as it is",
     "\x1b[1;5A\x1b[1;2P\x1b[5;3~\x1b[3;5~\x1bO2P\x1b[2D\x1b[Z",
     {X(ExtendedKey::Up), X(ExtendedKey::F1), X(ExtendedKey::PageUp), X(ExtendedKey::Delete),
      X(ExtendedKey::F1), X(ExtendedKey::Left), X(ExtendedKey::ShiftTab)}},
    {"unknown complete sequences are one key each",
     "\x1b[>1;2c\x1b[99~\x1b[99999999999~\x1b[~\x1b[2 q\x1b[[Z\x1bOM\x1bO[",
     {X(ExtendedKey::Unknown), X(ExtendedKey::Unknown), X(ExtendedKey::Unknown),
      X(ExtendedKey::Unknown), X(ExtendedKey::Unknown), X(ExtendedKey::Unknown),
      X(ExtendedKey::Unknown), X(ExtendedKey::Unknown)}},
    {"protocol ESC, Enter, Tab and Backspace", "\x1b[27u\x1b[13u\x1b[9u\x1b[127u\x1b[27;1u",
     {Esc, "\r", "\t", "\x7f", Esc}},
    {"protocol ESC with a key right behind it", "\x1b[27uR\x1b[27u\x1b[27u", {Esc, "R", Esc, Esc}},
    {"protocol Ctrl keys are their control characters",
     "\x1b[99;5u\x1b[3u\x1b[97;5u\x1b[122;5u\x1b[90;6u\x1b[91;5u\x1b[32;5u\x1b[49;5u",
     {"\x03", "\x03", "\x01", "\x1a", "\x1a", Esc, "\0"s, "1"}},
    {"protocol Alt keys are Alt keys",
     "\x1b[120;3u\x1b[49;3u\x1b[13;3u\x1b[127;3u\x1b[120;4u\x1b[99;7u\x1b[120;33u"
     "\x1b[27;3u\x1b[233;3u",
     {Alt(45), Alt(120), Alt(28), Alt(14), Alt(45), Alt(46), Alt(45), Unknown, Unknown}},
    {"protocol keys keep their text",
     "\x1b[97u\x1b[97;2u\x1b[9;2u\x1b[233u\x1b[8364u\x1b[128512u\x1b[97;65u\x1b[97;129u"
     "\x1b[97:65;1:1u",
     {"a", "A", X(ExtendedKey::ShiftTab), "\xc3\xa9", "\xe2\x82\xac", "\xf0\x9f\x98\x80", "a",
      "a", "a"}},
    {"protocol Super, function codes, non-characters and malformed keys are Unknown",
     "\x1b[97;9u\x1b[97;17u\x1b[57399u\x1b[55296u\x1b[1114112u\x1b[128u\x1b[u\x1b[;5u"
     "\x1b[97;0u\x1b[99999999999u\x1b[1<u\x1b[>1u\x1b[1 u",
     {Unknown, Unknown, Unknown, Unknown, Unknown, Unknown, Unknown, Unknown, Unknown, Unknown,
      Unknown, Unknown, Unknown}},
    {"answers to the start-up queries are no keys",
     "a\x1b[?0u\x1b[?1ub\x1b[?62;4;22c\x1b[?1;2c\x1b[?64;1;2;6;9;15;16;17;18;21;22;28;29c" "c",
     {"a", "b", "c"}},
    {"other CSI ? sequences are keys", "\x1b[?1;2R\x1b[?1 c", {Unknown, Unknown}},
    {"lone ESC at the end", "\x1b", {Esc}},
    {"ESC ESC", "\x1b\x1b", {Esc, Esc}},
    {"ESC before a sequence", "\x1b\x1b[A", {Esc, X(ExtendedKey::Up)}},
    {"Alt with letters, digits and marks",
     "\x1b" "x\x1b" "q\x1b" "a\x1bZ\x1bm\x1b" "1\x1b" "0\x1b-\x1b=\x1b`\x1b\\\x1b/\x1b;\x1b'\x1b,",
     {Alt(45), Alt(16), Alt(30), Alt(44), Alt(50), Alt(120), Alt(129), Alt(130), Alt(131), Alt(41),
      Alt(43), Alt(53), Alt(39), Alt(40), Alt(51)}},
    {"Alt with keys that send a control character",
     "\x1b\x7f\x1b\b\x1b\r\x1b\n\x1b\t\x1b\x01\x1b\0"s,
     {Alt(14), Alt(14), Alt(28), Alt(28), Alt(165), Unknown, Unknown}},
    {"Alt with other characters", "\x1b!\x1b \x1b\xc3\xa9\x1b\x80\x1b\xe2\x82" "a",
     {Unknown, Unknown, Unknown, Unknown, Unknown, "a"}},
    {"ESC [ alone", "\x1b[", {Alt(26)}},
    {"ESC O alone", "\x1bO", {Alt(24)}},
    {"ESC P alone", "\x1bP", {Alt(25)}},
    {"ESC ] alone", "\x1b]", {Alt(27)}},
    {"ESC X alone", "\x1bX", {Alt(45)}},
    {"ESC _ and ESC ^ alone", "\x1b_\x1bx\x1b^", {Unknown, Alt(45), Unknown}},
    {"ESC [ and O cut short", "\x1b[\x1bO\x80", {Alt(26), Alt(24), "\x80"}},
    {"OSC ended by BEL", "\x1b]11;rgb:0000/0000/0000\a" "x", {Unknown, "x"}},
    {"OSC ended by ST", "\x1b]0;title\x1b\\x", {Unknown, "x"}},
    {"DCS, APC, PM and SOS", "\x1bP1$r0m\x1b\\\x1b_Gi=1\x1b\\\x1b^pm\x1b\\\x1bXsos\x1b\\",
     {Unknown, Unknown, Unknown, Unknown}},
    {"empty strings", "\x1bP\x1b\\\x1b]\a", {Unknown, Unknown}},
    {"controls, UTF-8 and sequence bytes are a string's body",
     "\x1b]0;a\r\n\x03\xc3\xa9[A\x9c\a", {Unknown}},
    {"a string of any length", "\x1bP" + std::string(100000, 'q') + "\x1b\\", {Unknown}},
    {"unterminated string at the end", "\x1b]11;rgb", {Unknown}},
    {"an ESC that is not ST ends a string", "\x1b]0;t\x1b[A\x1bP\x1bx\x1b]0\x1b\x1b",
     {Unknown, X(ExtendedKey::Up), Alt(25), Alt(45), Unknown, Esc, Esc}},
    {"a string ending in ESC", "\x1b]0;t\x1b", {Unknown, Esc}},
    {"unfinished parameters at the end", "\x1b[1;5", {X(ExtendedKey::Unknown)}},
    {"unfinished Linux key at the end", "\x1b[[", {X(ExtendedKey::Unknown)}},
    {"a byte outside the grammar ends a sequence",
     "\x1b[1;\r\x1b[ 5A\x1b[\x1b[A",
     {X(ExtendedKey::Unknown), "\r", X(ExtendedKey::Unknown), "5", "A", Alt(26), X(ExtendedKey::Up)}},
    {"longest sequence still complete",
     "\x1b[" + std::string(29, '1') + "A",
     {X(ExtendedKey::Up)}},
    {"a sequence longer than is kept is one key",
     "\x1b[" + std::string(30, '1') + "A",
     {X(ExtendedKey::Unknown)}},
    {"a sequence of any length is one key",
     "\x1b[" + std::string(40, '1') + "R\x1b[" + std::string(100000, '1') + ";5~" "x",
     {X(ExtendedKey::Unknown), X(ExtendedKey::Unknown), "x"}},
    {"UTF-8 characters",
     "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80" "a",
     {"\xc3\xa9", "\xe2\x82\xac", "\xf0\x9f\x98\x80", "a"}},
    {"stray continuation and bad leads",
     "\x80\xc0\xaf\xff\xf5\x80",
     {"\x80", "\xc0", "\xaf", "\xff", "\xf5", "\x80"}},
    {"overlong form, surrogate and beyond U+10FFFF",
     "\xe0\x80\x80\xed\xa0\x80\xf4\x90\x80\x80",
     {"\xe0", "\x80", "\x80", "\xed", "\xa0", "\x80", "\xf4", "\x90", "\x80", "\x80"}},
    {"truncated UTF-8 character",
     "\xe2\x82" "a\xf0\x9f\x98",
     {"\xe2", "\x82", "a", "\xf0", "\x9f", "\x98"}},
    {"truncated UTF-8 character before a sequence",
     "\xc3\x1b[A",
     {"\xc3", X(ExtendedKey::Up)}},
};

// Decodes `parts`, each fed at its moment, then ends the input.
struct Part {
  // An offset from Start, not from the part before. Parts must be listed in time order, since
  // Decode feeds them as given.
  Duration at;
  std::string bytes;
};

// A new decoder for each call keeps pending bytes from carrying over between cases. Expire is not
// called between parts, so when the window has passed before a later part, Feed itself must first
// settle the old bytes, going by the moment it is given: ESC at 0 ms and x at 30 ms must give ESC
// and x, not Alt+X.
std::vector<KeyText> Decode(const std::vector<Part>& parts) {
  KeyDecoder decoder;
  std::vector<KeyText> keys;
  for (const auto& part : parts) decoder.Feed(part.bytes, Start + part.at, keys);
  // Later than any deadline, so what is still pending becomes keys here: a last lone ESC comes out
  // as ESC, an unfinished \x1b[1;5 as one Unknown.
  decoder.Expire(TimePoint::max(), keys);
  return keys;
}

// `bytes` as one part per byte, the bytes `step` apart.
std::vector<Part> ByteByByte(const std::string& bytes, Duration step) {
  std::vector<Part> parts;
  Duration at{};
  for (const char byte : bytes) {
    parts.push_back({at, std::string(1, byte)});
    at += step;
  }
  return parts;
}

// The keys must not depend on how the bytes are split into reads, so each case is fed in three
// ways. Time is only an argument and nothing sleeps: the string of 100000 characters, spread 500
// us apart, covers about 50 s of the decoder's time without a real wait.
TEST(KeyDecoderTest, DecodesBytesArrivingTogether) {
  for (const auto& test : SameMomentCases) {
    SCOPED_TRACE(test.name);
    EXPECT_EQ(Decode({{0ms, test.bytes}}), test.keys) << "fed whole";
    EXPECT_EQ(Decode(ByteByByte(test.bytes, 0ms)), test.keys) << "fed byte by byte";
    // Each byte comes well within the window of the one before.
    EXPECT_EQ(Decode(ByteByByte(test.bytes, 500us)), test.keys) << "fed byte by byte, spread";
  }
}

struct TimedCase {
  const char* name;
  std::vector<Part> parts;
  std::vector<KeyText> keys;
};

// The gaps lie around the 25 ms window, which starts anew with each byte of an unfinished key. ESC
// at 0, [ at 20 and A at 40 ms make one Up, since no gap exceeds 20 ms. With A at 50 ms the window
// has ended at 45, so ESC [ becomes Alt code 26 and A a key by itself. A byte at exactly 25 ms is
// already too late.
const TimedCase TimedCases[] = {
    {"ESC, then [A after the window", {{0ms, "\x1b"}, {30ms, "[A"}}, {Esc, "[", "A"}},
    {"ESC, then [A within the window", {{0ms, "\x1b"}, {10ms, "[A"}}, {X(ExtendedKey::Up)}},
    {"ESC, then [A as the window ends", {{0ms, "\x1b"}, {25ms, "[A"}}, {Esc, "[", "A"}},
    {"ESC [, then A after the window", {{0ms, "\x1b["}, {30ms, "A"}}, {Alt(26), "A"}},
    {"ESC O, then P after the window", {{0ms, "\x1bO"}, {30ms, "P"}}, {Alt(24), "P"}},
    {"the window counts from the last byte", {{0ms, "\x1b"}, {20ms, "["}, {40ms, "A"}},
     {X(ExtendedKey::Up)}},
    {"the window ends after the last byte", {{0ms, "\x1b"}, {20ms, "["}, {50ms, "A"}},
     {Alt(26), "A"}},
    {"ESC, then x within the window", {{0ms, "\x1b"}, {10ms, "x"}}, {Alt(45)}},
    {"ESC, then x after the window", {{0ms, "\x1b"}, {30ms, "x"}}, {Esc, "x"}},
    {"ESC, then ESC within the window", {{0ms, "\x1b"}, {10ms, "\x1b"}}, {Esc, Esc}},
    {"a typed Alt+P, then a key", {{0ms, "\x1bP"}, {40ms, "x"}}, {Alt(25), "x"}},
    {"a reply split across reads", {{0ms, "\x1b]11;rgb:"}, {10ms, "0000/0000/0000\x1b"}, {20ms, "\\"}},
     {Unknown}},
    {"a reply trickling in", {{0ms, "\x1bP1$r"}, {20ms, "0"}, {40ms, "m"}, {60ms, "\x1b\\"}}, {Unknown}},
    {"a reply cut off", {{0ms, "\x1b]11;rgb"}, {40ms, "x"}}, {Unknown, "x"}},
    {"a reply cut off after its ESC", {{0ms, "\x1b]11;rgb\x1b"}, {40ms, "\\"}}, {Unknown, Esc, "\\"}},
    {"an answer split across reads", {{0ms, "\x1b[?6"}, {10ms, "2;4c"}, {15ms, "x"}}, {"x"}},
    {"sequence in three reads",
     {{0ms, "\x1b["}, {5ms, "1;5"}, {10ms, "A"}},
     {X(ExtendedKey::Up)}},
    {"ESC, then ESC after the window", {{0ms, "\x1b"}, {30ms, "\x1b"}}, {Esc, Esc}},
    {"UTF-8 character split within the window",
     {{0ms, "\xe2\x82"}, {10ms, "\xac"}},
     {"\xe2\x82\xac"}},
    {"UTF-8 character split beyond the window",
     {{0ms, "\xe2\x82"}, {30ms, "\xac"}},
     {"\xe2", "\x82", "\xac"}},
};

TEST(KeyDecoderTest, DecodesBytesArrivingAtDifferentMoments) {
  for (const auto& test : TimedCases) {
    SCOPED_TRACE(test.name);
    EXPECT_EQ(Decode(test.parts), test.keys) << "parts fed whole";
    std::vector<Part> byte_parts;
    for (const auto& part : test.parts) {
      // Each byte keeps the moment of its part, so the gaps stay as the case gives them and only
      // the split within a moment changes.
      for (const char byte : part.bytes) byte_parts.push_back({part.at, std::string(1, byte)});
    }
    EXPECT_EQ(Decode(byte_parts), test.keys) << "parts fed byte by byte";
  }
}

TEST(KeyDecoderTest, LoneEscapeWaitsOutItsWindowAndNoLonger) {
  KeyDecoder decoder;
  std::vector<KeyText> keys;
  // The ESC could still open a longer sequence, so Feed gives no key yet, and Deadline tells the
  // caller when to call Expire.
  decoder.Feed("\x1b", Start, keys);
  EXPECT_TRUE(keys.empty());
  EXPECT_EQ(decoder.Deadline(), Start + KeyDecoder::EscapeWindow);

  // One millisecond early: the ESC must stay pending, and this call must not push the deadline
  // back.
  decoder.Expire(Start + 24ms, keys);
  EXPECT_TRUE(keys.empty());
  EXPECT_EQ(decoder.Deadline(), Start + KeyDecoder::EscapeWindow);

  // The end of the window is inclusive, in agreement with the timed row where [A arrives at 25 ms.
  decoder.Expire(Start + 25ms, keys);
  EXPECT_EQ(keys, std::vector<KeyText>{Esc});
  EXPECT_EQ(decoder.Deadline(), std::nullopt);
}

TEST(KeyDecoderTest, ProtocolEscapeIsEscapeAtOnce) {
  KeyDecoder decoder;
  std::vector<KeyText> keys;
  // The final u completes the sequence, so unlike a bare ESC byte it cannot be the start of
  // another key and needs no wait.
  decoder.Feed("\x1b[27u", Start, keys);
  EXPECT_EQ(keys, std::vector<KeyText>{Esc});
  EXPECT_EQ(decoder.Deadline(), std::nullopt);
}

TEST(KeyDecoderTest, DeadlineOnlyWhileBytesArePending) {
  KeyDecoder decoder;
  std::vector<KeyText> keys;
  EXPECT_EQ(decoder.Deadline(), std::nullopt);
  decoder.Feed("a\x1b[A\xc3\xa9", Start, keys);
  EXPECT_EQ(decoder.Deadline(), std::nullopt) << "complete keys leave nothing pending";
  // \xe2 opens a three-byte character and has to wait: the deadline is 1 + 25 = 26 ms after Start,
  // and the \x82 at 2 ms moves it to 27 ms.
  decoder.Feed("\xe2", Start + 1ms, keys);
  EXPECT_EQ(decoder.Deadline(), Start + 1ms + KeyDecoder::EscapeWindow);
  decoder.Feed("\x82", Start + 2ms, keys);
  EXPECT_EQ(decoder.Deadline(), Start + 2ms + KeyDecoder::EscapeWindow)
      << "the window runs from the last pending byte";
}

TEST(KeyDecoderTest, ResetForgetsPendingBytes) {
  // Different kinds of unfinished input: a sequence with a parameter, a bare ESC, a cut UTF-8
  // character, an open control string, and one whose last ESC may begin its terminator.
  for (const std::string pending : {"\x1b[1", "\x1b", "\xe2\x82", "\x1b]0;t", "\x1bP\x1b"}) {
    SCOPED_TRACE(pending);
    KeyDecoder decoder;
    std::vector<KeyText> keys;
    decoder.Feed(pending, Start, keys);
    decoder.Reset();
    EXPECT_EQ(decoder.Deadline(), std::nullopt);
    // Fed within the window, so only Reset keeps the bytes apart: left pending, \x1b[1 would take
    // the A and become Up, and an open string would swallow it. The stray \xac must come out as a
    // key of its own.
    decoder.Feed("A\xac", Start + 1ms, keys);
    decoder.Expire(TimePoint::max(), keys);
    EXPECT_EQ(keys, (std::vector<KeyText>{"A", "\xac"}));
  }
}

// Random input drawn mostly from bytes that start, continue or break keys.
TEST(KeyDecoderTest, RandomInputKeepsTheInvariants) {
  // ESC and [ stand twice, which doubles their chance of being drawn and so gives more sequence
  // openings.
  const std::string alphabet = "\x1b\x1b[[O;15~AP a\r\x7f\xc3\xa9\xe2\x82\xac\xf0\x9f\x80\xff]\a\\"s;
  // The fixed seed repeats the same rounds on each run with the same standard library, so a
  // failure can be reproduced.
  std::mt19937 generator(20240601);
  // Both bounds are inclusive, hence size() - 1, the last index.
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  std::uniform_int_distribution<std::size_t> length(0, 48);
  for (int round = 0; round < 2000; ++round) {
    std::string bytes;
    for (std::size_t count = length(generator); count > 0; --count) {
      bytes += alphabet[pick(generator)];
    }
    // PrintToString escapes control bytes, so a failure shows the input readably instead of
    // sending raw ESC sequences to the terminal.
    SCOPED_TRACE(testing::PrintToString(bytes));
    const auto whole = Decode({{0ms, bytes}});
    // A key uses up at least one byte, so there can never be more keys than bytes; more would mean
    // that a byte was given out twice.
    EXPECT_LE(whole.size(), bytes.size());
    // A read may end anywhere, even inside a character or sequence, and the keys must come out the
    // same.
    EXPECT_EQ(Decode(ByteByByte(bytes, 0ms)), whole);
  }
}

}  // namespace
}  // namespace grolk
