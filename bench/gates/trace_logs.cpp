// Reading the tracers' logs: callgrind's total, lackey's lines and strace's calls between writes.
#include "gates/trace_logs.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <regex>
#include <string>
#include <string_view>
#include <unordered_set>

namespace grolk::bench {

namespace {

constexpr unsigned CacheLineBits = 6;

// The size of the write a lackey log line begins, if it begins one.
std::optional<std::size_t> LackeyWriteSize(const std::string& line) {
  if (!line.starts_with("SYSCALL[")) return std::nullopt;
  const auto call = line.find("](1) sys_write ( ");
  if (call == std::string::npos) return std::nullopt;
  int fd = 0;
  unsigned long long address = 0;
  unsigned long long size = 0;
  if (std::sscanf(line.c_str() + call, "](1) sys_write ( %d, %llx, %llu )", &fd, &address, &size) != 3) {
    return std::nullopt;
  }
  return static_cast<std::size_t>(size);
}

// The lines that one access of a lackey log ("I  addr,size", " L addr,size",
// " S ...", " M ...") touches, added to the code or the data lines.
void AddAccess(std::string_view line, std::unordered_set<std::uint64_t>& code,
               std::unordered_set<std::uint64_t>& data) {
  const bool instruction = line.starts_with("I  ");
  if (!instruction && !line.starts_with(" L ") && !line.starts_with(" S ") && !line.starts_with(" M ")) return;
  const std::string_view fields = line.substr(3);
  const auto comma = fields.find(',');
  if (comma == std::string_view::npos) return;
  std::uint64_t address = 0;
  std::uint64_t size = 0;
  if (std::from_chars(fields.data(), fields.data() + comma, address, 16).ec != std::errc{}) return;
  if (std::from_chars(fields.data() + comma + 1, fields.data() + fields.size(), size).ec != std::errc{}) return;
  auto& lines = instruction ? code : data;
  const std::uint64_t last = (address + (size > 0 ? size - 1 : 0)) >> CacheLineBits;
  for (std::uint64_t cache_line = address >> CacheLineBits; cache_line <= last; ++cache_line) {
    lines.insert(cache_line);
  }
}

// Whether an strace log line records a system call (not a signal, not the exit).
bool IsCall(const std::string& line) {
  return !line.empty() && line.front() != '-' && line.front() != '+' && line.find('(') != std::string::npos;
}

// Whether an strace log line records a write of exactly one byte.
bool IsOneByteWrite(const std::string& line) {
  static const std::regex one_byte(R"(^write\(\d+, ".*", 1\)\s+= 1$)");
  return line.starts_with("write(") && std::regex_match(line, one_byte);
}

}  // namespace

std::optional<long long> CallgrindTotal(std::istream& output) {
  std::optional<long long> summary;
  for (std::string line; std::getline(output, line);) {
    // "totals:" where callgrind writes it, else "summary:", the same figure.
    for (const std::string_view label : {"totals: ", "summary: "}) {
      if (!line.starts_with(label)) continue;
      long long total = 0;
      const char* start = line.data() + label.size();
      if (std::from_chars(start, line.data() + line.size(), total).ec == std::errc{}) summary = total;
    }
  }
  return summary;
}

std::vector<LinesTouched> LinesBetweenCharacterWrites(std::istream& log) {
  std::vector<LinesTouched> characters;
  std::unordered_set<std::uint64_t> code;
  std::unordered_set<std::uint64_t> data;
  std::optional<std::size_t> last_write;
  for (std::string line; std::getline(log, line);) {
    if (const auto size = LackeyWriteSize(line)) {
      if (last_write == 1 && *size == 1) characters.push_back({code.size(), data.size()});
      last_write = size;
      code.clear();
      data.clear();
      continue;
    }
    AddAccess(line, code, data);
  }
  return characters;
}

std::vector<std::size_t> CallsBetweenCharacterWrites(std::istream& log) {
  std::vector<std::size_t> characters;
  std::size_t calls = 0;
  bool after_one_byte_write = false;
  for (std::string line; std::getline(log, line);) {
    if (!IsCall(line)) continue;
    ++calls;
    if (!line.starts_with("write(")) continue;
    const bool one_byte = IsOneByteWrite(line);
    if (after_one_byte_write && one_byte) characters.push_back(calls);
    after_one_byte_write = one_byte;
    calls = 0;
  }
  return characters;
}

}  // namespace grolk::bench
