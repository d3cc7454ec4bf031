#include "console/posix/signal_relay.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <utility>

#include "console/posix/descriptor_io.h"
#include "console/posix/terminal_mode.h"

namespace grolk {

namespace {

constexpr std::array TerminatingSignals{SIGINT, SIGTERM, SIGQUIT, SIGHUP};
constexpr std::array FatalSignals{SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr std::array NotedSignals{SIGTSTP, SIGCONT, SIGWINCH};
constexpr std::size_t HandledSignalCount =
    TerminatingSignals.size() + FatalSignals.size() + NotedSignals.size();

static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "signal handlers need lock-free flags");

// What the handlers have noted; read and cleared by SignalRelay::Take.
std::atomic<int> terminate_signal{0};
std::atomic<bool> suspend_requested{false};
std::atomic<bool> resumed{false};
std::atomic<bool> resized{false};
std::atomic<bool> any_pending{false};
int wake_write_fd = -1;

// Everything the fatal-signal handler needs, prepared in advance. The bytes
// are double-buffered: a new version is written into the idle buffer and
// then made active, so the handler always sees a whole one.
struct FatalRestore {
  static constexpr std::size_t Capacity = 256;
  std::atomic<bool> armed{false};
  int terminal_fd = -1;
  termios settings{};
  int output_fd = -1;
  std::array<std::array<char, Capacity>, 2> bytes{};
  std::array<std::size_t, 2> sizes{};
  std::atomic<int> active{0};
};
FatalRestore fatal_restore;

// The fatal-signal handler runs on a stack of its own, so that a stack
// overflow can still be reported and the terminal restored.
constexpr std::size_t AlternateStackSize = 64 * 1024;
alignas(16) std::array<std::byte, AlternateStackSize> alternate_stack;

std::array<std::pair<int, struct sigaction>, HandledSignalCount> previous_actions;
std::size_t previous_action_count = 0;

void WakeUp() {
  const char byte = 0;
  [[maybe_unused]] const auto written = write(wake_write_fd, &byte, 1);
}

void NoteSignal(int signal) {
  const int saved_errno = errno;
  switch (signal) {
    case SIGTSTP:
      suspend_requested.store(true);
      break;
    case SIGCONT:
      resumed.store(true);
      break;
    case SIGWINCH:
      resized.store(true);
      break;
    default: {
      int none = 0;
      terminate_signal.compare_exchange_strong(none, signal);
      break;
    }
  }
  any_pending.store(true);
  WakeUp();
  errno = saved_errno;
}

// Async-signal-safe: writes the prepared bytes and puts the saved settings
// back, once.
void RunFatalRestore() {
  if (!fatal_restore.armed.exchange(false)) return;
  const auto active = static_cast<std::size_t>(fatal_restore.active.load());
  const char* next = fatal_restore.bytes[active].data();
  std::size_t left = fatal_restore.sizes[active];
  while (left > 0) {
    const ssize_t written = write(fatal_restore.output_fd, next, left);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) break;
    next += written;
    left -= static_cast<std::size_t>(written);
  }
  if (fatal_restore.terminal_fd >= 0) {
    SetTerminalSettings(fatal_restore.terminal_fd, fatal_restore.settings);
  }
}

// The handler was installed with SA_RESETHAND, so the signal raised again
// here takes its default action as soon as the handler returns.
void OnFatalSignal(int signal) {
  RunFatalRestore();
  raise(signal);
}

void Install(int signal, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a signal interrupts a sleep, a poll or a write, so that
  // the program acts on it at once.
  action.sa_flags = flags;
  struct sigaction previous {};
  if (sigaction(signal, &action, &previous) == 0) {
    previous_actions[previous_action_count++] = {signal, previous};
  }
}

bool IsIgnored(int signal) {
  struct sigaction current {};
  return sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

void SetDefaultAction(int signal) {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
}

}  // namespace

SignalRelay::SignalRelay() {
  std::array<int, 2> pipe_fds{-1, -1};
  if (pipe2(pipe_fds.data(), O_NONBLOCK | O_CLOEXEC) == 0) {
    wake_read_fd_ = pipe_fds[0];
    wake_write_fd = pipe_fds[1];
  }
  stack_t stack{};
  stack.ss_sp = alternate_stack.data();
  stack.ss_size = alternate_stack.size();
  sigaltstack(&stack, nullptr);

  // A terminating signal that the parent set to be ignored (nohup, a
  // background job) stays ignored, as does a stop request.
  for (const int signal : TerminatingSignals) {
    if (!IsIgnored(signal)) Install(signal, NoteSignal, 0);
  }
  for (const int signal : NotedSignals) {
    if (signal != SIGTSTP || !IsIgnored(signal)) Install(signal, NoteSignal, 0);
  }
  // Run once, and on a stack of its own in case the stack has overflowed.
  const auto fatal_flags = static_cast<int>(SA_RESETHAND | SA_ONSTACK);
  for (const int signal : FatalSignals) Install(signal, OnFatalSignal, fatal_flags);
}

SignalRelay::~SignalRelay() {
  DisarmFatalRestore();
  while (previous_action_count > 0) {
    const auto& [signal, action] = previous_actions[--previous_action_count];
    sigaction(signal, &action, nullptr);
  }
  if (wake_read_fd_ >= 0) close(wake_read_fd_);
  if (wake_write_fd >= 0) close(wake_write_fd);
  wake_write_fd = -1;
}

bool SignalRelay::AnyPending() const {
  return any_pending.load();
}

int SignalRelay::TerminateSignal() const {
  return terminate_signal.load();
}

PendingSignals SignalRelay::Take() {
  // The pipe is emptied first: a signal arriving meanwhile leaves its flag
  // set and a byte in the pipe for the next round.
  Drain(wake_read_fd_);
  any_pending.store(false);
  PendingSignals pending;
  pending.terminate = terminate_signal.load();
  pending.suspend = suspend_requested.exchange(false);
  pending.resumed = resumed.exchange(false);
  pending.resized = resized.exchange(false);
  return pending;
}

void SignalRelay::StopProcess() {
  struct sigaction ours {};
  sigaction(SIGTSTP, nullptr, &ours);
  SetDefaultAction(SIGTSTP);
  // The process stops inside raise() and carries on here once continued.
  raise(SIGTSTP);
  sigaction(SIGTSTP, &ours, nullptr);
}

void SignalRelay::ArmFatalRestore(int terminal_fd, const termios& settings, int output_fd) {
  fatal_restore.armed.store(false);
  fatal_restore.terminal_fd = terminal_fd;
  fatal_restore.settings = settings;
  fatal_restore.output_fd = output_fd;
  fatal_restore.armed.store(true);
}

void SignalRelay::SetFatalRestoreBytes(std::string_view bytes) {
  if (bytes.size() > FatalRestore::Capacity) bytes = {};
  const int idle = 1 - fatal_restore.active.load();
  const auto slot = static_cast<std::size_t>(idle);
  bytes.copy(fatal_restore.bytes[slot].data(), bytes.size());
  fatal_restore.sizes[slot] = bytes.size();
  fatal_restore.active.store(idle);
}

void SignalRelay::DisarmFatalRestore() {
  fatal_restore.armed.store(false);
}

void EndBySignal(int signal) {
  SetDefaultAction(signal);
  sigset_t unblocked;
  sigemptyset(&unblocked);
  sigaddset(&unblocked, signal);
  sigprocmask(SIG_UNBLOCK, &unblocked, nullptr);
  raise(signal);
  // Only reached if the signal's default action does not end the process.
  _exit(128 + signal);
}

}  // namespace grolk
