// Input that is not a console's (a pipe, a file), read on a thread of its
// own, so that the one wait can wait for it as for a console.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "console/clock_types.h"
#include "console/windows/windows_calls.h"

namespace grolk {

// What the reader read: bytes with the moment they were read, or the end.
struct InputChunk {
  std::string bytes;
  TimePoint arrived_at{};
  bool ended = false;
};

// Reads a pipe or a file one chunk at a time on a thread and signals an
// event whenever a chunk waits; the next chunk is read only once this one
// is taken, so that memory stays bounded whatever the input holds. A
// failed read is the input's end, as a broken pipe is.
class InputReader {
 public:
  // Throws std::system_error when no event can be made.
  InputReader(WindowsCalls& calls, HANDLE input);
  // Leaves a thread still blocked in a read to end with the process.
  ~InputReader();
  InputReader(const InputReader&) = delete;
  InputReader& operator=(const InputReader&) = delete;

  // Signalled when a chunk waits.
  HANDLE event() const;
  // The chunk that waits, if any, and lets the thread read the next.
  std::optional<InputChunk> Take();

  // The most bytes one chunk holds.
  static constexpr DWORD ChunkSize = 4096;

 private:
  struct Shared;
  static void Read(WindowsCalls& calls, HANDLE input, const std::shared_ptr<Shared>& shared);

  std::shared_ptr<Shared> shared_;
  std::thread thread_;
};

}  // namespace grolk
