// The operating-system calls of the POSIX layer that can block, be
// interrupted, fail part-way or differ between systems, behind one class.
#pragma once

#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <termios.h>
#include <time.h>

#include <array>
#include <chrono>
#include <optional>
#include <span>

#include "console/clock_types.h"

namespace grolk {

// One descriptor to wait on, and what the wait found.
struct WaitEntry {
  // Skipped when negative.
  int fd = -1;
  enum class Interest { Reading, Writing };
  Interest interest = Interest::Reading;
  // Set by the wait: readable or writable (or hung up, which the next
  // read or write reports).
  bool ready = false;
  // Set by the wait where the system tells it apart: the descriptor is
  // lost (hung up or invalid).
  bool lost = false;
};

// The calls as the operating system makes them: each returns what the call
// returns and leaves errno as the call left it, with no retry of its own, so
// that the retry policy lives in one place above (descriptor_io). Tests
// derive from it to inject faults at chosen calls. The methods are
// async-signal-safe, so that a fatal-signal handler can use them too.
//
// Two builds of the waiting, pipe and sleeping calls exist: one with the
// Linux calls (ppoll, pipe2, clock_nanosleep to an absolute deadline, timer
// slack) and a portable one with POSIX.1-2008 calls only (pselect, pipe with
// fcntl, nanosleep steps); the configure step picks one.
class SystemCalls {
 public:
  virtual ~SystemCalls() = default;

  // The calls that every typed character makes come first, so that they
  // sit together in the table the program calls them through.
  virtual ssize_t Write(int fd, const void* bytes, std::size_t size);
  // The monotonic clock (CLOCK_MONOTONIC, the clock steady_clock reads).
  virtual TimePoint Now();
  // Sleeps until `deadline`, a moment on the monotonic clock, which the
  // system reads as the sleep begins (so that a signal handler that moves it
  // to the clock's epoch just before then makes the sleep end at once);
  // returns 0 once the sleep has ended, EINTR when a signal handler ran
  // first, another error number when the sleep failed.
  virtual int SleepUntil(const timespec& deadline);
  // Waits until an entry is ready or `timeout` passes (none: no limit; a
  // negative one is zero), to the nanosecond; returns the number of ready
  // entries, 0 on timeout, -1 on failure (EINTR when a signal handler ran).
  // Entries with a negative descriptor are skipped: with none, a relative
  // sleep.
  virtual int Wait(std::span<WaitEntry> entries, std::optional<Duration> timeout);
  // Waits on `set` (see OpenWaitSet) as Wait does on `entries`, which are
  // the set's, in the order they were added.
  virtual int WaitOnSet(int set, std::span<WaitEntry> entries, std::optional<Duration> timeout);
  virtual ssize_t Read(int fd, void* buffer, std::size_t size);
  // open, with the mode 0 (the layer opens, never creates).
  virtual int Open(const char* path, int flags);
  virtual int Close(int fd);
  // fstat.
  virtual int GetFileStatus(int fd, struct stat& status);
  // isatty: 1 for a terminal, 0 otherwise (errno tells why).
  virtual int IsTerminal(int fd);
  // getenv: the value of the environment variable `name`, or nullptr.
  virtual const char* EnvironmentValue(const char* name);
  // ttyname_r: 0, or the error number.
  virtual int TerminalName(int fd, char* name, std::size_t size);
  // tcgetattr.
  virtual int GetTerminalSettings(int fd, termios& settings);
  // tcsetattr with TCSANOW: never waits for output to drain.
  virtual int SetTerminalSettings(int fd, const termios& settings);
  // fcntl F_GETFD: the descriptor flags; -1 with EBADF for a closed one.
  virtual int GetDescriptorFlags(int fd);
  // tcgetpgrp: the terminal's foreground process group.
  virtual pid_t ForegroundProcessGroup(int fd);
  // getpgrp: the process's own process group.
  virtual pid_t ProcessGroup();
  // ioctl TIOCGWINSZ: the terminal's size.
  virtual int GetWindowSize(int fd, winsize& size);
  // sigaction.
  virtual int SetSignalAction(int signal, const struct sigaction* action,
                              struct sigaction* previous);
  // sigprocmask.
  virtual int SetSignalMask(int how, const sigset_t* set, sigset_t* previous);
  // sigaltstack: the stack signal handlers marked SA_ONSTACK run on.
  virtual int SetAlternateStack(const stack_t& stack);
  // raise.
  virtual int Raise(int signal);
  // _exit: ends the process at once, running nothing of its own. Not
  // virtual: a fault cannot be injected into the end of the process.
  [[noreturn]] void ExitNow(int status);
  // clock_gettime on the real-time clock into `now`, then localtime_r into
  // `local`: 0, or -1 when either failed. The one call here that is not
  // async-signal-safe (the time zone may be read).
  virtual int LocalTime(timespec& now, tm& local);
  // A set of descriptors that waits ask again and again (epoll), so that a
  // wait does not ask each descriptor's driver anew as Wait does: a
  // terminal's costs a sizeable share of a character's processor time.
  // Returns the set's descriptor, or -1 where the system has no such sets.
  virtual int OpenWaitSet();
  // Adds `entry` (its descriptor and interest) to `set` as its `index`th
  // entry; -1 where the descriptor cannot be in a set (a regular file).
  virtual int AddToWaitSet(int set, std::size_t index, const WaitEntry& entry);
  // A pipe whose both ends are non-blocking and closed on exec.
  virtual int OpenPipe(std::array<int, 2>& fds);
  // Makes keyboard bytes arriving on `fd`, a terminal's description of the
  // program's own, raise `signal` in this process (0: no longer); -1 where
  // the system cannot (errno tells why).
  virtual int SetInputSignal(int fd, int signal);
  // Asks the system to wake sleepers on time rather than batch wake-ups;
  // does nothing where it cannot.
  virtual void LowerTimerSlack();
};

// The calls of this system, for the real program.
SystemCalls& HostSystemCalls();

// A duration (or a moment's time since the clock's epoch) as the timespec
// that sleeping calls take.
inline timespec AsTimespec(Duration duration) {
  const auto seconds = std::chrono::floor<std::chrono::seconds>(duration);
  return {static_cast<time_t>(seconds.count()),
          static_cast<long>(std::chrono::duration_cast<Duration>(duration - seconds).count())};
}

// A moment on the monotonic clock as a timespec gives it.
inline TimePoint AsTimePoint(const timespec& moment) {
  return TimePoint(std::chrono::duration_cast<TimePoint::duration>(std::chrono::seconds{moment.tv_sec} +
                                                                   std::chrono::nanoseconds{moment.tv_nsec}));
}

}  // namespace grolk
