// The retry policy of writes and reads, with faults injected at chosen calls.
#include "console/posix/descriptor_io.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <map>
#include <string>

#include "faulty_system_calls.h"
#include "test_pipe.h"

namespace grolk {
namespace {

using testing::FaultySystemCalls;
using testing::Pipe;
using testing::WriteFault;

// One row of the table below. `faults` is keyed by the number of the write it hits, counted from
// 1. `delivered` is what the reading end must hold afterwards, and a row that leaves out
// `signals_seen` expects no call of `on_signal`.
struct WriteCase {
  const char* name;
  std::map<int, WriteFault> faults;
  WriteOutcome outcome;
  std::string delivered;
  int signals_seen = 0;
};

TEST(WriteAllTest, ResumesWhatCanGoOnAndStopsWhatCannot) {
  const std::string text = "hello world";
  // In "short writes" the first write takes "h", the second "e", the third fails with EINTR and
  // runs `on_signal` once, and the fourth has no fault left and can carry "llo world".
  const WriteCase cases[] = {
      {"no fault", {}, WriteOutcome::Written, text},
      {"interrupted", {{1, WriteFault::Interrupted}}, WriteOutcome::Written, text, 1},
      {"would block", {{1, WriteFault::WouldBlock}}, WriteOutcome::Written, text},
      {"short writes",
       {{1, WriteFault::Short}, {2, WriteFault::Short}, {3, WriteFault::Interrupted}},
       WriteOutcome::Written,
       text,
       1},
      {"gone after a short write", {{1, WriteFault::Short}, {2, WriteFault::Lost}},
       WriteOutcome::Lost, "h"},
      {"a write of 0", {{1, WriteFault::WroteNothing}}, WriteOutcome::Lost, ""},
      {"another failure", {{1, WriteFault::NoSpace}}, WriteOutcome::Failed, ""},
  };
  for (const WriteCase& row : cases) {
    SCOPED_TRACE(row.name);
    // Each row gets its own pipe and its own calls, so the write count starts from 1 again and no
    // bytes are left over from the row before.
    const Pipe pipe;
    FaultySystemCalls calls;
    calls.WatchWrites(pipe.write_fd);
    for (const auto& [count, fault] : row.faults) calls.FailWrite(count, fault);
    int signals_seen = 0;
    // Without a wake-up descriptor, `on_signal` can be reached only through an interrupted write,
    // so the count checks exactly that path.
    const WriteWaiting waiting{.wake_fd = -1, .on_signal = [&] { ++signals_seen; }, .deadline = {}};
    EXPECT_EQ(WriteAll(calls, pipe.write_fd, text, waiting), row.outcome);
    // Bytes taken before a failure stay delivered: the row that loses its descriptor after one
    // short write still leaves "h" in the pipe.
    EXPECT_EQ(pipe.ReadAll(), row.delivered);
    EXPECT_EQ(signals_seen, row.signals_seen);
  }
}

TEST(WriteAllTest, AFullDescriptorGivesUpAtTheDeadline) {
  const Pipe pipe;
  // With no room for even the one byte of "x", only the deadline can end the call.
  pipe.Fill();
  const TimePoint deadline = HostSystemCalls().Now() + std::chrono::milliseconds{20};
  EXPECT_EQ(WriteAll(HostSystemCalls(), pipe.write_fd, "x", {.wake_fd = -1, .on_signal = {}, .deadline = deadline}),
            WriteOutcome::TimedOut);
  // Only the lower bound is checked, so a slow machine cannot fail the test.
  EXPECT_GE(HostSystemCalls().Now(), deadline);
}

TEST(WriteAllTest, ASignalWakesAWriteThatCannotGoOn) {
  // The wake-up pipe is readable while the output is full: the signal
  // handling runs, and an ending signal abandons the write by throwing.
  const Pipe output;
  output.Fill();
  const Pipe wake;
  // The byte is in place before the write starts, so the first wait already finds the wake-up pipe
  // readable.
  ASSERT_EQ(write(wake.write_fd, "!", 1), 1);
  // A type of its own, so that no other exception can satisfy EXPECT_THROW.
  struct Abandoned {};
  const WriteWaiting waiting{.wake_fd = wake.read_fd, .on_signal = [] { throw Abandoned{}; }, .deadline = {}};
  EXPECT_THROW(WriteAll(HostSystemCalls(), output.write_fd, "x", waiting), Abandoned);
}

// The order of steps matters: an empty pipe means "nothing waiting" while a writer is open and
// "end of file" once none is, so the data must be read out before the writing end is closed. The
// descriptor -1 is never open and gives the failure.
TEST(ReadOnceTest, TellsDataNothingEndAndFailureApart) {
  const Pipe pipe;
  EXPECT_EQ(ReadOnce(HostSystemCalls(), pipe.read_fd).status, ReadResult::Status::NothingWaiting);
  ASSERT_EQ(write(pipe.write_fd, "ab", 2), 2);
  const ReadResult data = ReadOnce(HostSystemCalls(), pipe.read_fd);
  EXPECT_EQ(data.status, ReadResult::Status::Data);
  EXPECT_EQ(data.bytes, "ab");
  close(pipe.write_fd);
  EXPECT_EQ(ReadOnce(HostSystemCalls(), pipe.read_fd).status, ReadResult::Status::EndOfFile);
  EXPECT_EQ(ReadOnce(HostSystemCalls(), -1).status, ReadResult::Status::Failed);
}

TEST(WaitTest, ReportsReadableWritableAndTimeout) {
  const Pipe pipe;
  std::array<WaitEntry, 2> entries{{{pipe.read_fd, WaitEntry::Interest::Reading},
                                    {pipe.write_fd, WaitEntry::Interest::Writing}}};
  // A duration of 0 makes this a look without waiting. The pipe is empty, so only its writing end
  // counts as ready; the byte written below makes it two.
  EXPECT_EQ(HostSystemCalls().Wait(entries, Duration{0}), 1);
  EXPECT_FALSE(entries[0].ready);
  EXPECT_TRUE(entries[1].ready);
  ASSERT_EQ(write(pipe.write_fd, "a", 1), 1);
  EXPECT_EQ(HostSystemCalls().Wait(entries, Duration{0}), 2);
  EXPECT_TRUE(entries[0].ready);
  pipe.Fill();
  // Neither entry can become ready: the first has no descriptor and the second is the writing end
  // of a full pipe. The wait has to run out its 10 milliseconds and return 0.
  std::array<WaitEntry, 2> idle{{{-1, WaitEntry::Interest::Reading},
                                 {pipe.write_fd, WaitEntry::Interest::Writing}}};
  EXPECT_EQ(HostSystemCalls().Wait(idle, std::chrono::milliseconds{10}), 0);
  EXPECT_FALSE(idle[1].ready);
}

TEST(SystemCallsTest, TheWakePipeIsNonBlockingAndClosedOnExec) {
  const Pipe pipe;
  for (const int fd : {pipe.read_fd, pipe.write_fd}) {
    // Two separate queries: O_NONBLOCK is a status flag of the open file, FD_CLOEXEC a flag of the
    // descriptor itself.
    EXPECT_NE(fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
    EXPECT_NE(fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
  }
}

TEST(SystemCallsTest, SleepUntilNeverReturnsBeforeItsDeadline) {
  for (const auto wait : {std::chrono::microseconds{300}, std::chrono::microseconds{2000}}) {
    const TimePoint deadline = HostSystemCalls().Now() + wait;
    // SleepUntil takes a point in time, not a length, so the deadline must be built from the same
    // clock that is read again below.
    EXPECT_EQ(HostSystemCalls().SleepUntil(AsTimespec(deadline.time_since_epoch())), 0);
    EXPECT_GE(HostSystemCalls().Now(), deadline);
  }
}

}  // namespace
}  // namespace grolk
