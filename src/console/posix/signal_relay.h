#pragma once

#include <termios.h>

#include <string_view>

namespace grolk {

// Thrown when a signal asks the program to end; the owner of the terminal
// restores it and then ends the process by that same signal.
struct SignalEnd {
  int signal = 0;
};

// The signals the program has received and not yet acted on.
struct PendingSignals {
  // SIGINT, SIGTERM, SIGQUIT or SIGHUP, whichever came first; 0 for none.
  int terminate = 0;
  bool suspend = false;  // SIGTSTP
  bool resumed = false;  // SIGCONT
  bool resized = false;  // SIGWINCH
};

// Catches the signals the program handles. The handlers only note the
// signal and write a byte to a pipe, so that a poll() on the pipe wakes up;
// the program acts on the signals later, outside the handlers. The one
// exception is a fatal signal (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT):
// its handler hands the terminal back with bytes and settings prepared in
// advance, then lets the signal end the process. Handlers are process-wide,
// so there is one relay at a time.
class SignalRelay {
 public:
  // Installs the handlers (a terminating signal ignored by the parent
  // stays ignored) and opens the wake-up pipe.
  SignalRelay();
  // Puts the previous handlers back and closes the pipe.
  ~SignalRelay();
  SignalRelay(const SignalRelay&) = delete;
  SignalRelay& operator=(const SignalRelay&) = delete;

  // The read end of the wake-up pipe, for poll().
  int wake_fd() const { return wake_read_fd_; }
  // True when a signal has come that Take has not yet returned.
  bool AnyPending() const;
  // The terminating signal received, without taking it; 0 for none.
  int TerminateSignal() const;
  // Returns the signals received since the last call and empties the pipe.
  PendingSignals Take();

  // Stops the process as SIGTSTP would have, and returns once it has been
  // continued (at once if the system discards the stop).
  void StopProcess();

  // Prepares the fatal-signal handler to restore `settings` on the terminal
  // `terminal_fd` (-1 for none) and to write restore bytes to `output_fd`.
  void ArmFatalRestore(int terminal_fd, const termios& settings, int output_fd);
  // The bytes the fatal-signal handler writes; longer ones are not sent.
  void SetFatalRestoreBytes(std::string_view bytes);
  // The terminal has been handed back: a fatal signal has nothing to undo.
  void DisarmFatalRestore();

 private:
  int wake_read_fd_ = -1;
};

// Ends the process by `signal` with its default action, as if the program
// had never caught it.
[[noreturn]] void EndBySignal(int signal);

}  // namespace grolk
