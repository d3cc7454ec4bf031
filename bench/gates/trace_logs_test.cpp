// Tests of reading the tracers' logs, on small logs written as the tracers write them.
#include "gates/trace_logs.h"

#include <gtest/gtest.h>

#include <sstream>

namespace grolk::bench {
namespace {

TEST(TraceLogs, LackeyLinesAreCountedOnlyBetweenTwoWritesOfOneByte) {
  std::istringstream log(
      "I  04000000,4\n"
      "SYSCALL[9,1](1) sys_write ( 5, 0x1ffeffe9d0, 1 ) --> [async] ... \n"
      "SYSCALL[9,1](1) ... [async] --> Success(0x1) \n"
      // Two instructions on one line, one across the next two.
      "I  04000040,4\n"
      "I  04000044,4\n"
      "I  0400007e,4\n"
      // A load and a store on one line, a modify across two more.
      " L 1fff000000,8\n"
      " S 1fff000004,4\n"
      " M 2000000038,16\n"
      "SYSCALL[9,1](228) sys_clock_gettime( 1, 0x1ffeffe7c0 )[sync] --> Success(0x0) \n"
      "SYSCALL[9,1](1) sys_write ( 5, 0x1ffeffe9d0, 1 ) --> [async] ... \n"
      "I  04000000,4\n"
      // A line end, then a character: neither interval is inside a line.
      "SYSCALL[9,1](1) sys_write ( 5, 0x4047620, 2 ) --> [async] ... \n"
      "I  04000000,4\n"
      "SYSCALL[9,1](1) sys_write ( 5, 0x1ffeffe9d0, 1 ) --> [async] ... \n"
      "I  04000000,4\n"
      "==9== Counted 1 call to main()\n"
      "SYSCALL[9,1](1) sys_write ( 5, 0x1ffeffe9d0, 1 ) --> [async] ... \n");
  const auto characters = LinesBetweenCharacterWrites(log);
  ASSERT_EQ(characters.size(), 2U);
  EXPECT_EQ(characters[0].code, 2U);
  EXPECT_EQ(characters[0].data, 3U);
  EXPECT_EQ(characters[1].code, 1U);
  EXPECT_EQ(characters[1].data, 0U);
}

TEST(TraceLogs, StraceCallsAreCountedUpToTheNextOneByteWriteWithoutSignals) {
  std::istringstream log(
      "write(4, \"\\33[H\", 3)                = 3\n"
      "epoll_pwait2(7, [], 4, {tv_sec=0, tv_nsec=10488250}, NULL, 8) = 0\n"
      "write(4, \"A\", 1)                  = 1\n"
      "epoll_pwait2(7, [], 4, {tv_sec=0, tv_nsec=10252606}, NULL, 8) = 0\n"
      "write(4, \"\\\"\", 1)                 = 1\n"
      "--- SIGWINCH {si_signo=SIGWINCH, si_code=SI_KERNEL} ---\n"
      "epoll_pwait2(7, [{events=EPOLLIN, data={u32=3, u64=3}}], 4, {tv_sec=0, tv_nsec=9}, NULL, 8) = 1\n"
      "read(3, \"\\34\", 1)                  = 1\n"
      "epoll_pwait2(7, [], 4, {tv_sec=0, tv_nsec=10252606}, NULL, 8) = 0\n"
      "write(4, \"b\", 1)                  = 1\n"
      // A line end between two characters: not inside a line.
      "write(4, \"\\r\\n\", 2)               = 2\n"
      "epoll_pwait2(7, [], 4, {tv_sec=0, tv_nsec=10488250}, NULL, 8) = 0\n"
      "write(4, \"c\", 1)                  = 1\n"
      // A write of one byte that failed is no character.
      "write(4, \"d\", 1)                  = -1 EIO (Input/output error)\n"
      "write(4, \"e\", 1)                  = 1\n"
      "+++ exited with 0 +++\n");
  EXPECT_EQ(CallsBetweenCharacterWrites(log), (std::vector<std::size_t>{2, 4}));
}

TEST(TraceLogs, CallgrindTotalIsReadFromTotalsOrSummary) {
  std::istringstream with_totals("events: Ir\nsummary: 2408851\nfn=main\n0 12\ntotals: 2408851\n");
  EXPECT_EQ(CallgrindTotal(with_totals), 2408851);
  std::istringstream summary_only("events: Ir\nsummary: 77\n");
  EXPECT_EQ(CallgrindTotal(summary_only), 77);
  std::istringstream without("events: Ir\nfn=main\n");
  EXPECT_EQ(CallgrindTotal(without), std::nullopt);
}

}  // namespace
}  // namespace grolk::bench
