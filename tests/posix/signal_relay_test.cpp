// The signal relay never loses a signal and never leaves its wake-up pipe
// readable with nothing pending, wherever a signal lands; it keeps the order
// of stops and continues, and cuts a stalled write short.
#include "console/posix/signal_relay.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <functional>
#include <thread>
#include <vector>

#include "faulty_system_calls.h"
#include "test_pipe.h"

namespace grolk {
namespace {

using testing::Pipe;

bool Readable(int fd) {
  std::array<WaitEntry, 1> entry{{{fd, WaitEntry::Interest::Reading}}};
  return HostSystemCalls().Wait(entry, Duration{0}) > 0 && entry[0].ready;
}

TEST(SignalRelayTest, ASignalDuringTakeIsNeitherLostNorLeftUnseen) {
  // SIGWINCH lands after the n-th read of the wake-up pipe inside Take:
  // the first read empties it, the second finds it empty.
  for (const int landing_read : {1, 2}) {
    SCOPED_TRACE(landing_read);
    testing::FaultySystemCalls calls;
    SignalRelay relay(calls);
    int reads = 0;
    calls.AfterRead([&](int fd, ssize_t) {
      if (fd == relay.wake_fd() && ++reads == landing_read) raise(SIGWINCH);
    });
    raise(SIGWINCH);
    EXPECT_TRUE(relay.Take().resized);
    // The late signal was taken too, or is still pending: a byte in the
    // pipe with nothing pending would wake every later wait at once.
    EXPECT_TRUE(relay.AnyPending() || !Readable(relay.wake_fd()));
  }
}

TEST(SignalRelayTest, NotesEachKindOfSignal) {
  SignalRelay relay(HostSystemCalls());
  EXPECT_FALSE(relay.AnyPending());
  raise(SIGWINCH);
  raise(SIGUSR1);
  raise(SIGTERM);
  raise(SignalRelay::KeyboardSignal);
  ASSERT_TRUE(relay.AnyPending());
  EXPECT_TRUE(Readable(relay.wake_fd()));
  const PendingSignals pending = relay.Take();
  EXPECT_TRUE(pending.resized);
  EXPECT_TRUE(pending.keys);
  // The first ending signal is the one the program ends by.
  EXPECT_EQ(pending.terminate, SIGUSR1);
  EXPECT_FALSE(relay.AnyPending());
  EXPECT_FALSE(Readable(relay.wake_fd()));
}

// The system's sleep as a test sees it: the deadline it reads as the sleep
// begins, after `before_sleep` has run (a signal landing just then).
class SleepRecordingCalls final : public SystemCalls {
 public:
  std::function<void()> before_sleep;
  std::vector<TimePoint> deadlines_read;

  int SleepUntil(const timespec& deadline) override {
    if (before_sleep) before_sleep();
    deadlines_read.push_back(AsTimePoint(deadline));
    return 0;
  }
};

TEST(SignalRelayTest, ASignalCutsTheSleepShortWhereverItLands) {
  const TimePoint deadline = HostSystemCalls().Now() + std::chrono::seconds{5};
  {
    SCOPED_TRACE("no signal");
    SleepRecordingCalls calls;
    SignalRelay relay(calls);
    EXPECT_EQ(SleepUntilSignalled(calls, deadline), 0);
    EXPECT_EQ(calls.deadlines_read, std::vector<TimePoint>{deadline});
  }
  {
    SCOPED_TRACE("pending before the sleep");
    SleepRecordingCalls calls;
    SignalRelay relay(calls);
    raise(SignalRelay::KeyboardSignal);
    EXPECT_EQ(SleepUntilSignalled(calls, deadline), EINTR);
    EXPECT_TRUE(calls.deadlines_read.empty());
    EXPECT_TRUE(relay.Take().keys);
  }
  {
    // After the look at the pending signals, before the system reads the
    // deadline: the sleep finds the clock's epoch, long past.
    SCOPED_TRACE("landing as the sleep begins");
    SleepRecordingCalls calls;
    SignalRelay relay(calls);
    calls.before_sleep = [] { raise(SignalRelay::KeyboardSignal); };
    SleepUntilSignalled(calls, deadline);
    EXPECT_EQ(calls.deadlines_read, std::vector<TimePoint>{TimePoint{}});
    EXPECT_TRUE(relay.Take().keys);
  }
}

bool StopRequestsIgnored() {
  struct sigaction current {};
  return sigaction(SIGTSTP, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

struct StopOrderCase {
  const char* name;
  std::vector<int> signals;
  bool suspend;
  bool resumed;
};

TEST(SignalRelayTest, AContinueCancelsTheStopRequestsBeforeItAndOnlyThose) {
  if (StopRequestsIgnored()) GTEST_SKIP() << "stop requests are ignored here";
  const StopOrderCase cases[] = {
      {"stop", {SIGTSTP}, true, false},
      {"stop, continue", {SIGTSTP, SIGCONT}, false, true},
      {"continue, stop", {SIGCONT, SIGTSTP}, true, true},
      {"stop, continue, stop", {SIGTSTP, SIGCONT, SIGTSTP}, true, true},
      {"stop, stop, continue", {SIGTSTP, SIGTSTP, SIGCONT}, false, true},
  };
  SignalRelay relay(HostSystemCalls());
  for (const StopOrderCase& row : cases) {
    SCOPED_TRACE(row.name);
    for (const int signal : row.signals) raise(signal);
    const PendingSignals pending = relay.Take();
    EXPECT_EQ(pending.suspend, row.suspend);
    EXPECT_EQ(pending.resumed, row.resumed);
  }
}

// What a child process did when it acted on a stop request.
enum class ChildEnd { Exited, Stopped, Failed };

// In a child of its own process group (so that the system does not discard
// its stop), takes a stop request, then `continued_before` a SIGCONT, then
// stops as the program does. The parent continues a stopped child.
ChildEnd ActOnStopRequest(bool continued_before) {
  const pid_t child = fork();
  if (child == 0) {
    setpgid(0, 0);
    SignalRelay relay(HostSystemCalls());
    raise(SIGTSTP);
    const bool suspend = relay.Take().suspend;
    if (continued_before) raise(SIGCONT);
    relay.StopProcess();
    _exit(suspend ? 0 : 1);
  }
  if (child < 0) return ChildEnd::Failed;
  int status = 0;
  ChildEnd end = ChildEnd::Exited;
  if (waitpid(child, &status, WUNTRACED) == child && WIFSTOPPED(status)) {
    end = ChildEnd::Stopped;
    kill(child, SIGCONT);
    waitpid(child, &status, 0);
  }
  const bool exited_well = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return exited_well ? end : ChildEnd::Failed;
}

TEST(SignalRelayTest, AStopRequestCancelledBeforeTheStopDoesNotStopTheProcess) {
  if (StopRequestsIgnored()) GTEST_SKIP() << "stop requests are ignored here";
  EXPECT_EQ(ActOnStopRequest(false), ChildEnd::Stopped);
  EXPECT_EQ(ActOnStopRequest(true), ChildEnd::Exited);
}

TEST(SignalRelayTest, ASignalCutsAStalledBlockingWriteShort) {
  const Pipe pipe;
  // Full, then blocking: the next write waits for a reader that never reads.
  pipe.Fill();
  fcntl(pipe.write_fd, F_SETFL, 0);
  SignalRelay relay(HostSystemCalls());
  const pthread_t writer = pthread_self();
  std::atomic<bool> done{false};
  std::thread resizer([&] {
    for (int round = 0; !done.load(); ++round) {
      pthread_kill(writer, SIGWINCH);
      std::this_thread::sleep_for(std::chrono::milliseconds{5});
      // A write the signals did not cut short is let through after a
      // second, so that the test fails rather than hangs.
      std::array<char, 4096> room{};
      if (round == 200) {
        EXPECT_GT(read(pipe.read_fd, room.data(), room.size()), 0);
      }
    }
  });
  const ssize_t written = write(pipe.write_fd, "x", 1);
  const int error = errno;
  done.store(true);
  resizer.join();
  EXPECT_EQ(written, -1);
  EXPECT_EQ(error, EINTR);
  EXPECT_TRUE(relay.Take().resized);
}

}  // namespace
}  // namespace grolk
