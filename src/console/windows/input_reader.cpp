// Input that is not a console's, read on a thread of its own.
#include "console/windows/input_reader.h"

#include <system_error>
#include <utility>

namespace grolk {

// What the reader's thread and the program share; the thread keeps it for
// as long as it runs.
struct InputReader::Shared {
  explicit Shared(WindowsCalls& system) : calls(system), event(system.MakeEvent(FALSE)) {}
  ~Shared() {
    if (event != nullptr) calls.CloseObject(event);
  }
  Shared(const Shared&) = delete;
  Shared& operator=(const Shared&) = delete;

  WindowsCalls& calls;
  const HANDLE event;
  std::mutex mutex;
  std::condition_variable taken;
  std::optional<InputChunk> chunk;
  bool stopping = false;
};

InputReader::InputReader(WindowsCalls& calls, HANDLE input)
    : shared_(std::make_shared<Shared>(calls)) {
  if (shared_->event == nullptr) {
    throw std::system_error(static_cast<int>(::GetLastError()), std::system_category(), "event");
  }
  thread_ = std::thread(&InputReader::Read, std::ref(calls), input, shared_);
}

InputReader::~InputReader() {
  {
    const std::lock_guard lock(shared_->mutex);
    shared_->stopping = true;
  }
  shared_->taken.notify_all();
  thread_.detach();
}

HANDLE InputReader::event() const { return shared_->event; }

std::optional<InputChunk> InputReader::Take() {
  std::optional<InputChunk> chunk;
  {
    const std::lock_guard lock(shared_->mutex);
    chunk = std::exchange(shared_->chunk, std::nullopt);
  }
  shared_->taken.notify_all();
  return chunk;
}

// The thread: reads a chunk, hands it over, waits until it is taken; ends
// after handing over the end.
void InputReader::Read(WindowsCalls& calls, HANDLE input, const std::shared_ptr<Shared>& shared) {
  for (;;) {
    InputChunk chunk;
    chunk.bytes.resize(ChunkSize);
    DWORD read = 0;
    const BOOL succeeded = calls.ReadBytes(input, chunk.bytes.data(), ChunkSize, read);
    chunk.bytes.resize(succeeded != 0 ? read : 0);
    chunk.ended = chunk.bytes.empty();
    chunk.arrived_at = calls.Now();
    const bool ended = chunk.ended;
    std::unique_lock lock(shared->mutex);
    shared->chunk = std::move(chunk);
    calls.SignalEvent(shared->event);
    shared->taken.wait(lock, [&] { return !shared->chunk || shared->stopping; });
    if (ended || shared->stopping) return;
  }
}

}  // namespace grolk
