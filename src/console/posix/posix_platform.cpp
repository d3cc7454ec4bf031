// The POSIX platform: the real terminal, its signals and every way out.
#include "console/posix/posix_platform.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <csignal>
#include <exception>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include "console/posix/descriptor_io.h"
#include "console/posix/local_clock.h"
#include "console/posix/deadline_wait.h"
#include "console/posix/signal_relay.h"
#include "console/posix/terminal_mode.h"
#include "console/terminal_renderer.h"

namespace grolk {

namespace {

// What the program writes to its output: a screen drawn with escape
// sequences, or the plain text of each operation.
enum class OutputKind { Screen, PlainText };

TerminalSize QuerySize(int fd) {
  winsize size{};
  if (ioctl(fd, TIOCGWINSZ, &size) != 0) return {};
  TerminalSize result;
  if (size.ws_row > 0) result.rows = size.ws_row;
  if (size.ws_col > 0) result.columns = size.ws_col;
  return result;
}

// The platform of the real program: the POSIX terminal, the clocks, the
// signals and the ways out.
class PosixPlatform final : public Platform {
 public:
  PosixPlatform(SystemCalls& calls, int input_fd, int output_fd);
  ~PosixPlatform() override { Restore(); }
  PosixPlatform(const PosixPlatform&) = delete;
  PosixPlatform& operator=(const PosixPlatform&) = delete;

  void Present(const Frame& frame) override;
  void Bell() override;
  InputRead ReadAvailable() override;
  void WaitForInput(std::optional<TimePoint> deadline) override;
  TimePoint Now() override { return calls_.Now(); }
  void SleepUntil(TimePoint deadline) override;
  TimeOfDay LocalTimeOfDay() override;

  // Hands the terminal back as it was found: the cursor shown at the start
  // of the row below the text, the whole screen scrolling, the keyboard's
  // settings and the output's flags restored. Writes nothing to a terminal
  // that has gone away, and gives up writing to one that has stopped
  // reading; safe to call twice.
  void Restore();

 private:
  void TakeTerminal();
  void ActOnSignals();
  void ActOn(const PendingSignals& pending);
  void ThrowIfTerminating() const;
  void Suspend();
  void Resume();
  void Redraw();
  void Draw(const ScreenModel& screen);
  void Send(std::string_view bytes);
  [[noreturn]] void EndForLostTerminal();
  bool IsHangUp(const WaitEntry& entry) const;

  SystemCalls& calls_;
  int input_fd_;
  int output_fd_;
  TerminalMode input_mode_;
  NonBlockingOutput output_flags_;
  OutputKind output_kind_;
  TerminalRenderer renderer_;
  SignalRelay signals_;
  DeadlineWait deadline_wait_;
  // The model last shown, redrawn in full after a resize or a resume; the
  // console that owns it outlives the platform's use of it.
  const ScreenModel* shown_screen_ = nullptr;
  // The revision of the renderer's hand-back bytes that the fatal-signal
  // handler holds, so that they are copied there only when they change.
  std::optional<std::uint64_t> fatal_restore_revision_;
  // True while the terminal shows the program's screen and needs restoring.
  bool drawn_ = false;
  bool output_gone_ = false;
  bool input_ended_ = false;
};

PosixPlatform::PosixPlatform(SystemCalls& calls, int input_fd, int output_fd)
    : calls_(calls),
      input_fd_(input_fd),
      output_fd_(output_fd),
      input_mode_(calls, input_fd, output_fd),
      output_flags_(calls, output_fd),
      output_kind_(isatty(output_fd) == 1 ? OutputKind::Screen : OutputKind::PlainText),
      renderer_(output_kind_ == OutputKind::Screen ? QuerySize(output_fd) : TerminalSize{}),
      signals_(calls),
      deadline_wait_(calls) {
  // A closed output is reported by write() as EPIPE and ends the program
  // quietly.
  std::signal(SIGPIPE, SIG_IGN);
  TakeTerminal();
}

void PosixPlatform::Present(const Frame& frame) {
  if (output_kind_ == OutputKind::PlainText) {
    Send(frame.plain_text);
  } else {
    shown_screen_ = &frame.screen;
    Draw(frame.screen);
  }
  ActOnSignals();
}

void PosixPlatform::Bell() {
  if (output_kind_ == OutputKind::Screen) Send("\a");
}

InputRead PosixPlatform::ReadAvailable() {
  ActOnSignals();
  if (input_ended_) return {{}, true};
  std::array<WaitEntry, 1> entry{{{input_fd_, WaitEntry::Interest::Reading}}};
  if (calls_.Wait(entry, Duration{0}) <= 0 || !entry[0].ready) return {};
  if (IsHangUp(entry[0])) EndForLostTerminal();
  ReadResult result = ReadOnce(calls_, input_fd_);
  switch (result.status) {
    case ReadResult::Status::Data:
      return {std::move(result.bytes), false};
    case ReadResult::Status::NothingWaiting:
      return {};
    case ReadResult::Status::EndOfFile:
    case ReadResult::Status::Failed:
      // A terminal that the wait found readable reads nothing only once it
      // has hung up; a pipe or a file has reached its end.
      if (input_mode_.is_terminal()) EndForLostTerminal();
      input_ended_ = true;
      return {{}, true};
  }
  return {};
}

void PosixPlatform::WaitForInput(std::optional<TimePoint> deadline) {
  ActOnSignals();
  // Once the input has ended only a signal or the deadline can wake us (a
  // negative descriptor is skipped).
  std::array<WaitEntry, 2> entries{{{input_ended_ ? -1 : input_fd_, WaitEntry::Interest::Reading},
                                    {signals_.wake_fd(), WaitEntry::Interest::Reading}}};
  const int ready = calls_.Wait(entries, WaitTimeout(deadline, Now()));
  // A readable wake-up pipe is always emptied, or every later wait would
  // return at once.
  if (ready > 0 && entries[1].ready) {
    ActOn(signals_.Take());
  } else {
    ActOnSignals();
  }
  if (ready > 0 && IsHangUp(entries[0])) EndForLostTerminal();
}

void PosixPlatform::SleepUntil(TimePoint deadline) {
  // A signal interrupts the sleep to be acted on; the deadline stays the
  // same, so a resize or a stop does not change the pacing.
  ActOnSignals();
  for (;;) {
    switch (deadline_wait_.WaitUntil({}, deadline)) {
      case WaitOutcome::Reached:
        return;
      case WaitOutcome::Ready:
      case WaitOutcome::Interrupted:
        ActOnSignals();
        break;
      case WaitOutcome::Failed:
        throw std::system_error(errno, std::generic_category(), "wait");
    }
  }
}

TimeOfDay PosixPlatform::LocalTimeOfDay() {
  return ReadLocalTimeOfDay(calls_);
}

void PosixPlatform::Restore() {
  signals_.DisarmFatalRestore();
  // Even from the background: a way out must never stop instead.
  const TerminalStopsHeld stops_held(calls_);
  if (drawn_ && !output_gone_) {
    drawn_ = false;
    // Signals wait: the program is on its way out already.
    const WriteWaiting waiting{.wake_fd = -1, .on_signal = {}, .deadline = Now() + FinalWriteTime};
    if (WriteAll(calls_, output_fd_, renderer_.Restore(), waiting) == WriteOutcome::Gone) {
      output_gone_ = true;
    }
  }
  input_mode_.Restore();
  output_flags_.Restore();
}

// Raw mode on from the saved settings, the output non-blocking, and the
// fatal-signal handler told how to undo both.
void PosixPlatform::TakeTerminal() {
  input_mode_.EnterRaw();
  output_flags_.Take();
  signals_.ArmFatalRestore(input_mode_.is_terminal() ? input_fd_ : -1, input_mode_.saved(),
                           output_fd_);
}

// Acts on the signals received since the last look.
void PosixPlatform::ActOnSignals() {
  if (signals_.AnyPending()) ActOn(signals_.Take());
}

// A terminating signal ends the program by throwing; a stop hands the
// terminal back until the process is continued; every continue (also after
// a SIGSTOP, which cannot be caught) takes the terminal again.
void PosixPlatform::ActOn(const PendingSignals& pending) {
  if (pending.terminate != 0) throw SignalEnd{pending.terminate};
  if (pending.suspend) Suspend();
  if (pending.suspend || pending.resumed) {
    Resume();
  } else if (pending.resized) {
    Redraw();
  }
}

void PosixPlatform::ThrowIfTerminating() const {
  if (const int signal = signals_.TerminateSignal(); signal != 0) throw SignalEnd{signal};
}

// Hands the terminal back and stops; returns once the process is continued.
void PosixPlatform::Suspend() {
  Restore();
  signals_.StopProcess();
}

// Takes the terminal again, whatever a shell did to it meanwhile, and
// draws the whole screen once.
void PosixPlatform::Resume() {
  TakeTerminal();
  Redraw();
}

// Draws the whole screen again at the terminal's current size.
void PosixPlatform::Redraw() {
  if (output_kind_ != OutputKind::Screen) return;
  renderer_.Invalidate(QuerySize(output_fd_));
  if (shown_screen_ != nullptr) Draw(*shown_screen_);
}

void PosixPlatform::Draw(const ScreenModel& screen) {
  Send(renderer_.Render(screen));
  drawn_ = true;
  if (fatal_restore_revision_ != renderer_.restore_revision()) {
    fatal_restore_revision_ = renderer_.restore_revision();
    signals_.SetFatalRestoreBytes(renderer_.Restore());
  }
}

void PosixPlatform::Send(std::string_view bytes) {
  // Only an ending signal cuts a write short; the others wait until the
  // frame is out, so that no redraw lands inside it.
  const WriteWaiting waiting{.wake_fd = signals_.wake_fd(),
                             .on_signal =
                                 [this] {
                                   signals_.DrainWakePipe();
                                   ThrowIfTerminating();
                                 },
                             .deadline = std::nullopt};
  switch (WriteAll(calls_, output_fd_, bytes, waiting)) {
    case WriteOutcome::Written:
    case WriteOutcome::TimedOut:
      return;
    case WriteOutcome::Gone:
      output_gone_ = true;
      EndForLostTerminal();
    case WriteOutcome::Failed:
      throw std::system_error(errno, std::generic_category(), "write");
  }
}

// The terminal or the reader of the output has gone away: nothing more can
// be shown or typed, so the program ends quietly, or by the hang-up signal
// if that came too.
void PosixPlatform::EndForLostTerminal() {
  output_gone_ = output_gone_ || output_kind_ == OutputKind::Screen;
  ThrowIfTerminating();
  throw ProgramExit{0};
}

// Only a terminal hangs up; a pipe's hang-up means its end, which read()
// reports.
bool PosixPlatform::IsHangUp(const WaitEntry& entry) const {
  return input_mode_.is_terminal() && entry.hung_up;
}

// Reports on stderr, which may be a terminal that has stopped reading: the
// message is given up rather than waited for without end.
void ReportFailure(SystemCalls& calls, const char* what) {
  const std::string message = std::string("grolk: ") + what + "\n";
  NonBlockingOutput error_flags(calls, STDERR_FILENO);
  error_flags.Take();
  WriteAll(calls, STDERR_FILENO, message,
           {.wake_fd = -1, .on_signal = {}, .deadline = calls.Now() + FinalWriteTime});
  error_flags.Restore();
}

}  // namespace

int RunOnTerminal(int input_fd, int output_fd, const std::function<void(Console&)>& program) {
  return RunOnTerminal(HostSystemCalls(), input_fd, output_fd, program);
}

int RunOnTerminal(SystemCalls& calls, int input_fd, int output_fd,
                  const std::function<void(Console&)>& program) {
  OpenClosedStandardDescriptors();
  PosixPlatform platform(calls, input_fd, output_fd);
  try {
    Console console(platform);
    program(console);
    platform.Restore();
    return 0;
  } catch (const ProgramExit& exit) {
    platform.Restore();
    return exit.status;
  } catch (const SignalEnd& end) {
    platform.Restore();
    EndBySignal(calls, end.signal);
  } catch (const std::exception& error) {
    platform.Restore();
    ReportFailure(calls, error.what());
  } catch (...) {
    platform.Restore();
    ReportFailure(calls, "unexpected failure");
  }
  return 1;
}

}  // namespace grolk
