// The Windows platform: the console, its control events and every way out.
#include "console/windows/windows_platform.h"

#include <array>
#include <atomic>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include "console/program_exit.h"
#include "console/windows/console_control.h"
#include "console/windows/console_key_translator.h"
#include "console/windows/console_modes.h"
#include "console/windows/deadline_timer.h"
#include "console/windows/input_reader.h"

namespace grolk {

namespace {

// The end of the program by a control event (Ctrl+Break, a closed window,
// logoff, shutdown), thrown so that the console is handed back first.
struct ControlEnd {
  DWORD type = 0;
};

// Whether a write's error says that the output's reader is gone: a pipe's
// reader closed (Windows and Wine tell it differently), or no output at all.
bool IsLostOutput(DWORD error) {
  return error == ERROR_NO_DATA || error == ERROR_PIPE_NOT_CONNECTED ||
         error == ERROR_BROKEN_PIPE || error == ERROR_INVALID_HANDLE;
}

// The most console input events read at once.
constexpr DWORD EventBatch = 64;

// The platform of the real program on Windows: the console's input events
// or the bytes of a pipe or file, VT output or plain text, the control
// events and the ways out.
class WindowsPlatform final : public Platform {
 public:
  WindowsPlatform(WindowsCalls& calls, HANDLE input, HANDLE output);
  ~WindowsPlatform() override;
  WindowsPlatform(const WindowsPlatform&) = delete;
  WindowsPlatform& operator=(const WindowsPlatform&) = delete;

  OutputKind output_kind() const override { return modes_.output_kind(); }
  // The console's keyboard answers no query: its keys come as events.
  KeyboardKind keyboard_kind() const override { return KeyboardKind::PlainBytes; }
  TerminalSize Size() override;
  void Write(std::string_view bytes) override;
  // The console is handed back only on the way out: the whole bytes.
  void SetHandBack(HandBackBytes bytes) override { hand_back_ = bytes.whole; }
  void Bell() override;
  Wake Wait(std::optional<TimePoint> deadline) override;
  TimePoint Now() override { return calls_.Now(); }
  TimeOfDay LocalTimeOfDay() override { return ReadLocalTimeOfDay(calls_); }

  // Hands the console back as it was found: the screen's hand-back bytes
  // (the cursor shown at the start of the row below the text, the whole
  // screen scrolling), then the modes and the code page. Writes nothing to
  // an output that is lost; safe to call again.
  void HandBack();

 private:
  std::optional<Wake> ActOnControl();
  Wake ReadConsoleKeys();
  Wake TakeInputChunk();
  void Send(std::string_view bytes);
  [[noreturn]] void EndForLostOutput();
  static LONG WINAPI CrashFilter(EXCEPTION_POINTERS* exception);
  [[noreturn]] static void Terminate();

  WindowsCalls& calls_;
  HANDLE input_;
  HANDLE output_;
  ConsoleModes modes_;
  ConsoleControl control_;
  DeadlineTimer timer_;
  // Input that is not a console's, read on a thread.
  std::optional<InputReader> reader_;
  ConsoleKeyTranslator translator_;
  std::string hand_back_;
  LPTOP_LEVEL_EXCEPTION_FILTER previous_filter_ = nullptr;
  std::terminate_handler previous_terminate_ = nullptr;
  // True while the console shows the program's screen and needs handing back.
  bool drawn_ = false;
  bool output_lost_ = false;
  bool input_ended_ = false;
  // A size change read together with keys, told by the next wait.
  bool resize_pending_ = false;
};

// The platform that a crash or std::terminate hands back.
std::atomic<WindowsPlatform*> running_platform{nullptr};

WindowsPlatform::WindowsPlatform(WindowsCalls& calls, HANDLE input, HANDLE output)
    : calls_(calls),
      input_(input),
      output_(output),
      modes_(calls, input, output),
      control_(calls),
      timer_(calls) {
  if (!modes_.input_is_console()) reader_.emplace(calls_, input_);
  running_platform = this;
  previous_filter_ = calls_.SetCrashFilter(&WindowsPlatform::CrashFilter);
  previous_terminate_ = std::set_terminate(&WindowsPlatform::Terminate);
  modes_.Take();
}

WindowsPlatform::~WindowsPlatform() {
  HandBack();
  std::set_terminate(previous_terminate_);
  calls_.SetCrashFilter(previous_filter_);
  running_platform = nullptr;
}

TerminalSize WindowsPlatform::Size() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (calls_.GetScreenBufferInfo(output_, info) == 0) return {};
  TerminalSize size;
  const int rows = info.srWindow.Bottom - info.srWindow.Top + 1;
  const int columns = info.srWindow.Right - info.srWindow.Left + 1;
  if (rows > 0) size.rows = rows;
  if (columns > 0) size.columns = columns;
  return size;
}

void WindowsPlatform::Write(std::string_view bytes) {
  Send(bytes);
  if (output_kind() == OutputKind::Screen) drawn_ = true;
}

void WindowsPlatform::Bell() {
  if (output_kind() == OutputKind::Screen) Send("\a");
}

Wake WindowsPlatform::Wait(std::optional<TimePoint> deadline) {
  if (auto wake = ActOnControl()) return std::move(*wake);
  if (std::exchange(resize_pending_, false)) return {Wake::Cause::Resized, {}, Now()};
  for (;;) {
    // Once the input has ended only a control event or the deadline can
    // wake the wait.
    const HANDLE input = reader_ ? reader_->event() : input_;
    const std::array<HANDLE, 2> handles{control_.event(), input};
    const std::size_t count = input_ended_ ? 1 : 2;
    const std::optional<std::size_t> ready =
        timer_.WaitUntil(std::span(handles.data(), count), deadline);
    if (!ready) return {Wake::Cause::Deadline, {}, Now()};
    if (*ready == 0) {
      if (auto wake = ActOnControl()) return std::move(*wake);
      continue;
    }
    Wake wake = reader_ ? TakeInputChunk() : ReadConsoleKeys();
    if (wake.cause != Wake::Cause::Deadline) return wake;
  }
}

// An ending control event ends the program by throwing; a Ctrl+C that came
// as a control event is the key it stands for, after the keys typed before
// it, which wait in the console's input still.
std::optional<Wake> WindowsPlatform::ActOnControl() {
  if (const std::optional<DWORD> ending = control_.ending()) throw ControlEnd{*ending};
  if (!control_.TakeBreak()) return std::nullopt;
  Wake keys = reader_ ? Wake{} : ReadConsoleKeys();
  if (keys.cause == Wake::Cause::Resized) resize_pending_ = true;
  keys.cause = Wake::Cause::Keys;
  keys.bytes += '\x03';
  keys.arrived_at = Now();
  return keys;
}

// Reads the console input events that a wait found waiting: the bytes of
// their keys, stamped with the moment they were read; a size change; or
// Deadline (nothing) when none of them was a key or a size change.
Wake WindowsPlatform::ReadConsoleKeys() {
  DWORD count = 0;
  if (calls_.CountInputEvents(input_, count) == 0) {
    throw std::system_error(static_cast<int>(::GetLastError()), std::system_category(),
                            "console input");
  }
  if (count == 0) return {};
  std::array<INPUT_RECORD, EventBatch> events{};
  DWORD read = 0;
  if (calls_.ReadInputEvents(input_, events.data(), std::min(count, EventBatch), read) == 0) {
    throw std::system_error(static_cast<int>(::GetLastError()), std::system_category(),
                            "console input");
  }
  const TimePoint arrived_at = Now();
  std::string bytes;
  bool resized = false;
  for (const INPUT_RECORD& event : std::span(events.data(), read)) {
    if (event.EventType == KEY_EVENT) bytes += translator_.Translate(event.Event.KeyEvent);
    if (event.EventType == WINDOW_BUFFER_SIZE_EVENT) resized = true;
  }
  if (!bytes.empty()) {
    resize_pending_ = resize_pending_ || resized;
    return {Wake::Cause::Keys, std::move(bytes), arrived_at};
  }
  if (resized) return {Wake::Cause::Resized, {}, arrived_at};
  return {};
}

// The chunk the input reader has read: keys, or the input's end.
Wake WindowsPlatform::TakeInputChunk() {
  std::optional<InputChunk> chunk = reader_->Take();
  if (!chunk) return {};
  if (chunk->ended) {
    input_ended_ = true;
    return {Wake::Cause::InputEnded, {}, chunk->arrived_at};
  }
  return {Wake::Cause::Keys, std::move(chunk->bytes), chunk->arrived_at};
}

void WindowsPlatform::HandBack() {
  if (drawn_ && !output_lost_ && !hand_back_.empty()) {
    std::string_view rest = hand_back_;
    DWORD written = 0;
    while (!rest.empty() &&
           calls_.WriteBytes(output_, rest.data(), static_cast<DWORD>(rest.size()), written) != 0 &&
           written > 0) {
      rest.remove_prefix(std::min<std::size_t>(written, rest.size()));
    }
  }
  drawn_ = false;
  modes_.HandBack();
  control_.HandedBack();
}

// Writes all of `bytes`, a short write continued where it stopped.
void WindowsPlatform::Send(std::string_view bytes) {
  while (!bytes.empty()) {
    // Any one write is far below DWORD's range; a longer one goes in parts.
    constexpr std::size_t LongestWrite = std::size_t{1} << 30;
    const auto size = static_cast<DWORD>(std::min(bytes.size(), LongestWrite));
    DWORD written = 0;
    if (calls_.WriteBytes(output_, bytes.data(), size, written) == 0) {
      const DWORD error = ::GetLastError();
      if (IsLostOutput(error)) EndForLostOutput();
      throw std::system_error(static_cast<int>(error), std::system_category(), "write");
    }
    // An output that takes nothing will never take the rest.
    if (written == 0) EndForLostOutput();
    bytes.remove_prefix(std::min<std::size_t>(written, bytes.size()));
  }
}

// The reader of the output is gone: nothing more can be shown, so the
// program ends quietly.
void WindowsPlatform::EndForLostOutput() {
  output_lost_ = true;
  throw ProgramExit{0};
}

// A crash: the console is handed back, then the crash goes on as it would.
LONG WINAPI WindowsPlatform::CrashFilter(EXCEPTION_POINTERS* exception) {
  WindowsPlatform* const platform = running_platform.exchange(nullptr);
  if (platform == nullptr) return EXCEPTION_CONTINUE_SEARCH;
  platform->HandBack();
  if (platform->previous_filter_ != nullptr) return platform->previous_filter_(exception);
  return EXCEPTION_CONTINUE_SEARCH;
}

void WindowsPlatform::Terminate() {
  if (WindowsPlatform* const platform = running_platform.exchange(nullptr)) platform->HandBack();
  std::abort();
}

// Reports on standard error.
void ReportFailure(WindowsCalls& calls, const char* what) {
  const std::string message = std::string("grolk: ") + what + "\n";
  DWORD written = 0;
  calls.WriteBytes(calls.GetStandardHandle(STD_ERROR_HANDLE), message.data(),
                   static_cast<DWORD>(message.size()), written);
}

}  // namespace

int RunOnConsole(WindowsCalls& calls, HANDLE input, HANDLE output,
                 const std::function<void(Console&)>& program) {
  WindowsPlatform platform(calls, input, output);
  try {
    Console console(platform);
    program(console);
    platform.HandBack();
    return 0;
  } catch (const ProgramExit& exit) {
    platform.HandBack();
    return exit.status;
  } catch (const ControlEnd&) {
    platform.HandBack();
    // The status Windows itself gives a process that a control event ended.
    return static_cast<int>(STATUS_CONTROL_C_EXIT);
  } catch (const std::exception& error) {
    platform.HandBack();
    ReportFailure(calls, error.what());
  } catch (...) {
    platform.HandBack();
    ReportFailure(calls, "unexpected failure");
  }
  return 1;
}

TimeOfDay ReadLocalTimeOfDay(WindowsCalls& calls) {
  SYSTEMTIME time{};
  calls.ReadLocalTime(time);
  return {time.wHour, time.wMinute, time.wSecond, time.wMilliseconds / 10};
}

}  // namespace grolk
