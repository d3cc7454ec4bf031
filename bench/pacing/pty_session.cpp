// A program on a pseudo-terminal of its own, driven and timed by the benchmark.
#include "pacing/pty_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace grolk::bench {

namespace {

constexpr unsigned short TerminalRows = 25;
constexpr unsigned short TerminalColumns = 80;

[[noreturn]] void ThrowSystemError(const std::string& what) {
  throw std::runtime_error(what + ": " + std::strerror(errno));
}

// Writes all of `bytes`, retrying short writes and interruptions.
bool WriteAll(int fd, const void* bytes, std::size_t size) {
  const auto* next = static_cast<const char*>(bytes);
  while (size > 0) {
    const ssize_t written = write(fd, next, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    next += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

// Reads up to `size` bytes, stopping early only at the end of the stream.
std::size_t ReadFully(int fd, void* bytes, std::size_t size) {
  auto* next = static_cast<char*>(bytes);
  std::size_t total = 0;
  while (total < size) {
    const ssize_t got = read(fd, next + total, size - total);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    total += static_cast<std::size_t>(got);
  }
  return total;
}

// A pipe already holding `text`, for a program to read as its input.
int PipeHolding(const std::string& text) {
  std::array<int, 2> ends{};
  if (pipe2(ends.data(), O_CLOEXEC) != 0) ThrowSystemError("pipe");
  // The whole text goes in before the program starts, so the pipe must hold it.
  const int wanted = static_cast<int>(text.size()) + 4096;
  if (fcntl(ends[1], F_GETPIPE_SZ) < wanted && fcntl(ends[1], F_SETPIPE_SZ, wanted) < wanted) {
    ThrowSystemError("pipe size");
  }
  const bool written = WriteAll(ends[1], text.data(), text.size());
  close(ends[1]);
  if (!written) ThrowSystemError("pipe write");
  return ends[0];
}

// Gives the program every signal at its default action and none blocked,
// whatever this benchmark was started with: a typist that inherited an
// ignored SIGINT would never end at the Ctrl+C that stops it.
void ResetSignals() {
  struct sigaction default_action{};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  // SIGKILL and SIGSTOP refuse the change, as they are always at their default.
  for (int number = 1; number <= SIGRTMAX; ++number) sigaction(number, &default_action, nullptr);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
}

std::int64_t Nanoseconds(TimePoint time) {
  return std::chrono::duration_cast<Duration>(time.time_since_epoch()).count();
}

// The CPU time from /proc/<pid>/stat, in clock ticks: coarse, but always there.
Duration CpuTimeFromStat(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  // The command name in parentheses may hold blanks; the fields follow it.
  const auto name_end = line.rfind(')');
  if (name_end == std::string::npos) return Duration::zero();
  std::istringstream fields(line.substr(name_end + 2));
  std::string skipped;
  // After the name: state is field 3, utime field 14, stime field 15.
  for (int field = 3; field < 14; ++field) fields >> skipped;
  long long user_ticks = 0;
  long long system_ticks = 0;
  fields >> user_ticks >> system_ticks;
  const long long ticks_per_second = sysconf(_SC_CLK_TCK);
  return std::chrono::nanoseconds((user_ticks + system_ticks) * 1'000'000'000LL / ticks_per_second);
}

}  // namespace

PtySession::PtySession(const SessionSetup& setup) {
  const int input_fd = setup.standard_input ? PipeHolding(*setup.standard_input) : -1;
  std::array<int, 2> report{};
  if (pipe2(report.data(), O_CLOEXEC) != 0) ThrowSystemError("pipe");
  winsize size{};
  size.ws_row = TerminalRows;
  size.ws_col = TerminalColumns;
  pid_ = forkpty(&master_fd_, nullptr, nullptr, &size);
  if (pid_ < 0) ThrowSystemError("forkpty");
  if (pid_ == 0) StartChild(setup, input_fd, report[1]);
  close(report[1]);
  if (input_fd >= 0) close(input_fd);
  try {
    ReadExecReport(report[0], setup.command.front());
  } catch (...) {
    close(report[0]);
    Abandon();
    throw;
  }
  close(report[0]);
}

PtySession::~PtySession() {
  Abandon();
}

void PtySession::Abandon() {
  if (!reaped_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    reaped_ = true;
  }
  if (master_fd_ >= 0) close(master_fd_);
  master_fd_ = -1;
}

// In the child: sets up the signals, the terminal and the input, reports the
// moment of the exec through `report_fd` (closed by the exec), then runs the
// program.
void PtySession::StartChild(const SessionSetup& setup, int input_fd, int report_fd) {
  ResetSignals();
  if (setup.echo == Echo::Off) {
    termios settings{};
    tcgetattr(STDOUT_FILENO, &settings);
    settings.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    tcsetattr(STDOUT_FILENO, TCSANOW, &settings);
  }
  if (input_fd >= 0) dup2(input_fd, STDIN_FILENO);
  setenv("TERM", "xterm", 0);
  std::vector<char*> arguments;
  for (const auto& argument : setup.command) arguments.push_back(const_cast<char*>(argument.c_str()));
  arguments.push_back(nullptr);
  const std::int64_t now = Nanoseconds(Clock::now());
  WriteAll(report_fd, &now, sizeof now);
  execvp(arguments[0], arguments.data());
  const int error = errno;
  WriteAll(report_fd, &error, sizeof error);
  _exit(127);
}

// The child sends the moment of its exec, and an errno if the exec failed.
void PtySession::ReadExecReport(int report_fd, const std::string& program) {
  std::int64_t exec_nanoseconds = 0;
  if (ReadFully(report_fd, &exec_nanoseconds, sizeof exec_nanoseconds) != sizeof exec_nanoseconds) {
    throw std::runtime_error(program + " could not be started");
  }
  exec_time_ = TimePoint(std::chrono::duration_cast<Clock::duration>(Duration(exec_nanoseconds)));
  int error = 0;
  if (ReadFully(report_fd, &error, sizeof error) == sizeof error) {
    errno = error;
    ThrowSystemError("cannot run " + program);
  }
}

std::optional<OutputChunk> PtySession::Read(TimePoint deadline) {
  std::array<char, 65536> buffer;
  while (!closed()) {
    const auto left = deadline - Clock::now();
    if (left <= Duration::zero()) return std::nullopt;
    pollfd terminal{master_fd_, POLLIN, 0};
    const auto timeout = std::chrono::ceil<std::chrono::milliseconds>(left).count();
    const int ready = poll(&terminal, 1, static_cast<int>(timeout));
    if (ready < 0 && errno != EINTR) ThrowSystemError("poll");
    if (ready <= 0) continue;
    const ssize_t got = read(master_fd_, buffer.data(), buffer.size());
    const TimePoint time = Clock::now();
    if (got > 0) return OutputChunk{std::string(buffer.data(), static_cast<std::size_t>(got)), time};
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    // EIO (or an end of file): every descriptor of the program's side is closed.
    closed_time_ = time;
  }
  return std::nullopt;
}

void PtySession::Send(std::string_view bytes) {
  if (!WriteAll(master_fd_, bytes.data(), bytes.size())) ThrowSystemError("write to the terminal");
}

void PtySession::Interrupt() {
  // The program leads a session and a process group of its own.
  if (kill(-pid_, SIGINT) != 0) ThrowSystemError("kill");
}

Duration PtySession::CpuTime() const {
  // schedstat holds the time on the CPU in nanoseconds, where the kernel has it.
  std::ifstream schedstat("/proc/" + std::to_string(pid_) + "/schedstat");
  long long nanoseconds = 0;
  if (schedstat >> nanoseconds && nanoseconds > 0) return Duration(nanoseconds);
  return CpuTimeFromStat(pid_);
}

ExitReport PtySession::Wait(TimePoint deadline) {
  ExitReport report;
  rusage usage{};
  pid_t ended = 0;
  while ((ended = wait4(pid_, &report.wait_status, WNOHANG, &usage)) == 0 && Clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (ended == 0) {
    kill(pid_, SIGKILL);
    ended = wait4(pid_, &report.wait_status, 0, &usage);
  }
  if (ended != pid_) ThrowSystemError("wait4");
  reaped_ = true;
  report.peak_memory_kib = usage.ru_maxrss;
  return report;
}

bool OnPath(std::string_view name) {
  const char* path = std::getenv("PATH");
  std::istringstream folders(path ? path : "");
  for (std::string folder; std::getline(folders, folder, ':');) {
    if (access((folder + "/" + std::string(name)).c_str(), X_OK) == 0) return true;
  }
  return false;
}

}  // namespace grolk::bench
