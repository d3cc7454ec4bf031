// Raw mode on a pseudo-terminal of the test's own, and the settings put back.
#include "console/posix/terminal_mode.h"

#include <gtest/gtest.h>

#include <cstring>

#include "pseudo_terminal.h"
#include "test_pipe.h"

namespace grolk {
namespace {

using testing::Pipe;
using testing::PseudoTerminal;

TEST(TerminalModeTest, RawModeWaitsForOneByteAndKeepsLineEndsForAnotherOutput) {
  const Pipe pipe;
  for (const bool output_is_terminal : {true, false}) {
    SCOPED_TRACE(output_is_terminal ? "output on the terminal" : "output through a pipe");
    PseudoTerminal tty;
    const termios before = tty.Settings();
    TerminalMode mode(HostSystemCalls(), tty.terminal_fd(), output_is_terminal ? tty.terminal_fd() : pipe.write_fd);
    ASSERT_TRUE(mode.is_terminal());
    mode.EnterRaw();
    const termios raw = tty.Settings();
    // Settings left behind by a killed program still block a shell's read
    // until a key comes, rather than read as end-of-file.
    EXPECT_EQ(raw.c_cc[VMIN], 1);
    EXPECT_EQ(raw.c_cc[VTIME], 0);
    EXPECT_EQ(raw.c_lflag & (ECHO | ICANON | ISIG | IEXTEN), 0U);
    EXPECT_EQ(raw.c_iflag & (ICRNL | IXON), 0U);
    EXPECT_EQ((raw.c_oflag & OPOST) != 0, !output_is_terminal);
    mode.HandBack();
    const termios after = tty.Settings();
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_oflag, before.c_oflag);
    EXPECT_EQ(std::memcmp(after.c_cc, before.c_cc, sizeof after.c_cc), 0);
  }
}

}  // namespace
}  // namespace grolk
