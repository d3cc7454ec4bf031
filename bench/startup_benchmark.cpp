// The start-up benchmark: how long the real program takes, from its exec to
// the banner on the screen, on terminals that answer its keyboard protocol
// query in each of the ways terminals do. Target: the banner within 150 ms
// even on a terminal that answers nothing.

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "console/keyboard_protocol.h"
#include "pacing/pty_session.h"

namespace grolk::bench {
namespace {

using std::chrono::milliseconds;

constexpr std::string_view BannerStart = "GROLK POETRY GENERATOR";
constexpr milliseconds BannerTarget{150};
constexpr milliseconds GiveUpAfter{5000};

// A terminal by what it answers to the query.
struct Terminal {
  const char* name;
  std::string_view answer;
};
constexpr Terminal Terminals[] = {
    {"answers nothing", ""},
    {"answers the device attributes only", "\x1b[?62;22c"},
    {"speaks the keyboard protocol", "\x1b[?0u\x1b[?62;22c"},
};

// One start of the program on `terminal`: the time from its exec to the
// banner's first byte on the screen.
Duration TimeToBanner(const Terminal& terminal) {
  PtySession session({.command = {GROLK_PROGRAM_PATH}, .standard_input = std::nullopt,
                      .echo = Echo::Off});
  const TimePoint give_up = Clock::now() + GiveUpAfter;
  std::string output;
  bool answered = false;
  for (;;) {
    const auto chunk = session.Read(give_up);
    if (!chunk) throw std::runtime_error("no banner");
    output += chunk->bytes;
    if (!answered && output.find(KeyboardProtocolQuery) != std::string::npos) {
      if (!terminal.answer.empty()) session.Send(terminal.answer);
      answered = true;
    }
    if (output.find(BannerStart) != std::string::npos) return chunk->time - session.exec_time();
  }
}

double Milliseconds(Duration duration) {
  return std::chrono::duration<double, std::milli>(duration).count();
}

// Times `rounds` starts on each terminal and prints the median and the
// worst against the target.
void Run(int rounds) {
  for (const Terminal& terminal : Terminals) {
    std::vector<Duration> times;
    for (int round = 0; round < rounds; ++round) times.push_back(TimeToBanner(terminal));
    std::sort(times.begin(), times.end());
    const Duration worst = times.back();
    std::cout << "banner after exec, terminal that " << terminal.name << ": median "
              << Milliseconds(times[times.size() / 2]) << " ms, worst " << Milliseconds(worst)
              << " ms over " << rounds << " starts (target " << BannerTarget.count() << " ms: "
              << (worst <= BannerTarget ? "met" : "missed") << ")\n";
  }
}

}  // namespace
}  // namespace grolk::bench

int main(int argc, char** argv) {
  int rounds = 20;
  if (argc == 3 && std::string_view(argv[1]) == "--rounds") {
    rounds = std::max(1, std::atoi(argv[2]));
  } else if (argc != 1) {
    std::cerr << "usage: grolk_startup_benchmark [--rounds N]\n";
    return 2;
  }
  try {
    grolk::bench::Run(rounds);
    return 0;
  } catch (const std::exception& error) {
    std::cerr << "grolk_startup_benchmark: " << error.what() << "\n";
    return 2;
  }
}
