// Tests of the keyboard protocol detector: answers, keys typed meanwhile, the deadline.
#include "console/keyboard_protocol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace grolk {
namespace {

using namespace std::chrono_literals;

// The cases count their moments from this one, so the detector is driven by the times passed to it
// and no test has to sleep.
const TimePoint SentAt = TimePoint{} + 1h;
// The cases' answer timeout.
constexpr Duration Timeout = 100ms;
using Support = KeyboardProtocolSupport;

// Bytes arriving `at` after the query was sent.
struct Part {
  // Counted from SentAt; Arrived() adds the two together.
  Duration at;
  std::string bytes;
};

// The parts are fed in order to a fresh detector. The expected keys are grouped by arrival: what
// is left of one part once its answers are cut out is one entry, stamped with that part's moment.
// So "\x1b[?1ub" arriving at 2ms leaves {2ms, "b"}.
struct DetectorCase {
  const char* name;
  std::vector<Part> parts;
  Support support;  // after the last part
  std::vector<Part> keys;
};

// Flags of 0 still count as support: that the answer came is what matters, not its value.
const std::string FlagsAnswer = "\x1b[?0u";
const std::string DeviceAttributes = "\x1b[?62;4;22c";

// Bytes that may still begin an answer are held back, and come out with their own arrival moment
// once they turn out to be keys. In the last case "\x1b[?6" is held at 90ms, the deadline passes
// at 100ms, and it is given back as 90ms, not as the 101ms of the part that followed.
const DetectorCase DetectorCases[] = {
    {"flags before device attributes", {{5ms, FlagsAnswer + DeviceAttributes}}, Support::Supported, {}},
    {"device attributes alone", {{5ms, DeviceAttributes}}, Support::NotSupported, {}},
    {"nothing yet", {{5ms, ""}}, Support::Undecided, {}},
    {"answers split byte by byte",
     {{1ms, "\x1b"}, {2ms, "["}, {3ms, "?1"}, {4ms, "u\x1b[?"}, {5ms, "1;2"}, {6ms, "c"}},
     Support::Supported, {}},
    {"keys typed before, between and after the answers, in order",
     {{1ms, "a"}, {2ms, "\x1b[?1ub"}, {3ms, "\x1b[A"}, {4ms, DeviceAttributes + "c\x1b"}},
     Support::Supported, {{1ms, "a"}, {2ms, "b"}, {3ms, "\x1b[A"}, {4ms, "c\x1b"}}},
    {"an ESC typed meanwhile keeps its own moment",
     {{1ms, "\x1b"}, {40ms, "x"}, {50ms, DeviceAttributes}}, Support::NotSupported,
     {{1ms, "\x1b"}, {40ms, "x"}}},
    {"an ESC typed right before an answer",
     {{1ms, "\x1b\x1b[?1u"}, {2ms, DeviceAttributes}}, Support::Supported, {{1ms, "\x1b"}}},
    {"what only looks like an answer is keys",
     {{1ms, "\x1b[?1x\x1b[?\x1b[1u"}, {2ms, "\x1b[?" + std::string(70, '1') + "c"}},
     Support::Undecided,
     {{1ms, "\x1b[?1x\x1b[?\x1b[1u"}, {2ms, "\x1b[?" + std::string(70, '1') + "c"}}},
    {"once decided, every byte is a key",
     {{5ms, DeviceAttributes + "q" + FlagsAnswer}}, Support::NotSupported, {{5ms, "q" + FlagsAnswer}}},
    {"answers after the deadline are keys",
     {{100ms, FlagsAnswer + DeviceAttributes}}, Support::NotSupported,
     {{100ms, FlagsAnswer + DeviceAttributes}}},
    {"an answer cut off by the deadline is keys",
     {{90ms, "\x1b[?6"}, {101ms, "2c"}}, Support::NotSupported, {{90ms, "\x1b[?6"}, {101ms, "2c"}}},
};

std::vector<ArrivedBytes> Arrived(const std::vector<Part>& parts) {
  std::vector<ArrivedBytes> arrived;
  for (const auto& part : parts) arrived.push_back({part.bytes, SentAt + part.at});
  return arrived;
}

// Expire is not called here, so the cases with parts at 100ms and 101ms also show that Feed itself
// applies the deadline before it reads the bytes.
TEST(KeyboardProtocolDetectorTest, ReadsAnswersAndKeepsKeys) {
  for (const auto& test : DetectorCases) {
    SCOPED_TRACE(test.name);
    KeyboardProtocolDetector detector(SentAt, Timeout);
    for (const auto& part : test.parts) detector.Feed(part.bytes, SentAt + part.at);
    EXPECT_EQ(detector.support(), test.support);
    EXPECT_EQ(detector.TakeKeys(), Arrived(test.keys));
    EXPECT_TRUE(detector.TakeKeys().empty()) << "keys are taken once";
  }
}

// The deadline itself already counts as passed: one nanosecond before it the ESC is still held, at
// it the ESC is released with its arrival at 10ms.
TEST(KeyboardProtocolDetectorTest, DecidesNotSupportedAtTheDeadline) {
  KeyboardProtocolDetector detector(SentAt, Timeout);
  detector.Feed("\x1b", SentAt + 10ms);
  EXPECT_EQ(detector.Deadline(), SentAt + Timeout);
  detector.Expire(detector.Deadline() - 1ns);
  EXPECT_EQ(detector.support(), Support::Undecided);
  EXPECT_TRUE(detector.TakeKeys().empty()) << "an ESC may still begin an answer";
  detector.Expire(detector.Deadline());
  EXPECT_EQ(detector.support(), Support::NotSupported);
  EXPECT_EQ(detector.TakeKeys(), Arrived({{10ms, "\x1b"}}));
}

}  // namespace
}  // namespace grolk
