// grolk's recital under a tracer, on a pseudo-terminal of the gates' own.
#include "gates/traced_recital.h"

#include "pacing/pty_session.h"
#include "pacing/session_reading.h"
#include "pacing/transcript.h"

namespace grolk::bench {

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// Under valgrind the program starts some hundred times slower than alone,
// and its characters may lag behind their schedule.
constexpr Duration StartupTimeout = seconds(120);
constexpr Duration AnswerTimeout = seconds(60);
constexpr Duration SlowestCharacter = milliseconds(100);

}  // namespace

std::size_t RunTracedRecital(std::vector<std::string> tracer, const std::string& program,
                             std::size_t characters) {
  std::vector<std::string> command = std::move(tracer);
  command.insert(command.end(), {program, "--speed=" + std::string(GateSpeed), "--seed=" + std::string(GateSeed)});
  PtySession session({command, std::nullopt, Echo::Kept});
  Transcript transcript;
  const std::string& text = transcript.text();
  ReadUntil(session, transcript, Clock::now() + StartupTimeout, "the warning",
            [&] { return Contains(text, WarningMarker); });
  const std::size_t first = text.find(WarningMarker) + WarningMarker.size();
  ReadUntil(session, transcript, Clock::now() + AnswerTimeout + SlowestCharacter * static_cast<long long>(characters),
            "the last character", [&] { return text.size() >= first + characters; });
  session.Send(EscapeKey);
  ReadUntil(session, transcript, Clock::now() + AnswerTimeout, "the farewell",
            [&] { return Contains(text, FarewellEnd, first); });
  const std::size_t typed = text.find(FarewellStart, first) - first;
  session.Send(EndKey);
  ReadToEnd(session, transcript, Clock::now() + AnswerTimeout);
  EndedNormally(session.Wait(Clock::now() + AnswerTimeout), command.front());
  return typed;
}

}  // namespace grolk::bench
