// The command line's values as the program receives them, and the plain
// actions' use of the clock and their reports of a failed write.
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <span>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "app/actions_without_terminal.h"
#include "seeded_poem.h"

namespace grolk {
namespace {

// Parses a command line given without the program's name.
CommandLine Parse(std::vector<std::string> arguments) {
  // The name goes in before any pointer is taken, as an insertion may move the strings and leave
  // earlier pointers dangling.
  arguments.insert(arguments.begin(), "grolk");
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  // As in main's argv, a null pointer follows the last argument; the count passed below leaves it
  // out.
  argv.push_back(nullptr);
  return ParseCommandLine(static_cast<int>(arguments.size()), argv.data());
}

// One command line and what it must parse to. An empty optional expects the value to be left
// unset, not to hold some default.
struct ValueCase {
  std::vector<std::string> arguments;
  Action action;
  std::optional<float> reading_speed;
  std::optional<TimeOfDay> seed_time;
  std::optional<int> line_count;
};

class CommandLineValues : public ::testing::TestWithParam<ValueCase> {};

TEST_P(CommandLineValues, AreReadAsTheProgramUsesThem) {
  const ValueCase& expected = GetParam();
  const CommandLine command_line = Parse(expected.arguments);
  EXPECT_EQ(command_line.action, expected.action) << command_line.complaint;
  EXPECT_EQ(command_line.options.reading_speed, expected.reading_speed);
  EXPECT_EQ(command_line.options.seed_time, expected.seed_time);
  EXPECT_EQ(command_line.line_count, expected.line_count);
}

// Seeds are seconds since midnight: 45296.78 is 12 × 3600 + 34 × 60 + 56 seconds and 78
// hundredths. The fraction is scaled to hundredths, so 7.5 gives 50 and 60.05 gives 5. The speed
// 600.00001 passes because floats near 600 lie about 0.00006 apart, so it rounds to exactly 600.
// When a speed is given twice, the later one wins.
INSTANTIATE_TEST_SUITE_P(
    Table, CommandLineValues,
    ::testing::Values(
        ValueCase{{}, Action::Recite, {}, {}, {}},
        // The speed follows the number entry: blanks, exponents, &H, and the
        // range test on the single-precision value.
        ValueCase{{"-s", "3 5"}, Action::Recite, 35.0F, {}, {}},
        ValueCase{{"--speed=1e2"}, Action::Recite, 100.0F, {}, {}},
        ValueCase{{"--speed", "&H10"}, Action::Recite, 16.0F, {}, {}},
        ValueCase{{"-s1.3"}, Action::Recite, 1.3F, {}, {}},
        ValueCase{{"-s", "600.00001"}, Action::Recite, 600.0F, {}, {}},
        ValueCase{{"-s", "10", "--speed", "20"}, Action::Recite, 20.0F, {}, {}},
        ValueCase{{"--seed", "45296.78"}, Action::Recite, {}, TimeOfDay{12, 34, 56, 78}, {}},
        ValueCase{{"--seed", "0"}, Action::Recite, {}, TimeOfDay{0, 0, 0, 0}, {}},
        ValueCase{{"--seed", "7.5"}, Action::Recite, {}, TimeOfDay{0, 0, 7, 50}, {}},
        ValueCase{{"--seed", "86399.99"}, Action::Recite, {}, TimeOfDay{23, 59, 59, 99}, {}},
        ValueCase{{"--seed", "00060.05"}, Action::Recite, {}, TimeOfDay{0, 1, 0, 5}, {}},
        ValueCase{{"-p"}, Action::Print, {}, {}, {}},
        ValueCase{{"-n", "2147483647", "-p"}, Action::Print, {}, {}, 2147483647},
        ValueCase{{"-V", "-x"}, Action::ShowVersion, {}, {}, {}}));

// The fake clock returns the very time that the seed 45296.78 stands for, so both runs must print
// the same four lines. The output can't show where the seed came from; only the count of clock
// reads can.
TEST(PlainActions, PrintSeedsFromTheClockOnlyWithoutASeed) {
  int clock_reads = 0;
  const auto read_clock = [&clock_reads] {
    ++clock_reads;
    return TimeOfDay{12, 34, 56, 78};
  };
  std::string first_stanza;
  for (const std::string& line : std::span(testing::SeededPoem()).first(4)) first_stanza += line + "\n";
  for (const auto& arguments : {std::vector<std::string>{"-p"},
                                std::vector<std::string>{"-p", "--seed", "45296.78"}}) {
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(RunPlainAction(Parse(arguments), out, err, read_clock), 0);
    EXPECT_EQ(out.str(), first_stanza);
    EXPECT_EQ(err.str(), "");
  }
  // The count covers both runs: one read for the run without a seed, none for the seeded one.
  EXPECT_EQ(clock_reads, 1);
}

// An output on a full disk: every write fails with ENOSPC, as on /dev/full.
class FullDiskBuffer : public std::streambuf {
 protected:
  // The buffer never sets up a put area, so the first character written already lands here.
  // Returning eof makes the stream set badbit, while errno keeps the reason for the report.
  int_type overflow(int_type /*character*/) override {
    errno = ENOSPC;
    return traits_type::eof();
  }
};

// The run of 2147483647 lines also checks that printing stops at a failed write: if it carried on
// composing, the test would not end in any reasonable time.
TEST(PlainActions, AFailedWriteIsReportedWithItsReason) {
  for (const auto& arguments : {std::vector<std::string>{"--help"}, std::vector<std::string>{"-V"},
                                std::vector<std::string>{"-p", "-n", "2147483647"}}) {
    FullDiskBuffer full_disk;
    std::ostream out(&full_disk);
    std::ostringstream err;
    EXPECT_EQ(RunPlainAction(Parse(arguments), out, err, [] { return TimeOfDay{}; }), 1)
        << arguments[0];
    // The reason is the system's own text for ENOSPC, in the wording used on Linux.
    EXPECT_EQ(err.str(), "grolk: write error: No space left on device\n") << arguments[0];
  }
}

TEST(PlainActions, AStreamFailedWithoutASystemCallGivesNoReason) {
  // A leftover errno is planted on purpose. The stream is already bad, so its inserts fail before
  // reaching the buffer and no system call sets errno; a report that trusted the old value would
  // wrongly blame a full disk.
  errno = ENOSPC;
  std::ostringstream out;
  out.setstate(std::ios::badbit);
  std::ostringstream err;
  EXPECT_EQ(RunPlainAction(Parse({"-p"}), out, err, [] { return TimeOfDay{}; }), 1);
  EXPECT_EQ(err.str(), "grolk: write error\n");
}

}  // namespace
}  // namespace grolk
