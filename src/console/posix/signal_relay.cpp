// The signal handlers, the wake-up pipe they write to, and the ways a signal
// stops or ends the process.
#include "console/posix/signal_relay.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <utility>

#include "console/posix/descriptor_io.h"

namespace grolk {

namespace {

// Signals whose default action ends the process, which the program turns
// into a clean end: restore, then end by the same signal. POSIX names
// these; ForEachEndingSignal adds the ones a system has beyond them.
// SIGPIPE is not among them: the program ignores it, and a closed output
// ends it quietly.
constexpr std::array PosixEndingSignals{SIGHUP,  SIGINT,  SIGQUIT, SIGTERM, SIGUSR1,
                                        SIGUSR2, SIGALRM, SIGSYS,  SIGTRAP, SIGXCPU,
                                        SIGXFSZ, SIGVTALRM, SIGPROF};
constexpr std::array FatalSignals{SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr std::array NotedSignals{SIGTSTP, SIGCONT, SIGWINCH, SignalRelay::KeyboardSignal};

// Calls `action` with every ending signal this system defines.
template <typename Action>
void ForEachEndingSignal(Action action) {
  for (const int signal : PosixEndingSignals) action(signal);
#ifdef SIGPOLL
  action(SIGPOLL);
#endif
#ifdef SIGSTKFLT
  action(SIGSTKFLT);
#endif
#ifdef SIGPWR
  action(SIGPWR);
#endif
#ifdef SIGRTMIN
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) action(signal);
#endif
}

static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "signal handlers need lock-free flags");

// Stop requests and continues, in one word so that their order is kept: a
// continue cancels a stop request noted before it, and a stop request
// after a continue stands.
enum StopState : int { StopRequested = 1, Continued = 2 };

// What the handlers have noted; read and cleared by SignalRelay::Take.
std::atomic<int> terminate_signal{0};
std::atomic<int> stop_state{0};
std::atomic<bool> resized{false};
std::atomic<bool> keys_arrived{false};

// What every typed character's sleep looks at, in one cache line: whether
// a signal is pending, and the deadline of the sleep about to begin, which
// the system reads as the sleep begins.
struct alignas(64) SleepWatch {
  std::atomic<bool> any_pending{false};
  timespec coming_deadline{};
};
SleepWatch sleep_watch;

static_assert(std::atomic_ref<time_t>::is_always_lock_free && std::atomic_ref<long>::is_always_lock_free,
              "signal handlers need lock-free stores to the sleep's deadline");

// Sets the coming sleep's deadline, as the handlers and the sleeper both do.
void SetComingDeadline(const timespec& deadline) {
  std::atomic_ref<time_t>(sleep_watch.coming_deadline.tv_sec).store(deadline.tv_sec, std::memory_order_relaxed);
  std::atomic_ref<long>(sleep_watch.coming_deadline.tv_nsec).store(deadline.tv_nsec, std::memory_order_relaxed);
}
int wake_write_fd = -1;
SystemCalls* handler_calls = nullptr;

// Everything the fatal-signal handler needs, prepared in advance. The bytes
// are double-buffered: a new version is written into the idle buffer and
// then made active, so the handler always sees a whole one.
struct FatalHandBack {
  static constexpr std::size_t Capacity = 256;
  std::atomic<bool> armed{false};
  int terminal_fd = -1;
  termios settings{};
  int output_fd = -1;
  std::array<std::array<char, Capacity>, 2> bytes{};
  std::array<std::size_t, 2> sizes{};
  std::atomic<int> active{0};
};
FatalHandBack fatal_hand_back;

// The fatal-signal handler runs on a stack of its own, so that a stack
// overflow can still be reported and the terminal restored.
constexpr std::size_t AlternateStackSize = 64 * 1024;
alignas(16) std::array<std::byte, AlternateStackSize> alternate_stack;

// Room for every handler the relay installs, real-time signals included.
constexpr std::size_t MaxHandledSignals = 128;
std::array<std::pair<int, struct sigaction>, MaxHandledSignals> previous_actions;
std::size_t previous_action_count = 0;

void WakeUp() {
  const char byte = 0;
  [[maybe_unused]] const auto written = handler_calls->Write(wake_write_fd, &byte, 1);
}

void NoteSignal(int signal) {
  const int saved_errno = errno;
  switch (signal) {
    case SIGTSTP:
      stop_state.fetch_or(StopRequested);
      break;
    case SIGCONT:
      stop_state.store(Continued);
      break;
    case SIGWINCH:
      resized.store(true);
      break;
    case SignalRelay::KeyboardSignal:
      keys_arrived.store(true);
      break;
    default: {
      int none = 0;
      terminate_signal.compare_exchange_strong(none, signal);
      break;
    }
  }
  // Set before the byte is written, so that a readable pipe always means a
  // pending signal.
  sleep_watch.any_pending.store(true);
  // A sleep that has yet to begin then ends at once: the clock's epoch has
  // long passed.
  SetComingDeadline({});
  WakeUp();
  errno = saved_errno;
}

// Async-signal-safe: writes the prepared bytes and puts the saved settings
// back, once, in bounded time.
void RunFatalHandBack() {
  if (!fatal_hand_back.armed.exchange(false)) return;
  const auto active = static_cast<std::size_t>(fatal_hand_back.active.load());
  const std::string_view bytes(fatal_hand_back.bytes[active].data(), fatal_hand_back.sizes[active]);
  WriteAll(*handler_calls, fatal_hand_back.output_fd, bytes,
           {.wake_fd = -1, .on_signal = {}, .deadline = handler_calls->Now() + FinalWriteTime});
  if (fatal_hand_back.terminal_fd >= 0) {
    SetTerminalSettings(*handler_calls, fatal_hand_back.terminal_fd, fatal_hand_back.settings);
  }
}

// The handler was installed with SA_RESETHAND, so the signal raised again
// here takes its default action as soon as the handler returns.
void OnFatalSignal(int signal) {
  RunFatalHandBack();
  handler_calls->Raise(signal);
}

void Install(SystemCalls& calls, int signal, void (*handler)(int), int flags) {
  if (previous_action_count == previous_actions.size()) return;
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  // A crash hands the terminal back even from the background.
  if (handler == OnFatalSignal) sigaddset(&action.sa_mask, SIGTTOU);
  // No SA_RESTART: a signal interrupts a sleep, a wait or a blocking write
  // that has stalled, so that the program acts on it at once.
  action.sa_flags = flags;
  struct sigaction previous {};
  if (calls.SetSignalAction(signal, &action, &previous) == 0) {
    previous_actions[previous_action_count++] = {signal, previous};
  }
}

bool IsIgnored(SystemCalls& calls, int signal) {
  struct sigaction current {};
  return calls.SetSignalAction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

void SetDefaultAction(SystemCalls& calls, int signal) {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  calls.SetSignalAction(signal, &action, nullptr);
}

}  // namespace

SignalRelay::SignalRelay(SystemCalls& calls) : calls_(calls) {
  // Nothing a relay before this one noted is pending for this one.
  terminate_signal.store(0);
  stop_state.store(0);
  resized.store(false);
  keys_arrived.store(false);
  sleep_watch.any_pending.store(false);
  handler_calls = &calls;
  std::array<int, 2> pipe_fds{-1, -1};
  if (calls.OpenPipe(pipe_fds) == 0) {
    wake_read_fd_ = pipe_fds[0];
    wake_write_fd = pipe_fds[1];
  }
  stack_t stack{};
  stack.ss_sp = alternate_stack.data();
  stack.ss_size = alternate_stack.size();
  calls.SetAlternateStack(stack);

  // A signal that the parent set to be ignored (nohup, a background job)
  // stays ignored, as does a stop request.
  ForEachEndingSignal([&calls](int signal) {
    if (!IsIgnored(calls, signal)) Install(calls, signal, NoteSignal, 0);
  });
  for (const int signal : NotedSignals) {
    if (signal != SIGTSTP || !IsIgnored(calls, signal)) Install(calls, signal, NoteSignal, 0);
  }
  // Run once, and on a stack of its own in case the stack has overflowed.
  const auto fatal_flags = static_cast<int>(SA_RESETHAND | SA_ONSTACK);
  for (const int signal : FatalSignals) Install(calls, signal, OnFatalSignal, fatal_flags);
}

SignalRelay::~SignalRelay() {
  DisarmFatalHandBack();
  while (previous_action_count > 0) {
    const auto& [signal, action] = previous_actions[--previous_action_count];
    calls_.SetSignalAction(signal, &action, nullptr);
  }
  if (wake_read_fd_ >= 0) calls_.Close(wake_read_fd_);
  if (wake_write_fd >= 0) calls_.Close(wake_write_fd);
  wake_write_fd = -1;
}

[[gnu::hot]] bool SignalRelay::AnyPending() const {
  return sleep_watch.any_pending.load();
}

int SignalRelay::TerminateSignal() const {
  return terminate_signal.load();
}

PendingSignals SignalRelay::Take() {
  // Cleared before the pipe is emptied: a signal that lands after this
  // sets it again, and its flag is either read below or left for the next
  // round with a byte in the pipe.
  sleep_watch.any_pending.store(false);
  DrainWakePipe();
  PendingSignals pending;
  pending.terminate = terminate_signal.load();
  const int stops = stop_state.exchange(0);
  pending.suspend = (stops & StopRequested) != 0;
  pending.resumed = (stops & Continued) != 0;
  pending.resized = resized.exchange(false);
  pending.keys = keys_arrived.exchange(false);
  return pending;
}

void SignalRelay::DrainWakePipe() {
  Drain(calls_, wake_read_fd_);
}

void SignalRelay::StopProcess() {
  struct sigaction ours {};
  calls_.SetSignalAction(SIGTSTP, nullptr, &ours);
  SetDefaultAction(calls_, SIGTSTP);
  // A continue noted since the stop request was taken has cancelled it.
  // Otherwise the process stops inside raise() and carries on here once
  // continued.
  if ((stop_state.load() & Continued) == 0) calls_.Raise(SIGTSTP);
  calls_.SetSignalAction(SIGTSTP, &ours, nullptr);
  // The caller takes the terminal back and redraws for this continue; a
  // stop request noted after it stands.
  stop_state.fetch_and(~Continued);
}

void SignalRelay::ArmFatalHandBack(int terminal_fd, const termios& settings, int output_fd) {
  fatal_hand_back.armed.store(false);
  fatal_hand_back.terminal_fd = terminal_fd;
  fatal_hand_back.settings = settings;
  fatal_hand_back.output_fd = output_fd;
  fatal_hand_back.armed.store(true);
}

void SignalRelay::SetFatalHandBackBytes(std::string_view bytes) {
  if (bytes.size() > FatalHandBack::Capacity) bytes = {};
  const int idle = 1 - fatal_hand_back.active.load();
  const auto slot = static_cast<std::size_t>(idle);
  bytes.copy(fatal_hand_back.bytes[slot].data(), bytes.size());
  fatal_hand_back.sizes[slot] = bytes.size();
  fatal_hand_back.active.store(idle);
}

void SignalRelay::DisarmFatalHandBack() {
  fatal_hand_back.armed.store(false);
}

TerminalStopsHeld::TerminalStopsHeld(SystemCalls& calls) : calls_(calls) {
  sigset_t held;
  sigemptyset(&held);
  sigaddset(&held, SIGTTOU);
  calls_.SetSignalMask(SIG_BLOCK, &held, &previous_);
}

TerminalStopsHeld::~TerminalStopsHeld() {
  calls_.SetSignalMask(SIG_SETMASK, &previous_, nullptr);
}

[[gnu::hot]] int SleepUntilSignalled(SystemCalls& calls, TimePoint deadline) {
  SetComingDeadline(AsTimespec(deadline.time_since_epoch()));
  // A handler that runs from here on finds the deadline set and cuts it;
  // one that ran before has left its signal pending.
  std::atomic_signal_fence(std::memory_order_seq_cst);
  if (sleep_watch.any_pending.load()) [[unlikely]] return EINTR;
  return calls.SleepUntil(sleep_watch.coming_deadline);
}

void EndBySignal(SystemCalls& calls, int signal) {
  SetDefaultAction(calls, signal);
  sigset_t unblocked;
  sigemptyset(&unblocked);
  sigaddset(&unblocked, signal);
  calls.SetSignalMask(SIG_UNBLOCK, &unblocked, nullptr);
  calls.Raise(signal);
  // Only reached if the signal's default action does not end the process.
  calls.ExitNow(128 + signal);
}

}  // namespace grolk
