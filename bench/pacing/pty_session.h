// A program on a pseudo-terminal of its own, driven and timed by the benchmark.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace grolk::bench {

using Clock = std::chrono::steady_clock;
using TimePoint = Clock::time_point;
using Duration = std::chrono::nanoseconds;

// Whether the pseudo-terminal echoes what is typed into it.
enum class Echo { Kept, Off };

// How to start a program on its own pseudo-terminal.
struct SessionSetup {
  std::vector<std::string> command;
  // When given, the program reads these bytes as its standard input instead
  // of the terminal (the terminal stays its output and controlling terminal).
  std::optional<std::string> standard_input;
  Echo echo = Echo::Kept;
};

// The bytes one read() of the terminal returned, and when it returned.
struct OutputChunk {
  std::string bytes;
  TimePoint time;
};

// How a program ended, from wait4().
struct ExitReport {
  int wait_status = 0;
  long peak_memory_kib = 0;
};

// A program running on an 80×25 pseudo-terminal of its own. The harness
// reads the terminal's master side and types into it.
class PtySession {
 public:
  // Starts the program; throws std::runtime_error when it cannot be run.
  explicit PtySession(const SessionSetup& setup);
  // Kills the program if it is still running, and reaps it.
  ~PtySession();
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  // The moment just before the program was executed.
  TimePoint exec_time() const { return exec_time_; }
  // Waits for output until `deadline`; nothing at the deadline or once the
  // program's side of the terminal has closed.
  std::optional<OutputChunk> Read(TimePoint deadline);
  // True once the program's side of the terminal has closed.
  bool closed() const { return closed_time_.has_value(); }
  // When the program's side of the terminal closed, once it has.
  std::optional<TimePoint> closed_time() const { return closed_time_; }
  // Types bytes into the terminal.
  void Send(std::string_view bytes);
  // Sends SIGINT to the program's process group, as Ctrl+C on a terminal
  // that still takes signal keys would: to a tracer and its program alike.
  void Interrupt();
  // The CPU time (user and system) the program has used so far.
  Duration CpuTime() const;
  // Waits for the program to end, kills it if it has not by `deadline`,
  // and reports how it ended.
  ExitReport Wait(TimePoint deadline);

 private:
  [[noreturn]] void StartChild(const SessionSetup& setup, int input_fd, int report_fd);
  // Kills the program if it is still running, reaps it and closes the terminal.
  void Abandon();
  void ReadExecReport(int report_fd, const std::string& program);

  int master_fd_ = -1;
  pid_t pid_ = -1;
  bool reaped_ = false;
  TimePoint exec_time_;
  std::optional<TimePoint> closed_time_;
};

// Whether a program named `name` is on the PATH.
bool OnPath(std::string_view name);

}  // namespace grolk::bench
