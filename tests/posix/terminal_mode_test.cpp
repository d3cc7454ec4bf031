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
  struct Case {
    const char* name;
    bool output_on_terminal;
    OutputKind output_kind;
    bool keeps_line_ends;
  };
  for (const Case& row : {Case{"a screen on the terminal", true, OutputKind::Screen, false},
                          Case{"output through a pipe", false, OutputKind::PlainText, true},
                          Case{"plain text on the terminal", true, OutputKind::PlainText, true}}) {
    SCOPED_TRACE(row.name);
    PseudoTerminal tty;
    const termios before = tty.Settings();
    TerminalMode mode(HostSystemCalls(), tty.terminal_fd(),
                      row.output_on_terminal ? tty.terminal_fd() : pipe.write_fd, row.output_kind);
    ASSERT_TRUE(mode.is_terminal());
    mode.EnterRaw();
    const termios raw = tty.Settings();
    // Settings left behind by a killed program still block a shell's read
    // until a key comes, rather than read as end-of-file.
    EXPECT_EQ(raw.c_cc[VMIN], 1);
    EXPECT_EQ(raw.c_cc[VTIME], 0);
    EXPECT_EQ(raw.c_lflag & (ECHO | ICANON | ISIG | IEXTEN), 0U);
    EXPECT_EQ(raw.c_iflag & (ICRNL | IXON), 0U);
    EXPECT_EQ((raw.c_oflag & OPOST) != 0, row.keeps_line_ends);
    mode.HandBack();
    const termios after = tty.Settings();
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_oflag, before.c_oflag);
    EXPECT_EQ(std::memcmp(after.c_cc, before.c_cc, sizeof after.c_cc), 0);
  }
}

}  // namespace
}  // namespace grolk
