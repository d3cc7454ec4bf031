// The gates that do not wander: user instructions, cache lines and system calls per typed character.
#include "gates/gate_checks.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <stdexcept>
#include <vector>

#include "gates/scratch_folder.h"
#include "gates/trace_logs.h"
#include "gates/traced_recital.h"
#include "pacing/figure_format.h"

namespace grolk::bench {

namespace {

// The committed figure of user instructions per typed character, as this
// gate measured it when the figure was last set; a build may take at most
// 10 % more. Lower it when a change takes fewer for good.
constexpr double CommittedInstructions = 658;
constexpr double InstructionAllowance = 1.1;
// What a character should come to once a character inside a line is only
// stored, sent as its byte and followed by one deadline and one wait.
constexpr double InstructionGoal = 600;
// The two recitals whose difference gives the cost of a character alone,
// without the start and the farewell.
constexpr std::size_t ShortRecital = 100;
constexpr std::size_t LongRecital = 400;

// Lines between two character writes: the limit, and the goal (about 1.03×
// the floor typist's CPU at some 75 ns a cold line).
constexpr std::size_t MostCacheLines = 100;
constexpr std::size_t CacheLineGoal = 85;

// A character's calls: its write and one wait.
constexpr std::size_t CallsPerCharacter = 2;

// Characters typed before the stop key, and of them the first ones judged:
// those long before the key, which arrives during a wait and ends it early.
constexpr std::size_t JudgedRecital = 300;
constexpr std::size_t JudgedCharacters = 200;

// The speed and seed a figure was measured at.
std::string Conditions(const GateSubject& subject) {
  return "speed " + subject.speed + ", seed " + std::string(GateSeed);
}

// Opens a trace file the tracer wrote; throws when it is not there.
std::ifstream OpenTrace(const std::string& path) {
  std::ifstream file(path);
  if (!file) throw std::runtime_error("the tracer wrote no " + path);
  return file;
}

// Throws unless `tool` can be run.
void RequireTool(const std::string& tool) {
  if (!OnPath(tool)) throw MissingTool(tool + " is not installed (apt-get install " + tool + ")");
}

// The first `count` of `figures`; throws when there are fewer.
template <typename Figure>
std::vector<Figure> Judged(std::vector<Figure> figures, std::size_t count, const std::string& what) {
  if (figures.size() < count) {
    throw std::runtime_error("only " + std::to_string(figures.size()) + " characters inside a line in the " +
                             what + " log, not " + std::to_string(count));
  }
  figures.resize(count);
  return figures;
}

// The lower median.
std::size_t Median(std::vector<std::size_t> values) {
  std::sort(values.begin(), values.end());
  return values[(values.size() - 1) / 2];
}

// The user instructions and typed characters of one recital under callgrind.
struct InstructionCount {
  long long instructions = 0;
  std::size_t characters = 0;
};

InstructionCount CountInstructions(const GateSubject& subject, const ScratchFolder& folder,
                                   std::size_t characters) {
  const std::string output = folder.File("callgrind." + std::to_string(characters));
  const std::size_t typed = RunTraced(
      {"valgrind", "--tool=callgrind", "--log-file=" + output + ".log", "--callgrind-out-file=" + output},
      subject, characters);
  std::ifstream file = OpenTrace(output);
  const auto total = CallgrindTotal(file);
  if (!total) throw std::runtime_error("callgrind's output has no total");
  return {*total, typed};
}

// The result of a gate on `subject`: judged for grolk, a figure alone for
// the floor typist.
GateResult Result(const GateSubject& subject, std::string figure, std::string limit, bool within) {
  if (subject.typist == Typist::Floor) return {std::move(figure), "", true};
  return {std::move(figure), std::move(limit), within};
}

}  // namespace

GateResult CheckInstructions(const GateSubject& subject) {
  RequireTool("valgrind");
  const ScratchFolder folder;
  const InstructionCount short_run = CountInstructions(subject, folder, ShortRecital);
  const InstructionCount long_run = CountInstructions(subject, folder, LongRecital);
  if (long_run.characters <= short_run.characters) throw std::runtime_error("the long recital typed no more");
  const double per_character = static_cast<double>(long_run.instructions - short_run.instructions) /
                               static_cast<double>(long_run.characters - short_run.characters);
  const double limit = CommittedInstructions * InstructionAllowance;
  return Result(subject,
                Fixed(per_character, 0) + " user instructions per typed character (callgrind, " + Conditions(subject) +
                    ": the difference between runs of " + std::to_string(short_run.characters) + " and " +
                    std::to_string(long_run.characters) + " characters)",
                "at most " + Fixed(limit, 0) + ", " + Fixed(InstructionAllowance, 1) + "× the committed " +
                    Fixed(CommittedInstructions, 0) + "; goal " + Fixed(InstructionGoal, 0),
                per_character <= limit);
}

GateResult CheckCacheLines(const GateSubject& subject) {
  RequireTool("valgrind");
  const ScratchFolder folder;
  const std::string log = folder.File("lackey.log");
  RunTraced({"valgrind", "--tool=lackey", "--trace-mem=yes", "--trace-syscalls=yes", "--log-file=" + log},
            subject, JudgedRecital);
  std::ifstream file = OpenTrace(log);
  const auto judged = Judged(LinesBetweenCharacterWrites(file), JudgedCharacters, "lackey");
  std::vector<std::size_t> total, code, data;
  for (const LinesTouched& lines : judged) {
    total.push_back(lines.Total());
    code.push_back(lines.code);
    data.push_back(lines.data);
  }
  const std::size_t median = Median(total);
  return Result(subject,
                std::to_string(median) +
                    " distinct 64-byte cache lines between two writes of characters inside a line (lackey, " +
                    Conditions(subject) + ": the median of " + std::to_string(judged.size()) + " characters; code " +
                    std::to_string(Median(code)) + " and data " + std::to_string(Median(data)) +
                    " in medians of their own)",
                "at most " + std::to_string(MostCacheLines) + "; goal " + std::to_string(CacheLineGoal),
                median <= MostCacheLines);
}

GateResult CheckSystemCalls(const GateSubject& subject) {
  RequireTool("strace");
  const ScratchFolder folder;
  const std::string log = folder.File("strace.log");
  RunTraced({"strace", "-o", log}, subject, JudgedRecital);
  std::ifstream file = OpenTrace(log);
  const auto judged = Judged(CallsBetweenCharacterWrites(file), JudgedCharacters, "strace");
  std::map<std::size_t, std::size_t> characters_by_calls;
  for (const std::size_t calls : judged) ++characters_by_calls[calls];
  std::string counts;
  for (const auto& [calls, characters] : characters_by_calls) {
    counts += (counts.empty() ? "" : ", ") + std::to_string(characters) + " characters with " +
              std::to_string(calls);
  }
  // A character whose deadline had passed by the time it was written (a
  // typist woken a whole interval late, as a busy machine under strace may
  // wake it) is not waited for: it makes the write alone. One more call
  // than the two is a fault wherever it comes.
  return Result(subject,
                "system calls between two writes of characters inside a line (strace, " + Conditions(subject) +
                    "): " + counts,
                "exactly " + std::to_string(CallsPerCharacter) + " for the median character, at most " +
                    std::to_string(CallsPerCharacter) + " for any",
                Median(judged) == CallsPerCharacter && characters_by_calls.rbegin()->first <= CallsPerCharacter);
}

}  // namespace grolk::bench
