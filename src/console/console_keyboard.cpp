// The console's keyboard: the key intake and its ESC window over the
// platform's one wait, and the keyboard protocol's detection and push.
#include "console/console_keyboard.h"

#include <algorithm>
#include <utility>

#include "console/program_exit.h"

namespace grolk {

ConsoleKeyboard::ConsoleKeyboard(Platform& platform, KeyboardListener& listener, Duration answer_timeout)
    : platform_(platform), latest_moment_(platform.Now()), listener_(listener) {
  if (platform_.keyboard_kind() != KeyboardKind::AnsweringTerminal ||
      platform_.output_kind() != OutputKind::Screen) {
    return;
  }
  platform_.Write(KeyboardProtocolQuery);
  detector_.emplace(latest_moment_, answer_timeout);
}

KeyText ConsoleKeyboard::PollKeyboard() {
  TakeIn(KeyIntake::Extent::AllBytes);
  WaitOutEscapeWindow();
  KeyText key = intake_.Take();
  holds_nothing_ = intake_.empty() && !detector_;
  return key;
}

KeyText ConsoleKeyboard::WaitForKey() {
  for (;;) {
    TakeIn(KeyIntake::Extent::UntilAKeyWaits);
    if (intake_.any_key_waiting()) return intake_.Take();
    if (input_ended_) throw ProgramExit{0};
    Await(Deadline());
  }
}

[[gnu::hot]] void ConsoleKeyboard::WaitUntil(TimePoint deadline) {
  for (;;) {
    const Wake::Cause cause = Await(deadline);
    if (cause == Wake::Cause::Deadline) {
      read_to_deadline_ = true;
      return;
    }
    // Keys that arrive during a wait are decoded as they come, so that the
    // queue stays bounded however many arrive; they act at the next poll.
    if (cause == Wake::Cause::Keys) {
      intake_.Decode(KeyIntake::Extent::AllBytes);
      if (latest_moment_ >= deadline) return;
    }
  }
}

void ConsoleKeyboard::DiscardWaitingKeys() {
  TakeIn(KeyIntake::Extent::AllBytes);
  intake_.Discard();
}

std::string_view ConsoleKeyboard::hand_back() const {
  return protocol_pushed_ ? KeyboardProtocolPop : std::string_view();
}

// Takes the keyboard's bytes into the key queue: the bytes kept undecoded
// first, then whatever the keyboard has waiting, until a key waits or, for
// AllBytes, until the keyboard has nothing more (at most MaxBytesPerIntake
// bytes). Right after a wait that watched the keyboard to its deadline it
// asks the keyboard nothing: that wait read every byte that came, and one
// that comes after it is read by the next wait the moment it arrives, to
// act at the look after that, one character later at most.
void ConsoleKeyboard::TakeIn(KeyIntake::Extent extent) {
  const bool read_already = std::exchange(read_to_deadline_, false);
  const std::size_t arrived_before = bytes_arrived_;
  for (;;) {
    intake_.Decode(extent);
    if (extent == KeyIntake::Extent::UntilAKeyWaits && intake_.any_key_waiting()) return;
    if (read_already || input_ended_ || bytes_arrived_ - arrived_before >= MaxBytesPerIntake) break;
    if (Await(AlreadyPast) == Wake::Cause::Deadline) break;
  }
  ExpireHeldBytes(extent);
}

// The one wait, through the platform, and what it brought. Inlined: every
// character's wait comes here.
[[gnu::always_inline]] inline Wake::Cause ConsoleKeyboard::Await(std::optional<TimePoint> deadline) {
  Wake wake = platform_.Wait(deadline);
  // A wait that reached its deadline ended at it or later, whatever time
  // the platform stamped on it.
  if (wake.cause == Wake::Cause::Deadline && deadline) latest_moment_ = std::max(latest_moment_, *deadline);
  latest_moment_ = std::max(latest_moment_, wake.arrived_at);
  const Wake::Cause cause = wake.cause;
  if (cause != Wake::Cause::Deadline) ActOn(std::move(wake));
  return cause;
}

// What a wait brought besides its deadline: bytes for the queue, the
// keyboard's end, or a screen to draw again.
[[gnu::cold]] void ConsoleKeyboard::ActOn(Wake wake) {
  switch (wake.cause) {
    case Wake::Cause::Keys:
      Arrive(std::move(wake.bytes), wake.arrived_at);
      break;
    case Wake::Cause::InputEnded:
      input_ended_ = true;
      // No answer can come any more: what the detector holds is keys.
      if (detector_) {
        detector_->Expire(TimePoint::max());
        TakeFromDetector();
      }
      break;
    case Wake::Cause::Resized:
    case Wake::Cause::Resumed:
      listener_.RedrawScreen();
      break;
    case Wake::Cause::ResumedAfterHandBack:
      Resume();
      break;
    case Wake::Cause::Deadline:
      break;
  }
}

// Keeps bytes that arrived: through the detector while the answers to the
// query are awaited, straight into the queue otherwise.
void ConsoleKeyboard::Arrive(std::string bytes, TimePoint arrived_at) {
  holds_nothing_ = false;
  bytes_arrived_ += bytes.size();
  if (!detector_) {
    intake_.Arrive(std::move(bytes), arrived_at);
    return;
  }
  detector_->Feed(bytes, arrived_at);
  TakeFromDetector();
}

// Queues the keys the detector has set apart; once it has decided, pushes
// the protocol's flags where the terminal speaks it.
void ConsoleKeyboard::TakeFromDetector() {
  holds_nothing_ = false;
  for (ArrivedBytes& keys : detector_->TakeKeys()) intake_.Arrive(std::move(keys.bytes), keys.arrived_at);
  if (detector_->support() == KeyboardProtocolSupport::Undecided) return;
  protocol_supported_ = detector_->support() == KeyboardProtocolSupport::Supported;
  detector_.reset();
  if (!protocol_supported_) return;
  PushKeyboardProtocol();
  listener_.KeyboardHandBackChanged(hand_back());
}

// After the terminal was handed back: the flags pushed again, the platform
// given the hand-back anew, the screen drawn again.
void ConsoleKeyboard::Resume() {
  protocol_pushed_ = false;
  if (protocol_supported_) PushKeyboardProtocol();
  listener_.KeyboardHandBackChanged(hand_back());
  listener_.RedrawScreen();
}

void ConsoleKeyboard::PushKeyboardProtocol() {
  platform_.Write(KeyboardProtocolPush);
  protocol_pushed_ = true;
}

// Lets go of held bytes whose time has passed: those the detector held once
// the answer timeout has passed, then pending bytes whose ESC window has
// passed; once the keyboard has ended no byte can follow, so a pending ESC
// is complete at once.
void ConsoleKeyboard::ExpireHeldBytes(KeyIntake::Extent extent) {
  if (detector_) {
    detector_->Expire(platform_.Now());
    TakeFromDetector();
    intake_.Decode(extent);
  }
  if (!intake_.Deadline()) return;
  if (input_ended_) {
    intake_.ExpireAll();
  } else {
    intake_.Expire(platform_.Now());
  }
}

// A lone ESC taken in last may be the start of a longer key: give the rest
// its short window, so that the ESC key is reported without delay once the
// window has passed. Waits one window at most, however long a key grows.
void ConsoleKeyboard::WaitOutEscapeWindow() {
  // Nearly every poll finds nothing pending: it then reads no clock.
  if (intake_.any_key_waiting() || !intake_.Deadline()) return;
  const TimePoint limit = platform_.Now() + KeyDecoder::EscapeWindow;
  while (!intake_.any_key_waiting()) {
    const auto deadline = intake_.Deadline();
    if (!deadline || platform_.Now() >= limit) return;
    Await(std::min(*deadline, limit));
    TakeIn(KeyIntake::Extent::AllBytes);
  }
}

// When the held bytes complete by themselves: a pending ESC's window, or
// the end of the wait for the query's answers.
std::optional<TimePoint> ConsoleKeyboard::Deadline() const {
  std::optional<TimePoint> deadline = intake_.Deadline();
  if (detector_ && (!deadline || detector_->Deadline() < *deadline)) deadline = detector_->Deadline();
  return deadline;
}

}  // namespace grolk
