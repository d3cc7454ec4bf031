// The Windows calls of the Windows console layer, as the system makes them.
#include "console/windows/windows_calls.h"

#include <cstdint>

namespace grolk {

// Thin forwarding to Win32: reference parameters become the pointers Windows fills in, and failure
// is left for the caller to detect. Only StartTimer and Now compute anything, one flipping a sign
// and the other turning counter ticks into nanoseconds. The objects hold no state; the tick
// frequency and the shared instance are function-local statics, made on first use.
HANDLE WindowsCalls::GetStandardHandle(DWORD which) { return ::GetStdHandle(which); }

BOOL WindowsCalls::GetMode(HANDLE console, DWORD& mode) { return ::GetConsoleMode(console, &mode); }

BOOL WindowsCalls::SetMode(HANDLE console, DWORD mode) { return ::SetConsoleMode(console, mode); }

UINT WindowsCalls::GetOutputCodePage() { return ::GetConsoleOutputCP(); }

BOOL WindowsCalls::SetOutputCodePage(UINT code_page) { return ::SetConsoleOutputCP(code_page); }

BOOL WindowsCalls::GetScreenBufferInfo(HANDLE output, CONSOLE_SCREEN_BUFFER_INFO& info) {
  return ::GetConsoleScreenBufferInfo(output, &info);
}

BOOL WindowsCalls::WriteBytes(HANDLE file, const void* bytes, DWORD size, DWORD& written) {
  return ::WriteFile(file, bytes, size, &written, nullptr);
}

BOOL WindowsCalls::ReadBytes(HANDLE file, void* buffer, DWORD size, DWORD& read) {
  return ::ReadFile(file, buffer, size, &read, nullptr);
}

BOOL WindowsCalls::CountInputEvents(HANDLE input, DWORD& count) {
  return ::GetNumberOfConsoleInputEvents(input, &count);
}

BOOL WindowsCalls::ReadInputEvents(HANDLE input, INPUT_RECORD* events, DWORD capacity,
                                   DWORD& read) {
  return ::ReadConsoleInputW(input, events, capacity, &read);
}

HANDLE WindowsCalls::MakeTimer(DWORD flags) {
  // Without the manual-reset flag, a wait that the timer satisfies also resets it.
  return ::CreateWaitableTimerExW(nullptr, nullptr, flags, TIMER_ALL_ACCESS);
}

BOOL WindowsCalls::StartTimer(HANDLE timer, LONGLONG due) {
  LARGE_INTEGER due_time;
  // 15 ms comes in as 150000 steps and goes out as -150000; a positive value would mean an
  // absolute date.
  due_time.QuadPart = -due;  // negative: relative to now
  // Period 0 fires once. Setting a running timer replaces its due time, so DeadlineTimer can
  // restart it without cancelling.
  return ::SetWaitableTimer(timer, &due_time, 0, nullptr, nullptr, FALSE);
}

HANDLE WindowsCalls::MakeEvent(BOOL manual_reset) {
  return ::CreateEventW(nullptr, manual_reset, FALSE, nullptr);
}

BOOL WindowsCalls::SignalEvent(HANDLE event) { return ::SetEvent(event); }

BOOL WindowsCalls::CloseObject(HANDLE object) { return ::CloseHandle(object); }

DWORD WindowsCalls::WaitForAny(std::span<const HANDLE> objects, DWORD timeout) {
  // FALSE waits for any one object. If several are signalled the lowest index wins, so
  // WindowsPlatform's control event, placed first, goes before input.
  return ::WaitForMultipleObjects(static_cast<DWORD>(objects.size()), objects.data(), FALSE,
                                  timeout);
}

BOOL WindowsCalls::SetControlHandler(PHANDLER_ROUTINE handler, BOOL add) {
  return ::SetConsoleCtrlHandler(handler, add);
}

LPTOP_LEVEL_EXCEPTION_FILTER WindowsCalls::SetCrashFilter(LPTOP_LEVEL_EXCEPTION_FILTER filter) {
  return ::SetUnhandledExceptionFilter(filter);
}

TimePoint WindowsCalls::Now() {
  // The frequency is fixed while the system runs, so one query is enough; initialization is
  // thread-safe, which matters because InputReader's thread calls Now too.
  static const std::int64_t frequency = [] {
    LARGE_INTEGER ticks_per_second;
    ::QueryPerformanceFrequency(&ticks_per_second);
    return static_cast<std::int64_t>(ticks_per_second.QuadPart);
  }();
  LARGE_INTEGER counter;
  ::QueryPerformanceCounter(&counter);
  // Whole seconds and the rest apart, so that no product overflows.
  const std::int64_t ticks = counter.QuadPart;
  // At 10,000,000 ticks a second, 25,000,003 ticks give 2,000,000,000 + 500,000,300 ns.
  // Multiplying the whole count first would overflow after about 15 minutes.
  const std::int64_t nanoseconds =
      ticks / frequency * 1'000'000'000 + ticks % frequency * 1'000'000'000 / frequency;
  return TimePoint(Duration(nanoseconds));
}

void WindowsCalls::ReadLocalTime(SYSTEMTIME& time) { ::GetLocalTime(&time); }

WindowsCalls& HostWindowsCalls() {
  static WindowsCalls calls;
  return calls;
}

}  // namespace grolk
