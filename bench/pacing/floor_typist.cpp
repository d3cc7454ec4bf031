// The floor typist: the least a paced typist costs, for comparison.
#include "pacing/floor_typist.h"

#include <poll.h>
#include <sys/prctl.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>

#include "console/delay_schedule.h"

namespace grolk::bench {

namespace {

constexpr std::string_view LineEnd = "\r\n";

void WriteOut(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) _exit(1);
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

// Looks for a key without waiting, as the program does after each character.
void PollKeyboard() {
  pollfd terminal{STDOUT_FILENO, POLLIN, 0};
  poll(&terminal, 1, 0);
}

// Sleeps `length` on the program's own fixed schedule, to an absolute deadline.
void Pause(DelaySchedule& schedule, Duration length) {
  const auto deadline = schedule.NextDeadline(Clock::now(), length).time_since_epoch();
  const auto whole_seconds = std::chrono::floor<std::chrono::seconds>(deadline);
  const timespec wake{static_cast<time_t>(whole_seconds.count()),
                      static_cast<long>(std::chrono::nanoseconds(deadline - whole_seconds).count())};
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &wake, nullptr) == EINTR) {
  }
}

}  // namespace

int RunFloorTypist(Duration char_delay, Duration line_pause) {
  const std::string text(std::istreambuf_iterator<char>(std::cin), {});
  if (text.empty()) return 1;
  // Lowered like the program's, so that both are woken as promptly.
  prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
  bool first_line = true;
  DelaySchedule schedule;
  for (;;) {
    for (std::size_t index = 0; index < text.size(); ++index) {
      if (text[index] != '\n') {
        WriteOut(std::string_view(&text[index], 1));
        PollKeyboard();
        Pause(schedule, char_delay);
        continue;
      }
      WriteOut(LineEnd);
      // The line ends of a stanza break come together, then one pause.
      if (index + 1 < text.size() && text[index + 1] == '\n') continue;
      if (!first_line) Pause(schedule, line_pause);
      first_line = false;
    }
  }
}

}  // namespace grolk::bench
