// The program run in the web page: the page's platform behind the Console.
#include "console/web/page_platform.h"

#include <emscripten/emscripten.h>

#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "console/platform.h"
#include "console/program_exit.h"

// The page's side, in grolkPage (page.js).
EM_JS(void, grolk_page_write, (const char* bytes, int length), {
  grolkPage.write(HEAPU8.slice(bytes, bytes + length));
});

EM_JS(void, grolk_page_bell, (), { grolkPage.bell(); });

// Copies the oldest keyboard bytes (at most `capacity`) into `bytes` and
// their arrival time into `arrived_at`; returns how many, 0 for none.
EM_JS(int, grolk_page_take_keys, (char* bytes, int capacity, double* arrived_at), {
  const chunk = grolkPage.takeKeys(capacity);
  if (chunk === null) return 0;
  HEAPU8.set(chunk.bytes, bytes);
  HEAPF64[arrived_at >> 3] = chunk.at;
  return chunk.bytes.length;
});

// Suspends the program until keyboard bytes arrive or `milliseconds` have
// passed (without limit when negative; below 1, for one task of the
// browser's); the browser has its thread meanwhile.
EM_ASYNC_JS(void, grolk_page_wait, (double milliseconds), {
  await grolkPage.wait(milliseconds);
});

// The local time of day from the browser's clock: hours, minutes, seconds
// and hundredths.
EM_JS(void, grolk_page_time_of_day, (int* fields), {
  const now = new Date();
  HEAP32[fields >> 2] = now.getHours();
  HEAP32[(fields >> 2) + 1] = now.getMinutes();
  HEAP32[(fields >> 2) + 2] = now.getSeconds();
  HEAP32[(fields >> 2) + 3] = Math.floor(now.getMilliseconds() / 10);
});

EM_JS(void, grolk_page_end, (), { grolkPage.end(); });

namespace grolk {
namespace {

using Milliseconds = std::chrono::duration<double, std::milli>;

// The most keyboard bytes one wake hands over; more stay for the next.
constexpr int KeyChunkCapacity = 256;

// The longest the program runs without giving the browser its thread back
// (even while keys keep arriving), well within one frame of 16 ms.
constexpr std::chrono::milliseconds LongestRun{4};

// Deadlines closer together than this come faster than the browser's
// timers can keep (a timer set from a timer is held to 4 ms) and than it
// can usefully draw: the program then gives the browser its thread once a
// frame and types every character that has come due in one write.
constexpr std::chrono::milliseconds ShortestTimedInterval{4};

// The pause, about one frame, between the batches of characters typed at
// deadlines that come faster than ShortestTimedInterval.
constexpr double FramePauseMs = 16.0;

// How far behind its schedule the program may fall and make the time up:
// a paused frame, or a stall of the browser's while it draws or collects
// garbage. A tab the browser holds back for longer (a hidden one) starts
// the schedule again rather than typing what it missed.
constexpr std::chrono::milliseconds PageCatchUp{100};

// A moment of performance.now() on the program's monotonic clock.
TimePoint FromPageTime(double milliseconds) {
  return TimePoint(std::chrono::duration_cast<TimePoint::duration>(Milliseconds(milliseconds)));
}

// The page as the console's platform: an 80x25 screen drawn by xterm.js,
// the keys typed into it, and the browser's clocks.
class PagePlatform final : public Platform {
 public:
  OutputKind output_kind() const override { return OutputKind::Screen; }

  // The page's terminal is asked nothing: its keys come as the page sends them.
  KeyboardKind keyboard_kind() const override { return KeyboardKind::PlainBytes; }

  TerminalSize Size() override { return PageSize; }

  // Keeps the bytes until the browser next has its thread: they reach
  // xterm.js together, in one write.
  void Write(std::string_view bytes) override { unshown_.append(bytes); }

  void SetHandBack(HandBackBytes bytes) override { hand_back_ = bytes.whole; }

  void Bell() override {
    Show();
    grolk_page_bell();
  }

  Wake Wait(std::optional<TimePoint> deadline) override {
    if (Now() - last_pause_ >= LongestRun) PauseFor(0.0);
    const bool batched = deadline && ComesFast(*deadline);
    for (;;) {
      if (std::optional<Wake> keys = TakeArrivedKeys()) return std::move(*keys);
      if (!deadline) {
        PauseFor(-1.0);
        continue;
      }
      const TimePoint now = Now();
      if (now >= *deadline) return Wake{Wake::Cause::Deadline, {}, now};
      PauseFor(batched ? FramePauseMs : Milliseconds(*deadline - now).count());
    }
  }

  Duration LongestCatchUp() const override { return PageCatchUp; }

  TimePoint Now() override { return FromPageTime(emscripten_get_now()); }

  TimeOfDay LocalTimeOfDay() override {
    int fields[4] = {};
    grolk_page_time_of_day(fields);
    return TimeOfDay{fields[0], fields[1], fields[2], fields[3]};
  }

  // Hands the screen back as every way out does: the cursor shown below
  // the text, and the page told that the program has ended.
  void HandBack() {
    Write(hand_back_);
    Show();
    grolk_page_end();
  }

 private:
  static constexpr TerminalSize PageSize{.rows = 25, .columns = 80};

  // Gives the browser its thread, with every byte written so far, until
  // keys arrive or `milliseconds` have passed (below 0: without limit;
  // below 1: for one task of its own).
  void PauseFor(double milliseconds) {
    Show();
    grolk_page_wait(milliseconds);
    last_pause_ = Now();
  }

  // Hands xterm.js the bytes written since it was last handed any.
  void Show() {
    if (unshown_.empty()) return;
    grolk_page_write(unshown_.data(), static_cast<int>(unshown_.size()));
    unshown_.clear();
  }

  // Whether `deadline` and the one before it each follow the one before
  // them by less than a timer can keep: the characters come fast. A single
  // short delay among longer ones (the pause after a line) is waited for
  // on its own. A deadline asked for again (a wait that keys ended) counts
  // once.
  bool ComesFast(TimePoint deadline) {
    if (deadline == AlreadyPast || deadline == last_deadline_) return fast_;
    const bool short_delay = deadline - last_deadline_ < ShortestTimedInterval;
    fast_ = short_delay && last_delay_short_;
    last_delay_short_ = short_delay;
    last_deadline_ = deadline;
    return fast_;
  }

  // The oldest keyboard bytes that have arrived, as a Keys wake.
  std::optional<Wake> TakeArrivedKeys() {
    std::array<char, KeyChunkCapacity> buffer{};
    double arrived_at = 0.0;
    const int length = grolk_page_take_keys(buffer.data(), KeyChunkCapacity, &arrived_at);
    if (length == 0) return std::nullopt;
    return Wake{Wake::Cause::Keys, std::string(buffer.data(), static_cast<std::size_t>(length)),
                FromPageTime(arrived_at)};
  }

  std::string hand_back_;
  // Bytes written that xterm.js has not been handed yet.
  std::string unshown_;
  // When the browser last had its thread.
  TimePoint last_pause_ = Now();
  // The latest deadline waited for, whether it came a short delay after the
  // one before, and whether the characters come fast.
  TimePoint last_deadline_{};
  bool last_delay_short_ = false;
  bool fast_ = false;
};

}  // namespace

int RunInPage(const std::function<void(Console&)>& program) {
  PagePlatform platform;
  int status = 0;
  try {
    Console console(platform);
    program(console);
  } catch (const ProgramExit& exit) {
    status = exit.status;
  }
  platform.HandBack();
  return status;
}

}  // namespace grolk
