// Reading the tracers' logs: callgrind's total, lackey's lines and strace's calls between writes.
#pragma once

#include <cstddef>
#include <istream>
#include <optional>
#include <vector>

namespace grolk::bench {

// The distinct 64-byte cache lines a character touched, as code and as data.
struct LinesTouched {
  std::size_t code = 0;
  std::size_t data = 0;

  std::size_t Total() const { return code + data; }
};

// The total of the events counted in a callgrind output file (user
// instructions by default); none when the file has no total.
std::optional<long long> CallgrindTotal(std::istream& output);

// From a lackey log (--trace-mem=yes, with valgrind's --trace-syscalls=yes):
// for each write of one byte that follows another write of one byte, with
// no other write between them (a character inside a line), the lines
// touched from the first write to the second, in order.
std::vector<LinesTouched> LinesBetweenCharacterWrites(std::istream& log);

// From an strace log of one process (strace -o, without -f): for each write
// of one byte that follows another write of one byte, with no other write
// between them, the system calls made after the first up to the second
// (itself included), in order.
std::vector<std::size_t> CallsBetweenCharacterWrites(std::istream& log);

}  // namespace grolk::bench
