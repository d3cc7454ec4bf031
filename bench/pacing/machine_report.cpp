// What the benchmark ran on: the processor, the kernel, the load and the timer.
#include "pacing/machine_report.h"

#include <sys/prctl.h>
#include <sys/utsname.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>

#include "pacing/figure_format.h"
#include "pacing/pacing_figures.h"

namespace grolk::bench {

namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;
using std::chrono::seconds;

// The harness's own timer check: about this long per delay length, for the
// delays short enough that a late wake-up shows.
constexpr Duration TimerBudget = seconds(1);
constexpr Duration LongestTimedDelay = milliseconds(30);
// The CharDelay of speed 1, whose timer lateness is always reported.
constexpr Duration ShortestCharDelay = microseconds(300);

std::string FirstLineOf(const std::string& path) {
  std::ifstream file(path);
  std::string line;
  std::getline(file, line);
  return line;
}

// The three load averages, which say how busy the machine was.
std::string LoadAverage() {
  std::istringstream fields(FirstLineOf("/proc/loadavg"));
  std::string one, five, fifteen;
  fields >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

std::string ProcessorName() {
  std::ifstream cpuinfo("/proc/cpuinfo");
  for (std::string line; std::getline(cpuinfo, line);) {
    if (line.starts_with("model name")) return line.substr(line.find(':') + 2);
  }
  return "unknown processor";
}

// How late clock_nanosleep to an absolute deadline wakes here, with the
// timer slack lowered as the program lowers it: the floor under any pacing.
std::string TimerLateness(Duration length) {
  const auto count = std::clamp<long long>(TimerBudget / length, 50, 1000);
  std::vector<Duration> lateness;
  long long late_beyond_tolerance = 0;
  for (long long sleep = 0; sleep < count; ++sleep) {
    const TimePoint deadline = Clock::now() + length;
    const auto since_epoch = std::chrono::duration_cast<Duration>(deadline.time_since_epoch()).count();
    const timespec wake{static_cast<time_t>(since_epoch / 1'000'000'000),
                        static_cast<long>(since_epoch % 1'000'000'000)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &wake, nullptr) == EINTR) {
    }
    lateness.push_back(Clock::now() - deadline);
    if (lateness.back() > length * OnTimeTolerance) ++late_beyond_tolerance;
  }
  std::sort(lateness.begin(), lateness.end());
  return FormatDuration(length) + ": late by " + FormatDuration(lateness[lateness.size() / 2]) +
         " (median), " + FormatDuration(lateness[lateness.size() * 99 / 100]) + " (p99), " +
         FormatDuration(lateness.back()) + " (worst); " +
         FormatPercent(100.0 * static_cast<double>(late_beyond_tolerance) / static_cast<double>(count), 1) +
         " of " + std::to_string(count) + " sleeps more than 10 % late";
}

}  // namespace

void PrintMachine(const std::vector<Speed>& speeds) {
  utsname system{};
  uname(&system);
  std::cout << "Machine: " << ProcessorName() << ", " << std::thread::hardware_concurrency() << " CPUs, "
            << system.sysname << ' ' << system.release << ", clock source "
            << FirstLineOf("/sys/devices/system/clocksource/clocksource0/current_clocksource")
            << ", load average " << LoadAverage() << ".\n"
            << "Timer, clock_nanosleep to a deadline with 1 ns slack, for 300 µs and each CharDelay up to "
            << FormatDuration(LongestTimedDelay) << ":\n";
  prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
  std::vector<Duration> lengths = {ShortestCharDelay};
  for (const Speed& speed : speeds) {
    if (speed.CharDelay() <= LongestTimedDelay && speed.CharDelay() != ShortestCharDelay) {
      lengths.push_back(speed.CharDelay());
    }
  }
  for (const Duration length : lengths) std::cout << "  " << TimerLateness(length) << '\n';
  std::cout << '\n';
}

void PrintLoadAtEnd() {
  std::cout << "Load average after the rounds: " << LoadAverage() << ".\n\n";
}

}  // namespace grolk::bench
