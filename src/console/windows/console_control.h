// The console's control events (Ctrl+C, Ctrl+Break, closing the window,
// logoff, shutdown), relayed to the one wait.
#pragma once

#include <atomic>
#include <optional>

#include "console/windows/windows_calls.h"

namespace grolk {

// Relays the console's control events, which Windows delivers on a thread
// of its own, to the program's wait through an event: Ctrl+C as the key it
// is, the others as the end of the program. A handler for an ending event
// returns only once the console is handed back (or a short while has
// passed): for a closed window, logoff and shutdown, Windows ends the
// process as soon as it returns. One at a time in a process.
class ConsoleControl {
 public:
  // Installs the handler; throws std::system_error when no event can be made.
  explicit ConsoleControl(WindowsCalls& calls);
  ~ConsoleControl();
  ConsoleControl(const ConsoleControl&) = delete;
  ConsoleControl& operator=(const ConsoleControl&) = delete;

  // Signalled whenever a control event came.
  HANDLE event() const { return event_; }
  // True once for each Ctrl+C that came as a control event.
  bool TakeBreak() { return break_pending_.exchange(false); }
  // The control event that ends the program, once one came.
  std::optional<DWORD> ending() const;
  // Tells the waiting handlers that the console is handed back.
  void HandedBack();

  // What the handler does with a control event of `type`; returns TRUE
  // (handled). Public for tests, which call it as Windows would.
  BOOL Relay(DWORD type);

  // How long an ending event's handler waits for the hand-back.
  static constexpr DWORD HandBackWait = 3000;  // milliseconds

 private:
  static BOOL WINAPI Handler(DWORD type);

  WindowsCalls& calls_;
  HANDLE event_ = nullptr;
  HANDLE handed_back_ = nullptr;
  std::atomic<bool> break_pending_{false};
  // The ending event's type plus one; 0 while none came.
  std::atomic<DWORD> ending_plus_one_{0};
};

}  // namespace grolk
