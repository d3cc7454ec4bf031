// The progressive keyboard protocol at start: the bytes that ask the terminal
// for it, push and pop its flags, and the detector that reads the answers.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "console/clock_types.h"

namespace grolk {

// Asks for the keyboard protocol's flags (CSI ? u), then for the primary
// device attributes (CSI c). A terminal that speaks the protocol answers
// the first before the second; every terminal answers the second.
inline constexpr std::string_view KeyboardProtocolQuery = "\x1b[?u\x1b[c";
// Pushes flags 1, "disambiguate escape codes": every key that would
// otherwise begin with ESC, ESC itself too, arrives as one unambiguous
// sequence.
inline constexpr std::string_view KeyboardProtocolPush = "\x1b[>1u";
// Pops the flags pushed, leaving the terminal's as they were before.
inline constexpr std::string_view KeyboardProtocolPop = "\x1b[<u";
// The answers to the query: ESC [ ? and parameters, then the final byte of
// the flags answer (u) or of the device attributes answer (c).
inline constexpr std::string_view KeyboardProtocolAnswerIntroducer = "\x1b[?";
inline constexpr char FlagsAnswerEnd = 'u';
inline constexpr char DeviceAttributesAnswerEnd = 'c';

// Bytes read from the terminal and the moment they were read.
struct ArrivedBytes {
  std::string bytes;
  TimePoint arrived_at{};

  bool operator==(const ArrivedBytes&) const = default;
};

// What the detector has found out about the terminal.
enum class KeyboardProtocolSupport : unsigned char {
  Undecided,     // still waiting for the answers
  Supported,     // the flags answer came before the device attributes
  NotSupported,  // the device attributes alone, or no answer in time
};

// Reads the terminal's answers to KeyboardProtocolQuery from the bytes that
// arrive after it was sent, and decides whether the terminal speaks the
// protocol. Pure: bytes and their arrival times go in. Until it decides,
// bytes that can begin an answer are held, whatever the gaps between them;
// keys typed meanwhile are set apart, in order and with their arrival
// times, for the keyboard.
class KeyboardProtocolDetector {
 public:
  // How long after the query the detector waits for the answers, in all:
  // long enough for a slow link's answer, short enough that an ESC typed
  // on a terminal that never answers is not held for long.
  static constexpr std::chrono::milliseconds AnswerTimeout{1000};
  // The longest answer it reads; anything longer is no answer.
  static constexpr std::size_t MaxAnswerLength = 64;

  // Waits for the answers to a query sent at `sent_at`, for
  // `answer_timeout` at most.
  explicit KeyboardProtocolDetector(TimePoint sent_at, Duration answer_timeout = AnswerTimeout);

  // Takes bytes that arrived at `now`: answers are read, all other bytes
  // are set apart as keys. Decides NotSupported first if `now` is past the
  // deadline. Once decided, every byte is a key.
  void Feed(std::string_view bytes, TimePoint now);
  // Decides NotSupported once `now` has reached the deadline undecided.
  void Expire(TimePoint now);
  // What is known now.
  KeyboardProtocolSupport support() const { return support_; }
  // When the detector decides at the latest.
  TimePoint Deadline() const { return deadline_; }
  // Takes the bytes set apart as keys so far, oldest first.
  std::vector<ArrivedBytes> TakeKeys();

 private:
  // Takes one byte that arrived at `now`.
  void Consume(char byte, TimePoint now);
  // Whether `pending_` can still grow into an answer (ESC [ ? digits and
  // ";", then "u" or "c").
  bool IsAnswerStart() const;
  // Reads the complete answer in `pending_`.
  void ReadAnswer();
  // Sets `byte` apart as a key that arrived at `now`.
  void KeepKey(char byte, TimePoint now);
  // Sets the pending bytes apart as keys, as they arrived.
  void KeepPending();
  // Ends the wait with `support`; any pending bytes become keys.
  void Decide(KeyboardProtocolSupport support);

  TimePoint deadline_;
  KeyboardProtocolSupport support_ = KeyboardProtocolSupport::Undecided;
  bool flags_answered_ = false;
  // The bytes that may still be an answer, and when each of them came.
  std::string pending_;
  std::vector<TimePoint> pending_arrivals_;
  std::vector<ArrivedBytes> keys_;
};

}  // namespace grolk
