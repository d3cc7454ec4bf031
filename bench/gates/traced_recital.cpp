// grolk's recital, or the floor typist's, under a tracer on a pseudo-terminal of the gates' own.
#include "gates/traced_recital.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "gates/scratch_folder.h"
#include "pacing/delays.h"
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

// Reads until `characters` have been typed after `first`.
void ReadCharacters(PtySession& session, Transcript& transcript, std::size_t first, std::size_t characters) {
  ReadUntil(session, transcript, Clock::now() + AnswerTimeout + SlowestCharacter * static_cast<long long>(characters),
            "the last character", [&] { return transcript.text().size() >= first + characters; });
}

// The tracer's command in an environment of TERM alone, so that the
// process starts alike wherever and by whomever it is run: what lies at the
// top of its stack (the environment, the program's path) places everything
// below it, and with it the cache lines a character touches.
std::vector<std::string> InFixedEnvironment(std::vector<std::string> tracer) {
  tracer.insert(tracer.begin(), {"env", "-i", "TERM=xterm"});
  return tracer;
}

std::size_t RunGrolk(std::vector<std::string> command, const GateSubject& subject, std::size_t characters) {
  // grolk is run by a link of a fixed length in a folder of the gate's own,
  // for the same reason, whatever the checkout's path.
  const ScratchFolder folder;
  const std::string program = folder.File("grolk");
  std::filesystem::create_symlink(std::filesystem::absolute(subject.program), program);
  command.insert(command.end(), {program, "--speed=" + subject.speed, "--seed=" + std::string(GateSeed)});
  PtySession session({command, std::nullopt, Echo::Kept});
  Transcript transcript;
  const std::string& text = transcript.text();
  ReadUntil(session, transcript, Clock::now() + StartupTimeout, "the warning",
            [&] { return Contains(text, WarningMarker); });
  const std::size_t first = text.find(WarningMarker) + WarningMarker.size();
  ReadCharacters(session, transcript, first, characters);
  session.Send(EscapeKey);
  ReadUntil(session, transcript, Clock::now() + AnswerTimeout, "the farewell",
            [&] { return Contains(text, FarewellEnd, first); });
  const std::size_t typed = text.find(FarewellStart, first) - first;
  session.Send(EndKey);
  ReadToEnd(session, transcript, Clock::now() + AnswerTimeout);
  EndedNormally(session.Wait(Clock::now() + AnswerTimeout), command.front());
  return typed;
}

// grolk's poem at the gates' seed, as --print writes it: enough lines for
// any gate's characters.
std::string PrintedPoem(const std::string& program) {
  const std::string command = "'" + program + "' --print --lines=200 --seed=" + std::string(GateSeed);
  FILE* output = popen(command.c_str(), "r");
  if (output == nullptr) throw std::runtime_error("cannot run " + command);
  std::string poem;
  std::array<char, 4096> buffer;
  for (std::size_t got; (got = std::fread(buffer.data(), 1, buffer.size(), output)) > 0;) poem.append(buffer.data(), got);
  if (pclose(output) != 0 || poem.empty()) throw std::runtime_error(command + " failed");
  return poem;
}

std::size_t RunFloor(std::vector<std::string> command, const GateSubject& subject, std::size_t characters) {
  const auto char_delay = grolk::CharDelay(std::stof(subject.speed));
  command.insert(command.end(), {GROLK_FLOOR_TYPIST_PATH, std::to_string((char_delay * DelayUnit).count()),
                                 std::to_string((grolk::LinePause(char_delay) * DelayUnit).count())});
  PtySession session({command, PrintedPoem(subject.program), Echo::Off});
  Transcript transcript;
  ReadUntil(session, transcript, Clock::now() + StartupTimeout, "the first character",
            [&] { return !transcript.text().empty(); });
  ReadCharacters(session, transcript, 0, characters);
  session.Interrupt();
  ReadToEnd(session, transcript, Clock::now() + AnswerTimeout);
  session.Wait(Clock::now() + AnswerTimeout);
  return transcript.text().size();
}

}  // namespace

std::size_t RunTraced(std::vector<std::string> tracer, const GateSubject& subject, std::size_t characters) {
  if (subject.typist == Typist::Floor) return RunFloor(InFixedEnvironment(std::move(tracer)), subject, characters);
  return RunGrolk(InFixedEnvironment(std::move(tracer)), subject, characters);
}

}  // namespace grolk::bench
