#include "console/posix/posix_platform.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <exception>
#include <string>
#include <system_error>
#include <utility>

#include "console/posix/descriptor_io.h"
#include "console/posix/local_clock.h"
#include "console/posix/precise_sleep.h"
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
  PosixPlatform(int input_fd, int output_fd);
  ~PosixPlatform() override { Restore(); }
  PosixPlatform(const PosixPlatform&) = delete;
  PosixPlatform& operator=(const PosixPlatform&) = delete;

  void Present(const Frame& frame) override;
  void Bell() override;
  InputRead ReadAvailable() override;
  void WaitForInput(std::optional<TimePoint> deadline) override;
  TimePoint Now() override { return MonotonicNow(); }
  void SleepUntil(TimePoint deadline) override;
  TimeOfDay LocalTimeOfDay() override;

  // Hands the terminal back as it was found: the cursor shown below the
  // text, the whole screen scrolling, the keyboard's settings restored.
  // Writes nothing to a terminal that has gone away; safe to call twice.
  void Restore();

 private:
  void TakeTerminal();
  void ActOnSignals();
  void ThrowIfTerminating() const;
  void Suspend();
  void Redraw();
  void Draw(const ScreenModel& screen);
  void Send(std::string_view bytes);
  [[noreturn]] void EndForLostTerminal();
  bool IsHangUp(short events) const;

  int input_fd_;
  int output_fd_;
  TerminalMode input_mode_;
  OutputKind output_kind_;
  TerminalRenderer renderer_;
  SignalRelay signals_;
  PreciseSleeper sleeper_;
  // The model last shown, redrawn in full after a resize or a resume; the
  // console that owns it outlives the platform's use of it.
  const ScreenModel* shown_screen_ = nullptr;
  // True while the terminal shows the program's screen and needs restoring.
  bool drawn_ = false;
  bool output_gone_ = false;
  bool input_ended_ = false;
};

PosixPlatform::PosixPlatform(int input_fd, int output_fd)
    : input_fd_(input_fd),
      output_fd_(output_fd),
      input_mode_(input_fd),
      output_kind_(isatty(output_fd) == 1 ? OutputKind::Screen : OutputKind::PlainText),
      renderer_(output_kind_ == OutputKind::Screen ? QuerySize(output_fd) : TerminalSize{}) {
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
  pollfd entry{input_fd_, POLLIN, 0};
  if (poll(&entry, 1, 0) <= 0 || entry.revents == 0) return {};
  if (IsHangUp(entry.revents)) EndForLostTerminal();
  ReadResult result = ReadOnce(input_fd_);
  switch (result.status) {
    case ReadResult::Status::Data:
      return {std::move(result.bytes), false};
    case ReadResult::Status::NothingWaiting:
      return {};
    case ReadResult::Status::EndOfFile:
    case ReadResult::Status::Failed:
      // A terminal that poll() found readable reads nothing only once it
      // has hung up; a pipe or a file has reached its end.
      if (input_mode_.is_terminal()) EndForLostTerminal();
      input_ended_ = true;
      return {{}, true};
  }
  return {};
}

void PosixPlatform::WaitForInput(std::optional<TimePoint> deadline) {
  ActOnSignals();
  // Once the input has ended only a signal or the deadline can wake us
  // (poll() skips a negative descriptor).
  std::array<pollfd, 2> entries{{{input_ended_ ? -1 : input_fd_, POLLIN, 0},
                                 {signals_.wake_fd(), POLLIN, 0}}};
  const int ready = poll(entries.data(), entries.size(), PollTimeout(deadline, Now()));
  ActOnSignals();
  if (ready > 0 && IsHangUp(entries[0].revents)) EndForLostTerminal();
}

void PosixPlatform::SleepUntil(TimePoint deadline) {
  // A signal interrupts the sleep to be acted on; the deadline stays the
  // same, so a resize or a stop does not change the pacing.
  ActOnSignals();
  while (sleeper_.SleepUntil(deadline) == SleepOutcome::Interrupted) ActOnSignals();
}

TimeOfDay PosixPlatform::LocalTimeOfDay() {
  return ReadLocalTimeOfDay();
}

void PosixPlatform::Restore() {
  signals_.DisarmFatalRestore();
  if (drawn_ && !output_gone_) {
    drawn_ = false;
    try {
      if (WriteAll(output_fd_, renderer_.Restore(), [] {}) == WriteOutcome::Gone) {
        output_gone_ = true;
      }
    } catch (const std::system_error&) {
      output_gone_ = true;
    }
  }
  input_mode_.Restore();
}

// Raw mode on, and the fatal-signal handler told how to undo it.
void PosixPlatform::TakeTerminal() {
  input_mode_.EnterRaw();
  signals_.ArmFatalRestore(input_mode_.is_terminal() ? input_fd_ : -1, input_mode_.saved(),
                           output_fd_);
}

// Acts on the signals received since the last look; a terminating one ends
// the program by throwing.
void PosixPlatform::ActOnSignals() {
  if (!signals_.AnyPending()) return;
  const PendingSignals pending = signals_.Take();
  if (pending.terminate != 0) throw SignalEnd{pending.terminate};
  if (pending.suspend) Suspend();
  if (pending.suspend || pending.resumed) {
    TakeTerminal();
    Redraw();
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

// Draws the whole screen again at the terminal's current size.
void PosixPlatform::Redraw() {
  if (output_kind_ != OutputKind::Screen) return;
  renderer_.Invalidate(QuerySize(output_fd_));
  if (shown_screen_ != nullptr) Draw(*shown_screen_);
}

void PosixPlatform::Draw(const ScreenModel& screen) {
  Send(renderer_.Render(screen));
  drawn_ = true;
  signals_.SetFatalRestoreBytes(renderer_.Restore());
}

void PosixPlatform::Send(std::string_view bytes) {
  // Only an ending signal cuts a write short; the others wait until the
  // frame is out, so that no redraw lands inside it.
  if (WriteAll(output_fd_, bytes, [this] { ThrowIfTerminating(); }) == WriteOutcome::Gone) {
    output_gone_ = true;
    EndForLostTerminal();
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

// Only a terminal hangs up; a pipe's POLLHUP means its end, which read()
// reports.
bool PosixPlatform::IsHangUp(short events) const {
  return input_mode_.is_terminal() && (events & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

void ReportFailure(const char* what) {
  const std::string message = std::string("grolk: ") + what + "\n";
  [[maybe_unused]] const auto written = write(STDERR_FILENO, message.data(), message.size());
}

}  // namespace

int RunOnTerminal(int input_fd, int output_fd, const std::function<void(Console&)>& program) {
  PosixPlatform platform(input_fd, output_fd);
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
    EndBySignal(end.signal);
  } catch (const std::exception& error) {
    platform.Restore();
    ReportFailure(error.what());
  } catch (...) {
    platform.Restore();
    ReportFailure("unexpected failure");
  }
  return 1;
}

}  // namespace grolk
