// Catching signals: noted for the program to act on, or, for a crash, the
// terminal handed back from inside the handler.
#pragma once

#include <signal.h>
#include <termios.h>

#include <string_view>

#include "console/posix/system_calls.h"

namespace grolk {

// Thrown when a signal asks the program to end; the owner of the terminal
// hands it back and then ends the process by that same signal.
struct SignalEnd {
  int signal = 0;
};

// The signals the program has received and not yet acted on.
struct PendingSignals {
  // The first signal whose default action ends the process (SIGINT,
  // SIGTERM, SIGHUP, SIGUSR1, a real-time signal, ...); 0 for none.
  int terminate = 0;
  // SIGTSTP, unless a SIGCONT came after it.
  bool suspend = false;
  bool resumed = false;  // SIGCONT
  bool resized = false;  // SIGWINCH
  // The keyboard's signal: keyboard bytes may be waiting.
  bool keys = false;
};

// Catches the signals the program handles. The handlers only note the
// signal, cut a sleep short and write a byte to a pipe, so that a wait on
// the pipe wakes up;
// the program acts on the signals later, outside the handlers. The one
// exception is a fatal signal (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT):
// its handler hands the terminal back with bytes and settings prepared in
// advance, then lets the signal end the process. No handler restarts the
// call it interrupts, so that a signal cuts short a blocking write to a
// terminal that has stopped reading. Handlers are process-wide, so there is
// one relay at a time.
class SignalRelay {
 public:
  // The signal a terminal raises when keyboard bytes arrive, where it is
  // asked to (SystemCalls::SetInputSignal): one that is ignored by
  // default, so that one sent from elsewhere does no harm.
  static constexpr int KeyboardSignal = SIGURG;

  // Installs the handlers (a signal ignored by the parent stays ignored,
  // except the fatal ones) and opens the wake-up pipe.
  explicit SignalRelay(SystemCalls& calls);
  // Puts the previous handlers back and closes the pipe.
  ~SignalRelay();
  SignalRelay(const SignalRelay&) = delete;
  SignalRelay& operator=(const SignalRelay&) = delete;

  // The read end of the wake-up pipe, to wait on.
  int wake_fd() const { return wake_read_fd_; }
  // True when a signal has come that Take has not yet returned.
  bool AnyPending() const;
  // The terminating signal received, without taking it; 0 for none.
  int TerminateSignal() const;
  // Returns the signals received since the last call and empties the pipe.
  // A signal that comes meanwhile is either returned or left pending with
  // its byte in the pipe, never lost.
  PendingSignals Take();
  // Empties the pipe but leaves the signals pending, for a wait that must
  // finish its work before acting on them.
  void DrainWakePipe();

  // Stops the process as SIGTSTP would have, and returns once it has been
  // continued (at once if the system discards the stop, or if a SIGCONT
  // since the stop request was taken has cancelled it). The SIGCONT that
  // continues it is taken here.
  void StopProcess();

  // Prepares the fatal-signal handler to write the hand-back bytes to
  // `output_fd` (giving up on one that stays full) and then to restore
  // `settings` on the terminal `terminal_fd` (-1 for none). It changes no
  // descriptor's flags.
  void ArmFatalHandBack(int terminal_fd, const termios& settings, int output_fd);
  // The bytes the fatal-signal handler writes; longer ones are not sent.
  void SetFatalHandBackBytes(std::string_view bytes);
  // The terminal has been handed back: a fatal signal has nothing to undo.
  void DisarmFatalHandBack();

 private:
  SystemCalls& calls_;
  int wake_read_fd_ = -1;
};

// While one lives, the process may set the terminal even from the
// background (SIGTTOU is blocked), so that handing the terminal back never
// stops the process instead.
class TerminalStopsHeld {
 public:
  explicit TerminalStopsHeld(SystemCalls& calls);
  ~TerminalStopsHeld();
  TerminalStopsHeld(const TerminalStopsHeld&) = delete;
  TerminalStopsHeld& operator=(const TerminalStopsHeld&) = delete;

 private:
  SystemCalls& calls_;
  sigset_t previous_{};
};

// Sleeps until `deadline` on the monotonic clock unless a signal the relay
// catches cuts it short: one noted and not yet taken, one that lands just
// before the sleep begins (the handler moves the sleep's deadline to the
// clock's epoch) or one during it. Returns 0 once the sleep has ended,
// EINTR for a signal, another error number when the sleep failed.
int SleepUntilSignalled(SystemCalls& calls, TimePoint deadline);

// Ends the process by `signal` with its default action, as if the program
// had never caught it.
[[noreturn]] void EndBySignal(SystemCalls& calls, int signal);

}  // namespace grolk
