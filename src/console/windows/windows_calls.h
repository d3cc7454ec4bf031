// The Windows calls of the Windows console layer, behind one class.
#pragma once

#include <windows.h>

#include <span>

#include "console/clock_types.h"

namespace grolk {

// The calls as Windows makes them: each returns what the call returns and
// leaves GetLastError() as the call left it, with no retry of its own, so
// that the policy lives in one place above. Tests derive from it to inject
// faults at chosen calls. The reading calls may run on a reader thread.
class WindowsCalls {
 public:
  virtual ~WindowsCalls() = default;

  // GetStdHandle.
  virtual HANDLE GetStandardHandle(DWORD which);
  // GetConsoleMode: fails for a handle that is not a console's.
  virtual BOOL GetMode(HANDLE console, DWORD& mode);
  // SetConsoleMode.
  virtual BOOL SetMode(HANDLE console, DWORD mode);
  // GetConsoleOutputCP and SetConsoleOutputCP.
  virtual UINT GetOutputCodePage();
  virtual BOOL SetOutputCodePage(UINT code_page);
  // GetConsoleScreenBufferInfo.
  virtual BOOL GetScreenBufferInfo(HANDLE output, CONSOLE_SCREEN_BUFFER_INFO& info);
  // WriteFile, synchronous: `written` is how many bytes went out.
  virtual BOOL WriteBytes(HANDLE file, const void* bytes, DWORD size, DWORD& written);
  // ReadFile, synchronous: `read` is 0 at the end of a file.
  virtual BOOL ReadBytes(HANDLE file, void* buffer, DWORD size, DWORD& read);
  // GetNumberOfConsoleInputEvents.
  virtual BOOL CountInputEvents(HANDLE input, DWORD& count);
  // ReadConsoleInputW: blocks until at least one event is there.
  virtual BOOL ReadInputEvents(HANDLE input, INPUT_RECORD* events, DWORD capacity, DWORD& read);
  // CreateWaitableTimerExW with `flags`, all access; null on failure.
  virtual HANDLE MakeTimer(DWORD flags);
  // SetWaitableTimer, due `due` 100-nanosecond steps from now, not periodic.
  virtual BOOL StartTimer(HANDLE timer, LONGLONG due);
  // CreateEventW: an unnamed event, not signalled, that a wait resets
  // (or, with `manual_reset`, only ResetEvent would).
  virtual HANDLE MakeEvent(BOOL manual_reset);
  // SetEvent.
  virtual BOOL SignalEvent(HANDLE event);
  // CloseHandle.
  virtual BOOL CloseObject(HANDLE object);
  // WaitForMultipleObjects for any one of `objects`, `timeout` milliseconds
  // (INFINITE: no limit).
  virtual DWORD WaitForAny(std::span<const HANDLE> objects, DWORD timeout);
  // SetConsoleCtrlHandler.
  virtual BOOL SetControlHandler(PHANDLER_ROUTINE handler, BOOL add);
  // SetUnhandledExceptionFilter: returns the filter it replaces.
  virtual LPTOP_LEVEL_EXCEPTION_FILTER SetCrashFilter(LPTOP_LEVEL_EXCEPTION_FILTER filter);
  // The monotonic clock (QueryPerformanceCounter).
  virtual TimePoint Now();
  // GetLocalTime.
  virtual void ReadLocalTime(SYSTEMTIME& time);
};

// The calls of this system, for the real program.
WindowsCalls& HostWindowsCalls();

}  // namespace grolk
