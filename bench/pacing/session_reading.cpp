// Reading a program's output into its transcript, until a text shows or the end.
#include "pacing/session_reading.h"

#include <sys/wait.h>

namespace grolk::bench {

TimePoint ReadToEnd(PtySession& session, Transcript& transcript, TimePoint deadline) {
  while (const auto chunk = session.Read(deadline)) transcript.Feed(*chunk);
  if (!session.closed()) throw std::runtime_error("timed out waiting for the program to end");
  return *session.closed_time();
}

ExitReport EndedNormally(ExitReport report, std::string_view program) {
  if (!WIFEXITED(report.wait_status) || WEXITSTATUS(report.wait_status) != 0) {
    throw std::runtime_error(std::string(program) + " did not end with status 0");
  }
  return report;
}

}  // namespace grolk::bench
