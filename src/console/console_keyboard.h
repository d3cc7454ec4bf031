// The console's keyboard: the key intake and its ESC window over the
// platform's one wait, and the keyboard protocol's detection and push.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "console/clock_types.h"
#include "console/key_intake.h"
#include "console/keyboard_protocol.h"
#include "console/platform.h"

namespace grolk {

// What the keyboard hands on to the rest of the console from the waits it
// makes.
class KeyboardListener {
 public:
  virtual ~KeyboardListener() = default;
  // A wait ended with the screen to be drawn again in full (a resize, a
  // resume).
  virtual void RedrawScreen() = 0;
  // The bytes that hand the keyboard back are `bytes` now, and the
  // platform must be given the hand-back again (the protocol's flags were
  // pushed, or the platform handed the terminal back meanwhile).
  virtual void KeyboardHandBackChanged(std::string_view bytes) = 0;
};

// The keyboard as the console reads it: every wait of the console goes
// through it, and the bytes that arrive become keys, in order, at most
// KeyIntake::MaxWaitingKeys of them. On a keyboard that answers queries it
// asks once, at the start, whether the terminal speaks the keyboard
// protocol; until the answers have come (or the answer timeout has passed)
// every byte that can begin an answer is held, however the answer is split,
// and never becomes a key. Where the terminal speaks the protocol its flags
// are pushed, and again after every resume that followed a hand-back.
// Pure: bytes go out and come in through the Platform seam only.
class ConsoleKeyboard {
 public:
  // The most keyboard bytes one look at the keyboard reads, so that a
  // keyboard that never runs dry cannot hold the program up.
  static constexpr std::size_t MaxBytesPerIntake = 256 * 1024;

  // A keyboard over `platform`, telling `listener` what concerns the rest
  // of the console. Sends the keyboard protocol's query where the keyboard
  // answers queries, and waits for nothing: the answers are read as they
  // come, for `answer_timeout` at most.
  ConsoleKeyboard(Platform& platform, KeyboardListener& listener,
                  Duration answer_timeout = KeyboardProtocolDetector::AnswerTimeout);

  // Takes in everything the keyboard has sent (which, right after
  // WaitUntil, that wait has read already), waits out a lone ESC's window,
  // and returns the oldest waiting key, or "" when none is waiting.
  KeyText Poll() {
    // Nearly every poll comes right after a wait that read the keyboard to
    // its deadline and found nothing: with nothing kept and no answer
    // awaited, there is nothing to take in, expire or wait out.
    if (read_to_deadline_ && holds_nothing_) {
      read_to_deadline_ = false;
      return {};
    }
    return PollKeyboard();
  }
  // Waits for the next key and returns it; ends the program (status 0)
  // when the keyboard can deliver no more keys. Decodes the keyboard's
  // bytes only while no key waits, so every key typed ahead is kept.
  KeyText WaitForKey();
  // Waits until `deadline`, taking in the keys that arrive meanwhile with
  // their arrival times, but acting on none. Returns once the deadline has
  // come, or once bytes that arrived at or after it have been taken in.
  void WaitUntil(TimePoint deadline);
  // Takes in every key typed until now and forgets it.
  void DiscardWaitingKeys();
  // The latest moment the keyboard has seen on the monotonic clock: when
  // the last wait ended, or when it was made.
  TimePoint latest_moment() const { return latest_moment_; }
  // The bytes that hand the keyboard back: the protocol's pop while its
  // flags are pushed, else nothing.
  std::string_view hand_back() const;

 private:
  KeyText PollKeyboard();
  void TakeIn(KeyIntake::Extent extent);
  Wake::Cause Await(std::optional<TimePoint> deadline);
  void ActOn(Wake wake);
  void Arrive(std::string bytes, TimePoint arrived_at);
  void TakeFromDetector();
  void Resume();
  void PushKeyboardProtocol();
  void ExpireHeldBytes(KeyIntake::Extent extent);
  void WaitOutEscapeWindow();
  std::optional<TimePoint> Deadline() const;

  // What every character's poll and wait reads comes first, together.
  Platform& platform_;
  TimePoint latest_moment_;
  // True from the end of a wait that watched the keyboard to its deadline
  // until the next look at the keyboard, which then has nothing to read.
  bool read_to_deadline_ = false;
  // True from a poll that left nothing kept, with no answer awaited, until
  // bytes arrive: the intake is then empty.
  bool holds_nothing_ = false;
  bool protocol_supported_ = false;
  bool protocol_pushed_ = false;
  bool input_ended_ = false;
  // While the answers to the keyboard protocol's query are awaited.
  std::optional<KeyboardProtocolDetector> detector_;
  KeyIntake intake_;
  KeyboardListener& listener_;
  // Every byte that has arrived, counted, for the bound on one intake.
  std::size_t bytes_arrived_ = 0;
};

}  // namespace grolk
