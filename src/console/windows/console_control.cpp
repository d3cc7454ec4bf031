// The console's control events, relayed to the one wait.
#include "console/windows/console_control.h"

#include <array>
#include <chrono>
#include <system_error>
#include <thread>

namespace grolk {
namespace {

// The relay the handler reaches; the handler runs on a thread of Windows'.
std::atomic<ConsoleControl*> installed_control{nullptr};
// The handlers running now, counted before they look for the relay, so that
// the relay outlives every one that found it.
std::atomic<int> running_handlers{0};

[[noreturn]] void ThrowLastError(const char* what) {
  throw std::system_error(static_cast<int>(::GetLastError()), std::system_category(), what);
}

}  // namespace

ConsoleControl::ConsoleControl(WindowsCalls& calls) : calls_(calls) {
  event_ = calls_.MakeEvent(FALSE);
  handed_back_ = calls_.MakeEvent(TRUE);
  if (event_ == nullptr || handed_back_ == nullptr) {
    if (event_ != nullptr) calls_.CloseObject(event_);
    if (handed_back_ != nullptr) calls_.CloseObject(handed_back_);
    ThrowLastError("event");
  }
  installed_control = this;
  // Without a console (output to a file, started detached) there are no
  // control events to relay, and the call may fail harmlessly.
  calls_.SetControlHandler(&ConsoleControl::Handler, TRUE);
}

ConsoleControl::~ConsoleControl() {
  calls_.SetControlHandler(&ConsoleControl::Handler, FALSE);
  installed_control = nullptr;
  HandedBack();
  // A handler that found this relay returns at once now that the console
  // is handed back.
  while (running_handlers > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  calls_.CloseObject(event_);
  calls_.CloseObject(handed_back_);
}

std::optional<DWORD> ConsoleControl::ending() const {
  const DWORD plus_one = ending_plus_one_;
  if (plus_one == 0) return std::nullopt;
  return plus_one - 1;
}

void ConsoleControl::HandedBack() { calls_.SignalEvent(handed_back_); }

BOOL ConsoleControl::Relay(DWORD type) {
  if (type == CTRL_C_EVENT) {
    break_pending_ = true;
    calls_.SignalEvent(event_);
    return TRUE;
  }
  DWORD none = 0;
  ending_plus_one_.compare_exchange_strong(none, type + 1);
  calls_.SignalEvent(event_);
  const std::array<HANDLE, 1> handed_back{handed_back_};
  calls_.WaitForAny(handed_back, HandBackWait);
  return TRUE;
}

BOOL WINAPI ConsoleControl::Handler(DWORD type) {
  ++running_handlers;
  ConsoleControl* const control = installed_control;
  const BOOL handled = control != nullptr ? control->Relay(type) : FALSE;
  --running_handlers;
  return handled;
}

}  // namespace grolk
