// One row of the pacing table: a program at a speed, its figures and targets.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "pacing/benchmark_options.h"
#include "pacing/pacing_figures.h"

namespace grolk::bench {

// Which program a table row measures.
enum class Subject { Grolk, Floor, Pv };

// One target checked on a row, with the figure it was checked on.
struct TargetCheck {
  std::string description;
  Reading reading = Reading::Missed;
  std::string measured;
};

// A table row: one program at one speed.
struct Row {
  Speed speed;
  Subject subject = Subject::Grolk;
  std::string label;
  Duration nominal{};
  PacingFigures figures;
  // On the program's rows: its figures over the floor typist's at the
  // same speed, and the targets checked.
  std::optional<AgainstFloor> against_floor;
  std::vector<TargetCheck> targets;
};

}  // namespace grolk::bench
