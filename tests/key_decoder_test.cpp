#include "console/key_decoder.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace grolk {
namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;

const TimePoint Start = TimePoint{} + 1h;
const KeyText Esc = "\x1b";

KeyText X(ExtendedKey key) { return ExtendedKeyText(key); }

// Bytes that all arrive at one moment, and the keys they make once no
// further byte can come.
struct SameMomentCase {
  const char* name;
  std::string bytes;
  std::vector<KeyText> keys;
};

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
     "\x1b[?1;2c\x1b[99~\x1b[99999999999~\x1b[~\x1b[2 q\x1b[[Z\x1bOM\x1bO[",
     {X(ExtendedKey::Unknown), X(ExtendedKey::Unknown), X(ExtendedKey::Unknown),
      X(ExtendedKey::Unknown), X(ExtendedKey::Unknown), X(ExtendedKey::Unknown),
      X(ExtendedKey::Unknown), X(ExtendedKey::Unknown)}},
    {"lone ESC at the end", "\x1b", {Esc}},
    {"ESC and a letter", "\x1bx", {Esc, "x"}},
    {"ESC and Enter", "\x1b\r", {Esc, "\r"}},
    {"ESC ESC", "\x1b\x1b", {Esc, Esc}},
    {"ESC before a sequence", "\x1b\x1b[A", {Esc, X(ExtendedKey::Up)}},
    {"ESC before a UTF-8 character", "\x1b\xc3\xa9", {Esc, "\xc3\xa9"}},
    {"unfinished CSI at the end", "\x1b[", {X(ExtendedKey::Unknown)}},
    {"unfinished SS3 at the end", "\x1bO", {X(ExtendedKey::Unknown)}},
    {"unfinished parameters at the end", "\x1b[1;5", {X(ExtendedKey::Unknown)}},
    {"unfinished Linux key at the end", "\x1b[[", {X(ExtendedKey::Unknown)}},
    {"a byte outside the grammar ends a sequence",
     "\x1b[1;\r\x1b[ 5A\x1b[\x1b[A",
     {X(ExtendedKey::Unknown), "\r", X(ExtendedKey::Unknown), "5", "A", X(ExtendedKey::Unknown),
      X(ExtendedKey::Up)}},
    {"longest sequence still complete",
     "\x1b[" + std::string(29, '1') + "A",
     {X(ExtendedKey::Up)}},
    {"over-long sequence is cut off",
     "\x1b[" + std::string(30, '1') + "A",
     {X(ExtendedKey::Unknown), "A"}},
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
  Duration at;
  std::string bytes;
};

std::vector<KeyText> Decode(const std::vector<Part>& parts) {
  KeyDecoder decoder;
  std::vector<KeyText> keys;
  for (const auto& part : parts) decoder.Feed(part.bytes, Start + part.at, keys);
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

TEST(KeyDecoderTest, DecodesBytesArrivingTogether) {
  for (const auto& test : SameMomentCases) {
    SCOPED_TRACE(test.name);
    EXPECT_EQ(Decode({{0ms, test.bytes}}), test.keys) << "fed whole";
    EXPECT_EQ(Decode(ByteByByte(test.bytes, 0ms)), test.keys) << "fed byte by byte";
    // No case is long enough for this to outlast the window.
    EXPECT_EQ(Decode(ByteByByte(test.bytes, 500us)), test.keys) << "fed byte by byte, spread";
  }
}

struct TimedCase {
  const char* name;
  std::vector<Part> parts;
  std::vector<KeyText> keys;
};

const TimedCase TimedCases[] = {
    {"ESC, then [A after the window", {{0ms, "\x1b"}, {30ms, "[A"}}, {Esc, "[", "A"}},
    {"ESC, then [A within the window", {{0ms, "\x1b"}, {10ms, "[A"}}, {X(ExtendedKey::Up)}},
    {"ESC, then [A as the window ends", {{0ms, "\x1b"}, {25ms, "[A"}}, {Esc, "[", "A"}},
    {"ESC [, then A after the window",
     {{0ms, "\x1b["}, {30ms, "A"}},
     {X(ExtendedKey::Unknown), "A"}},
    {"ESC O, then P after the window",
     {{0ms, "\x1bO"}, {30ms, "P"}},
     {X(ExtendedKey::Unknown), "P"}},
    {"the window counts from the ESC",
     {{0ms, "\x1b"}, {20ms, "["}, {30ms, "A"}},
     {X(ExtendedKey::Unknown), "A"}},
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
      for (const char byte : part.bytes) byte_parts.push_back({part.at, std::string(1, byte)});
    }
    EXPECT_EQ(Decode(byte_parts), test.keys) << "parts fed byte by byte";
  }
}

TEST(KeyDecoderTest, LoneEscapeWaitsOutItsWindowAndNoLonger) {
  KeyDecoder decoder;
  std::vector<KeyText> keys;
  decoder.Feed("\x1b", Start, keys);
  EXPECT_TRUE(keys.empty());
  EXPECT_EQ(decoder.Deadline(), Start + KeyDecoder::EscapeWindow);

  decoder.Expire(Start + 24ms, keys);
  EXPECT_TRUE(keys.empty());
  EXPECT_EQ(decoder.Deadline(), Start + KeyDecoder::EscapeWindow);

  decoder.Expire(Start + 25ms, keys);
  EXPECT_EQ(keys, std::vector<KeyText>{Esc});
  EXPECT_EQ(decoder.Deadline(), std::nullopt);
}

TEST(KeyDecoderTest, DeadlineOnlyWhileBytesArePending) {
  KeyDecoder decoder;
  std::vector<KeyText> keys;
  EXPECT_EQ(decoder.Deadline(), std::nullopt);
  decoder.Feed("a\x1b[A\xc3\xa9", Start, keys);
  EXPECT_EQ(decoder.Deadline(), std::nullopt) << "complete keys leave nothing pending";
  decoder.Feed("\xe2", Start + 1ms, keys);
  EXPECT_EQ(decoder.Deadline(), Start + 1ms + KeyDecoder::EscapeWindow);
  decoder.Feed("\x82", Start + 2ms, keys);
  EXPECT_EQ(decoder.Deadline(), Start + 1ms + KeyDecoder::EscapeWindow)
      << "the window runs from the first pending byte";
}

TEST(KeyDecoderTest, OverLongSequenceIsReportedWithoutWaiting) {
  KeyDecoder decoder;
  std::vector<KeyText> keys;
  decoder.Feed("\x1b[" + std::string(KeyDecoder::MaxSequenceLength - 2, '1'), Start, keys);
  EXPECT_EQ(keys, std::vector<KeyText>{X(ExtendedKey::Unknown)});
  EXPECT_EQ(decoder.Deadline(), std::nullopt);
}

TEST(KeyDecoderTest, ResetForgetsPendingBytes) {
  for (const std::string pending : {"\x1b[1", "\x1b", "\xe2\x82"}) {
    SCOPED_TRACE(pending);
    KeyDecoder decoder;
    std::vector<KeyText> keys;
    decoder.Feed(pending, Start, keys);
    decoder.Reset();
    EXPECT_EQ(decoder.Deadline(), std::nullopt);
    decoder.Feed("A\xac", Start + 1ms, keys);
    decoder.Expire(TimePoint::max(), keys);
    EXPECT_EQ(keys, (std::vector<KeyText>{"A", "\xac"}));
  }
}

// Random input drawn mostly from bytes that start, continue or break keys.
TEST(KeyDecoderTest, RandomInputKeepsTheInvariants) {
  const std::string alphabet = "\x1b\x1b[[O;15~AP a\r\x7f\xc3\xa9\xe2\x82\xac\xf0\x9f\x80\xff"s;
  std::mt19937 generator(20240601);
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  std::uniform_int_distribution<std::size_t> length(0, 48);
  for (int round = 0; round < 2000; ++round) {
    std::string bytes;
    for (std::size_t count = length(generator); count > 0; --count) {
      bytes += alphabet[pick(generator)];
    }
    SCOPED_TRACE(testing::PrintToString(bytes));
    const auto whole = Decode({{0ms, bytes}});
    EXPECT_LE(whole.size(), bytes.size());
    EXPECT_EQ(Decode(ByteByByte(bytes, 0ms)), whole);
  }
}

}  // namespace
}  // namespace grolk
