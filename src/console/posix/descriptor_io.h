#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "console/clock_types.h"

namespace grolk {

// How writing to a descriptor ended.
enum class WriteOutcome { Written, Gone };

// Writes all of `bytes` to `fd`, resuming after short writes. Calls
// `on_interrupt` each time a signal interrupts the write; it may throw to
// abandon the rest. Returns Gone when the reader has gone away (EIO, EPIPE);
// throws std::system_error on any other failure.
WriteOutcome WriteAll(int fd, std::string_view bytes, const std::function<void()>& on_interrupt);

// What one read of the bytes waiting on a descriptor found.
struct ReadResult {
  enum class Status { Data, NothingWaiting, EndOfFile, Failed };
  Status status = Status::NothingWaiting;
  std::string bytes;
};

// Reads once from `fd`, which poll() has just reported ready, so the read
// does not block; an interrupted read is NothingWaiting.
ReadResult ReadOnce(int fd);

// Empties a non-blocking descriptor (the wake-up pipe), discarding its bytes.
void Drain(int fd);

// The poll() timeout that waits until `deadline` and never wakes before it:
// whole milliseconds, rounded up; -1 without a deadline.
int PollTimeout(std::optional<TimePoint> deadline, TimePoint now);

}  // namespace grolk
