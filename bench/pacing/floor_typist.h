// The floor typist: the least a paced typist costs, for comparison.
#pragma once

#include "pacing/pty_session.h"

namespace grolk::bench {

// The least a paced typist can do, for comparison with grolk: reads its text
// from standard input, then for each character writes it, polls the terminal
// for a key and sleeps `char_delay`; each line end is one write of CR LF,
// followed by `line_pause` after every line but the first. Its sleeps keep
// grolk's own fixed schedule. Runs until a signal ends it; returns the exit
// status.
int RunFloorTypist(Duration char_delay, Duration line_pause);

}  // namespace grolk::bench
