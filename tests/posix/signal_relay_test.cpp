// The signal relay never loses a signal and never leaves its wake-up pipe
// readable with nothing pending, wherever a signal lands.
#include "console/posix/signal_relay.h"

#include <gtest/gtest.h>

#include <array>
#include <csignal>

#include "faulty_system_calls.h"

namespace grolk {
namespace {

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
  ASSERT_TRUE(relay.AnyPending());
  EXPECT_TRUE(Readable(relay.wake_fd()));
  const PendingSignals pending = relay.Take();
  EXPECT_TRUE(pending.resized);
  // The first ending signal is the one the program ends by.
  EXPECT_EQ(pending.terminate, SIGUSR1);
  EXPECT_FALSE(relay.AnyPending());
  EXPECT_FALSE(Readable(relay.wake_fd()));
}

}  // namespace
}  // namespace grolk
