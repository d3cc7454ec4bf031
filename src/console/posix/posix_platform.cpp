// The POSIX platform: the real terminal, its signals and every way out.
#include "console/posix/posix_platform.h"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <exception>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <utility>

#include "console/posix/deadline_wait.h"
#include "console/posix/descriptor_io.h"
#include "console/posix/local_clock.h"
#include "console/posix/standard_descriptors.h"
#include "console/posix/signal_relay.h"
#include "console/posix/terminal_mode.h"

namespace grolk {

namespace {

// A screen on a terminal, except one that says it is dumb (TERM=dumb: an
// editor's shell buffer, say), which gets the plain text that output off a
// terminal gets; plain text off a terminal.
OutputKind OutputKindOf(SystemCalls& calls, int output_fd) {
  const char* terminal_type = calls.EnvironmentValue("TERM");
  const bool dumb = terminal_type != nullptr && std::string_view(terminal_type) == "dumb";
  return calls.IsTerminal(output_fd) == 1 && !dumb ? OutputKind::Screen : OutputKind::PlainText;
}

// The platform of the real program: the POSIX terminal, the clocks, the
// signals and the ways out. Keys are read from, and the screen written to,
// descriptions of the program's own where the terminal allows it.
class PosixPlatform final : public Platform {
 public:
  PosixPlatform(SystemCalls& calls, int input_fd, int output_fd);
  ~PosixPlatform() override { HandBack(); }
  PosixPlatform(const PosixPlatform&) = delete;
  PosixPlatform& operator=(const PosixPlatform&) = delete;

  OutputKind output_kind() const override { return output_kind_; }
  KeyboardKind keyboard_kind() const override { return keyboard_kind_; }
  TerminalSize Size() override;
  void Write(std::string_view bytes) override;
  void SetHandBack(HandBackBytes bytes) override;
  void Bell() override;
  Wake Wait(std::optional<TimePoint> deadline) override;
  TimePoint Now() override { return calls_.Now(); }
  TimeOfDay LocalTimeOfDay() override { return ReadLocalTimeOfDay(calls_); }

  // Hands the terminal back as it was found: the console's hand-back bytes
  // (only their keyboard part while nothing has been drawn) and the
  // keyboard's settings. Writes nothing to a terminal that is lost, and
  // gives up writing to one that has stopped reading; safe to call twice.
  void HandBack();

 private:
  void TakeTerminal();
  Wake Resume(Wake::Cause cause);
  bool InForeground();
  bool WritesAllowedFromBackground();
  bool HandBackKeyboardFromBackground();
  void WaitForForeground();
  void ForgetHandBack();
  std::optional<Wake> ActOnWaitEnd(WaitOutcome outcome, std::span<const WaitEntry, 2> entries);
  std::optional<Wake> ActOnSignals();
  std::optional<Wake> ActOn(const PendingSignals& pending);
  void ThrowIfTerminating() const;
  void Suspend();
  std::optional<Wake> ReadSignalledKeys();
  Wake ReadKeys();
  [[noreturn]] void EndForLostTerminal();
  bool IsLost(const WaitEntry& entry) const;

  // What every character's write and wait reads comes first, together.
  SystemCalls& calls_;
  ProgramDescriptor input_;
  ProgramDescriptor output_;
  OutputKind output_kind_;
  // True while the terminal shows the program's screen and needs handing back.
  bool drawn_ = false;
  bool output_lost_ = false;
  bool input_ended_ = false;
  // True while the terminal raises the relay's keyboard signal when bytes
  // arrive, so that a wait for a deadline can sleep.
  bool keys_signalled_ = false;
  // True from taking the terminal and from the keyboard's signal until a
  // read of the keyboard finds nothing.
  bool keys_unread_ = false;
  SignalRelay signals_;
  // How Write waits: only an ending signal cuts a write short; the others
  // wait until the bytes are out, so that no redraw lands inside them.
  const WriteWaiting write_waiting_;
  DeadlineWait waiter_;
  TerminalMode input_mode_;
  KeyboardKind keyboard_kind_;
  // The console's hand-back bytes, whole and the keyboard's part; both
  // empty once written, until the console sets them again.
  std::string hand_back_;
  std::string keyboard_hand_back_;
};

PosixPlatform::PosixPlatform(SystemCalls& calls, int input_fd, int output_fd)
    : calls_(calls),
      input_(calls, input_fd),
      output_(calls, output_fd),
      output_kind_(OutputKindOf(calls, output_fd)),
      signals_(calls),
      write_waiting_{.wake_fd = signals_.wake_fd(),
                    .on_signal =
                        [this] {
                          signals_.DrainWakePipe();
                          ThrowIfTerminating();
                        },
                    .deadline = std::nullopt},
      waiter_(calls),
      input_mode_(calls, input_fd, output_fd, output_kind_),
      keyboard_kind_(input_mode_.is_terminal() && output_kind_ == OutputKind::Screen
                         ? KeyboardKind::AnsweringTerminal
                         : KeyboardKind::PlainBytes) {
  // A closed output is reported by write() as EPIPE and ends the program
  // quietly.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  calls_.SetSignalAction(SIGPIPE, &ignore, nullptr);
  TakeTerminal();
}

TerminalSize PosixPlatform::Size() {
  winsize size{};
  if (calls_.GetWindowSize(output_.fd(), size) != 0) return {};
  TerminalSize result;
  if (size.ws_row > 0) result.rows = size.ws_row;
  if (size.ws_col > 0) result.columns = size.ws_col;
  return result;
}

[[gnu::hot]] void PosixPlatform::Write(std::string_view bytes) {
  switch (WriteAll(calls_, output_.fd(), bytes, write_waiting_)) {
    case WriteOutcome::Written:
    case WriteOutcome::TimedOut:
      break;
    case WriteOutcome::Lost:
      output_lost_ = true;
      EndForLostTerminal();
    case WriteOutcome::Failed:
      throw std::system_error(errno, std::generic_category(), "write");
  }
  if (output_kind_ == OutputKind::Screen) drawn_ = true;
}

void PosixPlatform::SetHandBack(HandBackBytes bytes) {
  hand_back_ = bytes.whole;
  keyboard_hand_back_ = bytes.keyboard;
  signals_.SetFatalHandBackBytes(hand_back_);
}

void PosixPlatform::Bell() {
  if (output_kind_ == OutputKind::Screen) Write("\a");
}

// The one wait on the keyboard, the signals and the deadline.
[[gnu::hot]] Wake PosixPlatform::Wait(std::optional<TimePoint> deadline) {
  if (auto wake = ActOnSignals()) return std::move(*wake);
  for (;;) {
    if (keys_unread_) [[unlikely]] {
      if (auto keys = ReadSignalledKeys()) return std::move(*keys);
    }
    // Once the input has ended only a signal or the deadline can wake us
    // (a negative descriptor is skipped). A keyboard that signals its bytes
    // needs no watching on the way to a near deadline: the wait is a sleep,
    // which every signal cuts short.
    std::array<WaitEntry, 2> entries{{{input_ended_ ? -1 : input_.fd(), WaitEntry::Interest::Reading},
                                      {signals_.wake_fd(), WaitEntry::Interest::Reading}}};
    const WaitOutcome outcome =
        waiter_.WaitUntil(entries, deadline, keys_signalled_ ? Readiness::Signalled : Readiness::Watched);
    if (outcome == WaitOutcome::Reached) return {Wake::Cause::Deadline, {}, waiter_.reached_at()};
    if (auto wake = ActOnWaitEnd(outcome, entries)) return std::move(*wake);
  }
}

// What a wait that ended before its deadline brought (its entries: the
// keyboard, the wake-up pipe), if it is anything the console must hear of.
[[gnu::cold]] std::optional<Wake> PosixPlatform::ActOnWaitEnd(WaitOutcome outcome,
                                                            std::span<const WaitEntry, 2> entries) {
  if (outcome == WaitOutcome::Failed) {
    throw std::system_error(errno, std::generic_category(), "wait");
  }
  // A readable wake-up pipe is always emptied, or every later wait would
  // return at once.
  if (outcome == WaitOutcome::Ready && entries[1].ready) {
    if (auto wake = ActOn(signals_.Take())) return wake;
  } else if (auto wake = ActOnSignals()) {
    return wake;
  }
  if (outcome != WaitOutcome::Ready || !entries[0].ready) return std::nullopt;
  if (IsLost(entries[0])) EndForLostTerminal();
  Wake keys = ReadKeys();
  if (keys.cause != Wake::Cause::Deadline) return keys;
  return std::nullopt;
}

// Reads the keyboard bytes that its signal announced, stamped with the
// moment they were read, until a read finds none: the signal comes as soon
// as the bytes can be read, and a wait on the keyboard may not see them
// yet.
[[gnu::cold]] std::optional<Wake> PosixPlatform::ReadSignalledKeys() {
  Wake keys = ReadKeys();
  if (keys.cause != Wake::Cause::Deadline) return keys;
  keys_unread_ = false;
  return std::nullopt;
}

// Reads the keyboard bytes that a wait found waiting, stamped with the
// moment they were read; Deadline (nothing) when none were there after all.
Wake PosixPlatform::ReadKeys() {
  ReadResult result = ReadOnce(calls_, input_.fd());
  switch (result.status) {
    case ReadResult::Status::Data:
      return {Wake::Cause::Keys, std::move(result.bytes), Now()};
    case ReadResult::Status::NothingWaiting:
      return {};
    case ReadResult::Status::EndOfFile:
    case ReadResult::Status::Failed:
      break;
  }
  // A terminal that the wait found readable reads nothing only once it has
  // hung up; a pipe or a file has reached its end.
  if (input_mode_.is_terminal()) EndForLostTerminal();
  input_ended_ = true;
  return {Wake::Cause::InputEnded, {}, Now()};
}

void PosixPlatform::HandBack() {
  signals_.DisarmFatalHandBack();
  // Even from the background: a way out must never stop instead.
  const TerminalStopsHeld stops_held(calls_);
  const std::string bytes = drawn_ ? hand_back_ : keyboard_hand_back_;
  ForgetHandBack();
  if (!output_lost_ && !bytes.empty()) {
    // Signals wait: the program is on its way out already.
    const WriteWaiting waiting{.wake_fd = -1, .on_signal = {}, .deadline = Now() + FinalWriteTime};
    if (WriteAll(calls_, output_.fd(), bytes, waiting) == WriteOutcome::Lost) output_lost_ = true;
  }
  drawn_ = false;
  input_mode_.HandBack();
  // Before the relay puts the signals' previous actions back.
  if (keys_signalled_) calls_.SetInputSignal(input_.fd(), 0);
  keys_signalled_ = false;
}

// Raw mode on from the saved settings, and the fatal-signal handler told
// how to hand the terminal back.
void PosixPlatform::TakeTerminal() {
  input_mode_.EnterRaw();
  // Bytes may have come before the keyboard signalled them.
  keys_signalled_ = input_.is_own() &&
                    calls_.SetInputSignal(input_.fd(), SignalRelay::KeyboardSignal) == 0;
  keys_unread_ = keys_signalled_ && !input_ended_;
  signals_.ArmFatalHandBack(input_mode_.is_terminal() ? input_.fd() : -1, input_mode_.saved(),
                           output_.fd());
}

// Acts on the signals received since the last look; what the console must
// hear of them, if anything.
std::optional<Wake> PosixPlatform::ActOnSignals() {
  if (!signals_.AnyPending()) return std::nullopt;
  return ActOn(signals_.Take());
}

// A terminating signal ends the program by throwing; a stop hands the
// terminal back until the process is continued; every continue (also after
// a SIGSTOP, which cannot be caught) takes the terminal again, and the
// console draws the screen again.
[[gnu::cold]] std::optional<Wake> PosixPlatform::ActOn(const PendingSignals& pending) {
  if (pending.terminate != 0) throw SignalEnd{pending.terminate};
  if (pending.keys && keys_signalled_ && !input_ended_) keys_unread_ = true;
  if (pending.suspend) {
    Suspend();
    return Resume(Wake::Cause::ResumedAfterHandBack);
  }
  // After an uncatchable SIGSTOP the terminal is as the console left it,
  // but a shell may have reset its settings.
  if (pending.resumed) return Resume(Wake::Cause::Resumed);
  if (pending.resized) return Wake{Wake::Cause::Resized, {}, Now()};
  return std::nullopt;
}

void PosixPlatform::ThrowIfTerminating() const {
  if (const int signal = signals_.TerminateSignal(); signal != 0) throw SignalEnd{signal};
}

// How often a program continued in the background looks whether it has
// been brought to the foreground: a shell's `fg` of a job that is running
// sends no signal.
constexpr std::chrono::milliseconds ForegroundCheckInterval{100};

// Takes the terminal again after a continue, once the program's process
// group is the terminal's foreground group; the wake for the console tells
// whether the terminal was handed back meanwhile. Continued in the
// background, the program leaves the terminal to the shell: only the
// keyboard protocol's flags are popped, never a setting changed, so that
// nothing raises SIGTTOU.
Wake PosixPlatform::Resume(Wake::Cause cause) {
  if (!InForeground()) {
    if (cause == Wake::Cause::Resumed && HandBackKeyboardFromBackground()) {
      cause = Wake::Cause::ResumedAfterHandBack;
    }
    input_mode_.LeaveAsTheyAre();
    signals_.DisarmFatalHandBack();
    WaitForForeground();
  }
  TakeTerminal();
  return Wake{cause, {}, Now()};
}

// Whether the program may take the terminal: its process group is the
// terminal's foreground group, or there is no terminal whose group counts.
bool PosixPlatform::InForeground() {
  int fd = -1;
  if (input_mode_.is_terminal()) {
    fd = input_.fd();
  } else if (output_kind_ == OutputKind::Screen) {
    fd = output_.fd();
  } else {
    return true;
  }
  const pid_t foreground = calls_.ForegroundProcessGroup(fd);
  return foreground < 0 || foreground == calls_.ProcessGroup();
}

// Whether a write from the background reaches the terminal rather than
// stopping the program: TOSTOP is off.
bool PosixPlatform::WritesAllowedFromBackground() {
  termios settings{};
  if (calls_.GetTerminalSettings(output_.fd(), settings) != 0) return true;
  return (settings.c_lflag & TOSTOP) == 0;
}

// Writes the keyboard's part of the hand-back from the background, where
// the terminal lets it; whether it did.
bool PosixPlatform::HandBackKeyboardFromBackground() {
  if (keyboard_hand_back_.empty() || output_lost_ || !WritesAllowedFromBackground()) return false;
  const TerminalStopsHeld stops_held(calls_);
  const WriteWaiting waiting{.wake_fd = -1, .on_signal = {}, .deadline = Now() + FinalWriteTime};
  if (WriteAll(calls_, output_.fd(), keyboard_hand_back_, waiting) == WriteOutcome::Lost) output_lost_ = true;
  ForgetHandBack();
  return true;
}

// Waits, on the signals alone, until the program is in the foreground. An
// ending signal ends it; a stop stops it (the terminal is handed back
// already).
void PosixPlatform::WaitForForeground() {
  std::array<WaitEntry, 1> entries{{{signals_.wake_fd(), WaitEntry::Interest::Reading}}};
  while (!InForeground()) {
    waiter_.WaitUntil(entries, Now() + ForegroundCheckInterval);
    if (!signals_.AnyPending()) continue;
    const PendingSignals pending = signals_.Take();
    if (pending.terminate != 0) throw SignalEnd{pending.terminate};
    if (pending.suspend) signals_.StopProcess();
  }
}

// The hand-back bytes are written: none is left to write until the console
// sets them again.
void PosixPlatform::ForgetHandBack() {
  hand_back_.clear();
  keyboard_hand_back_.clear();
  signals_.SetFatalHandBackBytes({});
}

// Hands the terminal back and stops; returns once the process is continued.
void PosixPlatform::Suspend() {
  HandBack();
  signals_.StopProcess();
}

// The terminal or the reader of the output is lost: nothing more can be
// shown or typed, so the program ends quietly, or by the hang-up signal if
// that came too.
void PosixPlatform::EndForLostTerminal() {
  output_lost_ = output_lost_ || output_kind_ == OutputKind::Screen;
  ThrowIfTerminating();
  throw ProgramExit{0};
}

// Only a terminal hangs up; a pipe's hang-up means its end, which read()
// reports.
bool PosixPlatform::IsLost(const WaitEntry& entry) const {
  return input_mode_.is_terminal() && entry.lost;
}

// Reports on stderr, which may be a terminal that has stopped reading: the
// message is given up rather than waited for without end.
void ReportFailure(SystemCalls& calls, const char* what) {
  const std::string message = std::string("grolk: ") + what + "\n";
  WriteAll(calls, STDERR_FILENO, message,
           {.wake_fd = -1, .on_signal = {}, .deadline = calls.Now() + FinalWriteTime});
}

}  // namespace

int RunOnTerminal(int input_fd, int output_fd, const std::function<void(Console&)>& program) {
  // The system's calls, held beside the platform on the stack rather than
  // in a static: every typed character reaches them, and finds them in a
  // page it touches anyway.
  SystemCalls calls;
  return RunOnTerminal(calls, input_fd, output_fd, program);
}

int RunOnTerminal(SystemCalls& calls, int input_fd, int output_fd,
                  const std::function<void(Console&)>& program) {
  OpenClosedStandardDescriptors(calls);
  PosixPlatform platform(calls, input_fd, output_fd);
  try {
    Console console(platform);
    program(console);
    platform.HandBack();
    return 0;
  } catch (const ProgramExit& exit) {
    platform.HandBack();
    return exit.status;
  } catch (const SignalEnd& end) {
    platform.HandBack();
    EndBySignal(calls, end.signal);
  } catch (const std::exception& error) {
    platform.HandBack();
    ReportFailure(calls, error.what());
  } catch (...) {
    platform.HandBack();
    ReportFailure(calls, "unexpected failure");
  }
  return 1;
}

}  // namespace grolk
