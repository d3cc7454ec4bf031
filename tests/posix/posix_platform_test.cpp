// The POSIX platform run in process on a pseudo-terminal: faults at chosen
// writes, the hand-back on the way out, and taking the terminal again.
#include "console/posix/posix_platform.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <cstring>
#include <functional>
#include <string>

#include "faulty_system_calls.h"
#include "pseudo_terminal.h"
#include "vt_screen.h"

namespace grolk {
namespace {

using testing::FaultySystemCalls;
using testing::PseudoTerminal;
using testing::VtScreen;
using testing::WriteFault;

using Program = std::function<void(Console&)>;

// Compares field by field because the structure can hold padding and members, such as line speeds,
// that do not matter here.
bool SameSettings(const termios& first, const termios& second) {
  return first.c_iflag == second.c_iflag && first.c_oflag == second.c_oflag &&
         first.c_cflag == second.c_cflag && first.c_lflag == second.c_lflag &&
         std::memcmp(first.c_cc, second.c_cc, sizeof first.c_cc) == 0;
}

// The terminal after the program's whole output.
VtScreen Shown(const std::string& output) {
  VtScreen screen(25, 80);
  screen.Feed(output);
  return screen;
}

std::string RowText(const VtScreen& screen, int row) {
  std::string text;
  for (int column = 1; column <= 80; ++column) text += screen.At(row, column);
  // Cuts the trailing blanks. In a blank row the search gives npos, and npos + 1 wraps to 0, so
  // the result is empty.
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

void WriteLines(Console& console, int count) {
  for (int line = 1; line <= count; ++line) console.WriteLine("line " + std::to_string(line));
}

TEST(PosixPlatformTest, FaultsThatCanBeRetriedLoseNothing) {
  for (const WriteFault fault : {WriteFault::Interrupted, WriteFault::WouldBlock, WriteFault::Short}) {
    SCOPED_TRACE(static_cast<int>(fault));
    PseudoTerminal tty;
    const termios before = tty.Settings();
    FaultySystemCalls calls;
    calls.WatchWrites(tty.terminal_fd());
    // Covers the writes the platform makes on its way in and out as well as the program's own
    // text, as all of them go to the watched descriptor.
    calls.FailEveryWriteOnce(fault);
    const int status = RunOnTerminal(calls, tty.terminal_fd(), tty.terminal_fd(), [](Console& console) {
      console.WriteLine("first");
      console.WriteText("second");
    });
    EXPECT_EQ(status, 0);
    const VtScreen shown = Shown(tty.TakeOutput());
    EXPECT_EQ(RowText(shown, 1), "first");
    EXPECT_EQ(RowText(shown, 2), "second");
    // The text ends in row 2 without a line end, so the hand-back has to move the cursor on to the
    // start of row 3.
    EXPECT_EQ(shown.cursor(), (ScreenPosition{3, 1}));
    EXPECT_TRUE(shown.cursor_visible());
    EXPECT_TRUE(SameSettings(tty.Settings(), before));
  }
}

TEST(PosixPlatformTest, ALostTerminalEndsTheProgramWithoutAnotherWrite) {
  for (const WriteFault fault : {WriteFault::Lost, WriteFault::WroteNothing}) {
    SCOPED_TRACE(static_cast<int>(fault));
    PseudoTerminal tty;
    const termios before = tty.Settings();
    FaultySystemCalls calls;
    calls.WatchWrites(tty.terminal_fd());
    calls.FailWrite(3, fault);
    // Set only if WriteLines returns, so a value still false shows that control left the program
    // at the lost write.
    bool went_on = false;
    const int status = RunOnTerminal(calls, tty.terminal_fd(), tty.terminal_fd(), [&](Console& console) {
      WriteLines(console, 5);
      went_on = true;
    });
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(went_on);
    // The failed write is itself the third one counted, so 3 means that nothing was sent after it,
    // not even on the way out. The settings can still be restored, as that takes no write.
    EXPECT_EQ(calls.writes(), 3);
    EXPECT_TRUE(SameSettings(tty.Settings(), before));
  }
}

TEST(PosixPlatformTest, EveryWayOutLeavesTheCursorAtTheStartOfTheRowBelowTheText) {
  struct Case {
    const char* name;
    Program program;
    ScreenPosition cursor;
  };
  // The expected row is the one below the last text, and never one further. Eighty characters fill
  // row 1 exactly and must lead to row 2, not row 3; a finished line already has the cursor there.
  // Thirty lines and "abc" scroll the 24 text rows, which leaves row 25 for the cursor.
  const Case cases[] = {
      {"mid-row", [](Console& console) { console.WriteText("abc"); }, {2, 1}},
      {"after a line end", [](Console& console) { console.WriteLine("abc"); }, {2, 1}},
      {"a full row", [](Console& console) { console.WriteText(std::string(80, 'x')); }, {2, 1}},
      {"on the last text row",
       [](Console& console) {
         WriteLines(console, 30);
         console.WriteText("abc");
       },
       {25, 1}},
      {"by ExitProgram",
       [](Console& console) {
         console.WriteText("abc");
         console.ExitProgram();
       },
       {2, 1}},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    PseudoTerminal tty;
    EXPECT_EQ(RunOnTerminal(tty.terminal_fd(), tty.terminal_fd(), row.program), 0);
    const VtScreen shown = Shown(tty.TakeOutput());
    EXPECT_EQ(shown.cursor(), row.cursor);
    // The cursor position proves something only if the screen model understood every sequence it
    // was fed.
    EXPECT_TRUE(shown.unsupported().empty());
  }
}

// The terminal's settings and what it was sent after a continue.
struct AfterContinue {
  termios settings{};
  std::string output;
};

// Writes "abc", takes in what the terminal has sent, and is continued as
// after a SIGSTOP, while the shell had set `shell`; writes "d" then.
AfterContinue WriteAcrossAContinue(SystemCalls& calls, PseudoTerminal& tty, const termios& shell) {
  AfterContinue after;
  RunOnTerminal(calls, tty.terminal_fd(), tty.terminal_fd(), [&](Console& console) {
    console.WriteText("abc");
    console.PollKey();
    // Overwrites the program's raw mode behind its back, so that raw mode seen later must have
    // been set again.
    tcsetattr(tty.terminal_fd(), TCSANOW, &shell);
    // Drops the output so far, so that what is collected below was all sent after the continue.
    tty.TakeOutput();
    // The process never really stops; raising the signal only runs what is installed for it,
    // before `raise` returns.
    raise(SIGCONT);
    // The continue is acted on at the next wait, as after every character.
    console.PollKey();
    console.WriteText("d");
    // Read while the program is still running, because the settings are given back when
    // RunOnTerminal returns.
    after.settings = tty.Settings();
    after.output = tty.TakeOutput();
  });
  return after;
}

TEST(PosixPlatformTest, EveryContinueTakesRawModeAgainAndRedrawsOnce) {
  PseudoTerminal tty;
  const auto [while_running, after_continue] = WriteAcrossAContinue(HostSystemCalls(), tty, tty.Settings());
  EXPECT_EQ(while_running.c_lflag & (ICANON | ECHO | ISIG), 0U);
  // A full redraw sets the scroll region first.
  const std::string region = "\x1b[1;24r";
  const auto first = after_continue.find(region);
  ASSERT_NE(first, std::string::npos) << "no redraw";
  EXPECT_EQ(after_continue.find(region, first + 1), std::string::npos) << "redrawn twice";
  // Starts filled with '#', so a cell that the redraw neither paints nor clears would show up in
  // the row's text and fail the comparison.
  VtScreen shown(25, 80, '#');
  shown.Feed(after_continue);
  EXPECT_EQ(RowText(shown, 1), "abcd");
}

TEST(PosixPlatformTest, AContinueInTheBackgroundLeavesTheShellWithoutTheFlagsAndTakesTheTerminalInTheForeground) {
  struct Case {
    const char* name;
    tcflag_t stop_background_writes;  // TOSTOP in the shell's settings, or 0
    bool popped;
  };
  const Case cases[] = {
      {"background writes allowed", 0, true},
      {"background writes stop the job", TOSTOP, false},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    PseudoTerminal tty;
    termios shell = tty.Settings();
    // Clears both flags first, so that TOSTOP depends on the row alone. ECHO is off to keep the
    // answers sent below from being echoed into the output under test.
    shell.c_lflag = (shell.c_lflag & ~static_cast<tcflag_t>(TOSTOP | ECHO)) | row.stop_background_writes;
    tcsetattr(tty.terminal_fd(), TCSANOW, &shell);
    // These answers are waiting before the program starts, so it pushes its keyboard flags and has
    // something to pop in the background.
    tty.Send("\x1b[?0u\x1b[?62;22c");
    FaultySystemCalls calls;
    // The shell has the terminal for two looks, then brings the program
    // to the foreground with a continue, as `fg` does.
    int looks = 0;
    std::string written_in_background;
    termios settings_in_background{};
    calls.AnswerForegroundGroup([&](int) {
      // Any number other than the program's own process group reads as "in the background"; one
      // more than its own will do.
      if (++looks < 2) return getpgrp() + 1;
      if (looks == 2) {
        // Output and settings are recorded before the signal is raised, so they show what the
        // program did while the shell had the terminal. This look still answers "background"; only
        // the third one finds the program in the foreground.
        written_in_background = tty.TakeOutput();
        settings_in_background = tty.Settings();
        raise(SIGCONT);
        return getpgrp() + 1;
      }
      return getpgrp();
    });
    const auto [in_the_foreground, after_foreground] = WriteAcrossAContinue(calls, tty, shell);
    EXPECT_EQ(looks, 3);
    // With TOSTOP set, a write from the background would stop the job, so the flags must stay
    // pushed and nothing may be sent.
    EXPECT_EQ(written_in_background, row.popped ? "\x1b[<u" : "");
    EXPECT_TRUE(SameSettings(settings_in_background, shell)) << "the shell's settings are left alone";
    EXPECT_EQ(in_the_foreground.c_lflag & (ICANON | ECHO | ISIG), 0U);
    // Pushing follows popping: where the flags were never popped, a second push would leave one
    // too many on the terminal's stack.
    EXPECT_EQ(after_foreground.find("\x1b[>1u") != std::string::npos, row.popped) << "pushed again";
    VtScreen shown(25, 80, '#');
    shown.Feed(after_foreground);
    EXPECT_EQ(RowText(shown, 1), "abcd");
  }
}

TEST(PosixPlatformTest, KeyboardProtocolPushedOnlyWhereTheTerminalAnswersItsQuery) {
  struct Case {
    const char* name;
    std::string sent;  // by the terminal before the program starts
    bool pushed;
  };
  // The query asks for the keyboard flags and then the device attributes. An answer to the second
  // alone therefore means that the terminal does not know the first, and nothing is pushed. In
  // each row the answers lie between the keys "x" and "y".
  const Case cases[] = {
      {"flags answered", "x\x1b[?0u\x1b[?62;22cy", true},
      {"device attributes alone", "x\x1b[?1;2cy", false},
      {"no answer", "xy", false},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    PseudoTerminal tty;
    // No echo of what the terminal sends before the program takes it.
    termios raw = tty.Settings();
    cfmakeraw(&raw);
    tcsetattr(tty.terminal_fd(), TCSANOW, &raw);
    tty.Send(row.sent);
    std::string keys;
    std::string output_while_running;
    RunOnTerminal(tty.terminal_fd(), tty.terminal_fd(), [&](Console& console) {
      console.WriteText("abc");
      // One poll more than there are keys, so an answer wrongly taken for a key would have a
      // chance to show up in `keys`.
      for (int poll = 0; poll < 3; ++poll) keys += console.PollKey();
      output_while_running = tty.TakeOutput();
    });
    // The earlier output was already taken inside the program, so this holds only what is sent on
    // the way out. The pop has to be the very last of it.
    const std::string after = tty.TakeOutput();
    EXPECT_EQ(keys, "xy") << "keys typed before the answers are kept, the answers are no keys";
    EXPECT_EQ(output_while_running.find("\x1b[?u\x1b[c"), 0U) << "the query goes first";
    EXPECT_EQ(output_while_running.find("\x1b[>1u") != std::string::npos, row.pushed);
    EXPECT_EQ(after.ends_with("\x1b[<u"), row.pushed) << "popped on the way out";
  }
}

TEST(PosixPlatformTest, RawModeKeepsOutputProcessingWhenTheScreenIsElsewhere) {
  // Stands in for a screen that is not the keyboard's terminal. Nobody reads it, which works
  // because the little output fits into the pipe's buffer.
  std::array<int, 2> pipe_fds{};
  ASSERT_EQ(pipe(pipe_fds.data()), 0);
  PseudoTerminal tty;
  for (const bool screen_is_keyboard : {true, false}) {
    SCOPED_TRACE(screen_is_keyboard);
    termios while_running{};
    RunOnTerminal(tty.terminal_fd(), screen_is_keyboard ? tty.terminal_fd() : pipe_fds[1],
                  [&](Console& console) {
                    console.WriteText("a");
                    while_running = tty.Settings();
                  });
    EXPECT_EQ(while_running.c_lflag & (ICANON | ECHO), 0U);
    // Output processing goes off only where the program itself draws on this terminal. With the
    // screen elsewhere, the terminal keeps turning line ends into CR LF for whatever else is
    // written to it.
    EXPECT_EQ((while_running.c_oflag & OPOST) != 0, !screen_is_keyboard);
  }
  close(pipe_fds[0]);
  close(pipe_fds[1]);
}

// The system, but for a terminal that says it is dumb.
class DumbTerminalCalls final : public SystemCalls {
 public:
  const char* EnvironmentValue(const char* name) override {
    // Only TERM is answered here; other variables still come from the real environment.
    return std::string_view(name) == "TERM" ? "dumb" : SystemCalls::EnvironmentValue(name);
  }
};

// The output is compared as a whole, so it also shows that the way out adds nothing: no cursor
// movement and no line end after "second".
TEST(PosixPlatformTest, ADumbTerminalGetsPlainTextWithItsLineEndsAndRawKeys) {
  PseudoTerminal tty;
  const termios before = tty.Settings();
  DumbTerminalCalls calls;
  termios while_running{};
  const int status = RunOnTerminal(calls, tty.terminal_fd(), tty.terminal_fd(), [&](Console& console) {
    console.WriteLine("first");
    console.WriteText("second");
    while_running = tty.Settings();
  });
  EXPECT_EQ(status, 0);
  // No escape sequence, so no keyboard query either; the terminal turns
  // each line end into CR LF.
  EXPECT_EQ(tty.TakeOutput(), "first\r\nsecond");
  EXPECT_EQ(while_running.c_lflag & (ICANON | ECHO), 0U);
  // Keys are raw while output processing stays on, unlike on a terminal that takes escape
  // sequences, because the plain line ends rely on it.
  EXPECT_NE(while_running.c_oflag & OPOST, 0U);
  EXPECT_TRUE(SameSettings(tty.Settings(), before));
}

}  // namespace
}  // namespace grolk
