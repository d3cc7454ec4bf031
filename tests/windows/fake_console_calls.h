// A console of the test's own behind the Windows calls: its modes, its
// input events, what is written to it, a fake clock and a fake timer.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "console/windows/windows_calls.h"

namespace grolk::testing {

// The console's handles: fake values that no real call ever sees.
inline const HANDLE FakeInput = reinterpret_cast<HANDLE>(0x1001);
inline const HANDLE FakeOutput = reinterpret_cast<HANDLE>(0x1002);

// Console calls answered by the test's console; events, pipes and the
// reading of a pipe are the system's own. The clock moves only when a wait
// reaches the timer; a wait without the timer and without anything of the
// test's console ready waits for the system's objects (at most a few
// seconds, so that a fault fails the test rather than hanging it).
class FakeConsoleCalls : public WindowsCalls {
 public:
  // The console's modes, as the program finds them and leaves them.
  DWORD input_mode = ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_PROCESSED_INPUT;
  DWORD output_mode = ENABLE_PROCESSED_OUTPUT | ENABLE_WRAP_AT_EOL_OUTPUT;
  UINT code_page = 437;
  // Whether the console takes VT output.
  bool takes_vt = true;
  // What was written to the output.
  std::string written;
  // The most bytes one write takes (a short write beyond it).
  DWORD write_limit = 1 << 20;
  // When set, every write fails with this error.
  std::optional<DWORD> write_error;
  // The console's input events not yet read.
  std::deque<INPUT_RECORD> events;
  // The clock, and the timer's lateness (negative: it fires early, but
  // never at once).
  TimePoint now{std::chrono::seconds(100)};
  Duration timer_lateness{};
  // Whether a high-resolution timer can be made.
  bool has_high_resolution_timer = true;
  // The flags of every timer made, and the count of waits with the timer.
  std::vector<DWORD> timers_made;
  int timer_waits = 0;
  // When set, every mode set is also told on stderr ("input mode 7"), for
  // a test whose program dies.
  bool tell_modes = false;
  // The console control handler the program installed, not the system's.
  PHANDLER_ROUTINE control_handler = nullptr;

  BOOL GetMode(HANDLE console, DWORD& mode) override;
  BOOL SetMode(HANDLE console, DWORD mode) override;
  UINT GetOutputCodePage() override { return code_page; }
  BOOL SetOutputCodePage(UINT page) override;
  BOOL GetScreenBufferInfo(HANDLE output, CONSOLE_SCREEN_BUFFER_INFO& info) override;
  BOOL WriteBytes(HANDLE file, const void* bytes, DWORD size, DWORD& count) override;
  BOOL CountInputEvents(HANDLE input, DWORD& count) override;
  BOOL ReadInputEvents(HANDLE input, INPUT_RECORD* records, DWORD capacity, DWORD& read) override;
  HANDLE MakeTimer(DWORD flags) override;
  BOOL StartTimer(HANDLE timer, LONGLONG due) override;
  BOOL CloseObject(HANDLE object) override;
  DWORD WaitForAny(std::span<const HANDLE> objects, DWORD timeout) override;
  BOOL SetControlHandler(PHANDLER_ROUTINE handler, BOOL add) override;
  TimePoint Now() override { return now; }

 private:
  DWORD WaitForSystemObjects(std::span<const HANDLE> objects, DWORD timeout);

  std::optional<TimePoint> timer_due_;
};

// A key pressed (or released) as the console reports it.
INPUT_RECORD KeyRecord(WORD virtual_key, wchar_t character, DWORD state = 0, bool down = true);
// The console window's new size.
INPUT_RECORD ResizeRecord(SHORT columns, SHORT rows);

}  // namespace grolk::testing
