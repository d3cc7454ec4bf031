// A console of the test's own behind the Windows calls.
#include "fake_console_calls.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace grolk::testing {
namespace {

// This value is only compared, never handed to the system, which is why CloseObject has to catch
// it.
const HANDLE FakeTimer = reinterpret_cast<HANDLE>(0x1003);

}  // namespace

BOOL FakeConsoleCalls::GetMode(HANDLE console, DWORD& mode) {
  // Any other handle, such as a pipe, leaves `mode` untouched and gives FALSE, as for something
  // that is not a console.
  if (console == FakeInput) mode = input_mode;
  if (console == FakeOutput) mode = output_mode;
  return console == FakeInput || console == FakeOutput;
}

BOOL FakeConsoleCalls::SetMode(HANDLE console, DWORD mode) {
  if (tell_modes) {
    // The mode is told before it is checked, so an output mode that is then refused is told as
    // well. The modes a fresh fake starts with read as "output mode 3" and "input mode 7".
    std::fprintf(stderr, "%s mode %lu\n", console == FakeInput ? "input" : "output", mode);
  }
  if (console == FakeInput) {
    input_mode = mode;
    return TRUE;
  }
  if (console != FakeOutput || (!takes_vt && (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0)) {
    ::SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  output_mode = mode;
  return TRUE;
}

BOOL FakeConsoleCalls::SetOutputCodePage(UINT page) {
  code_page = page;
  return TRUE;
}

BOOL FakeConsoleCalls::GetScreenBufferInfo(HANDLE output, CONSOLE_SCREEN_BUFFER_INFO& info) {
  info = {};
  // The window's edges are inclusive, so this is 80 columns by 25 rows.
  info.srWindow = {0, 0, 79, 24};
  return output == FakeOutput;
}

BOOL FakeConsoleCalls::WriteBytes(HANDLE, const void* bytes, DWORD size, DWORD& count) {
  if (write_error) {
    ::SetLastError(*write_error);
    return FALSE;
  }
  // A short write still succeeds, and the caller must send the rest: with a limit of 3, eight
  // bytes take three writes of 3, 3 and 2.
  count = std::min(size, write_limit);
  written.append(static_cast<const char*>(bytes), count);
  return TRUE;
}

BOOL FakeConsoleCalls::CountInputEvents(HANDLE, DWORD& count) {
  count = static_cast<DWORD>(events.size());
  return TRUE;
}

BOOL FakeConsoleCalls::ReadInputEvents(HANDLE, INPUT_RECORD* records, DWORD capacity,
                                       DWORD& read) {
  // Reading never waits. With five events and room for two, the oldest two are taken and three
  // stay; with none, it succeeds with a count of 0.
  read = std::min(capacity, static_cast<DWORD>(events.size()));
  std::copy_n(events.begin(), read, records);
  events.erase(events.begin(), events.begin() + read);
  return TRUE;
}

HANDLE FakeConsoleCalls::MakeTimer(DWORD flags) {
  if (flags != 0 && !has_high_resolution_timer) return nullptr;
  timers_made.push_back(flags);
  return FakeTimer;
}

// An early timer fires on time where it would fire at once.
BOOL FakeConsoleCalls::StartTimer(HANDLE, LONGLONG due) {
  // `due` counts steps of 100 ns from the current fake time, so 100000 stands for 10 ms.
  const Duration wait(due * 100);
  timer_due_ = now + (wait + timer_lateness > Duration(0) ? wait + timer_lateness : wait);
  return TRUE;
}

BOOL FakeConsoleCalls::CloseObject(HANDLE object) {
  return object == FakeTimer ? TRUE : WindowsCalls::CloseObject(object);
}

// The first ready object: the input when it has events, an event of the
// system's when signalled, else the timer, which moves the clock to it.
DWORD FakeConsoleCalls::WaitForAny(std::span<const HANDLE> objects, DWORD timeout) {
  // The lowest ready index wins, and the timer is passed over here so that anything else ready
  // comes before it. Probing an auto-reset event uses up its signal, so a successful probe must be
  // returned at once.
  for (std::size_t index = 0; index < objects.size(); ++index) {
    const HANDLE object = objects[index];
    const bool ready = object == FakeInput   ? !events.empty()
                       : object == FakeTimer ? false
                                             : ::WaitForSingleObject(object, 0) == WAIT_OBJECT_0;
    if (ready) return WAIT_OBJECT_0 + static_cast<DWORD>(index);
  }
  const auto timer = std::find(objects.begin(), objects.end(), FakeTimer);
  if (timer == objects.end() || !timer_due_) return WaitForSystemObjects(objects, timeout);
  ++timer_waits;
  // The clock jumps straight to the due time, but never back when that has already passed. The
  // timer then counts as fired and must be started again before another wait can end by it.
  now = std::max(now, *timer_due_);
  timer_due_.reset();
  return WAIT_OBJECT_0 + static_cast<DWORD>(timer - objects.begin());
}

BOOL FakeConsoleCalls::SetControlHandler(PHANDLER_ROUTINE handler, BOOL add) {
  control_handler = add != 0 ? handler : nullptr;
  return TRUE;
}

DWORD FakeConsoleCalls::WaitForSystemObjects(std::span<const HANDLE> objects, DWORD timeout) {
  constexpr DWORD LongestWait = 5000;
  std::vector<HANDLE> system_objects;
  // Leaving out the fake input shifts the positions, so the original ones are kept: for
  // {FakeInput, A, B} the system sees {A, B}, and its result 1 is returned as 2. The input can be
  // left out because WaitForAny has already found it without events.
  std::vector<std::size_t> indices;
  for (std::size_t index = 0; index < objects.size(); ++index) {
    if (objects[index] == FakeInput) continue;
    system_objects.push_back(objects[index]);
    indices.push_back(index);
  }
  if (system_objects.empty()) {
    // With only the fake input to wait for, a zero timeout is a plain poll. A longer wait could
    // never end, so it fails at once.
    if (timeout == 0) return WAIT_TIMEOUT;
    ::SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  const DWORD result =
      ::WaitForMultipleObjects(static_cast<DWORD>(system_objects.size()), system_objects.data(),
                               FALSE, std::min(timeout, LongestWait));
  if (result >= WAIT_OBJECT_0 && result < WAIT_OBJECT_0 + system_objects.size()) {
    return WAIT_OBJECT_0 + static_cast<DWORD>(indices[result - WAIT_OBJECT_0]);
  }
  // Only a poll may time out normally. Any longer wait that runs out is reported as failed, and
  // the cap above makes even an infinite one end after five seconds.
  if (result == WAIT_TIMEOUT && timeout != 0) {
    ::SetLastError(ERROR_TIMEOUT);
    return WAIT_FAILED;
  }
  return result;
}

INPUT_RECORD KeyRecord(WORD virtual_key, wchar_t character, DWORD state, bool down) {
  // The zeroed record leaves the scan code at 0, and the repeat count is set to 1 so that the key
  // counts as typed once.
  INPUT_RECORD record{};
  record.EventType = KEY_EVENT;
  record.Event.KeyEvent.bKeyDown = down ? TRUE : FALSE;
  record.Event.KeyEvent.wRepeatCount = 1;
  record.Event.KeyEvent.wVirtualKeyCode = virtual_key;
  record.Event.KeyEvent.uChar.UnicodeChar = character;
  record.Event.KeyEvent.dwControlKeyState = state;
  return record;
}

INPUT_RECORD ResizeRecord(SHORT columns, SHORT rows) {
  INPUT_RECORD record{};
  record.EventType = WINDOW_BUFFER_SIZE_EVENT;
  // The size is a COORD, whose X comes first, hence columns before rows.
  record.Event.WindowBufferSizeEvent.dwSize = {columns, rows};
  return record;
}

}  // namespace grolk::testing
