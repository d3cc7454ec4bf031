// The Windows platform on the test's console: its modes on every way out,
// its output, and its keys from console events, control events and pipes.
#include "console/windows/windows_platform.h"

#include <gtest/gtest.h>

#include <exception>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>

#include "console/key_decoder.h"
#include "console/program_exit.h"
#include "fake_console_calls.h"

namespace grolk {
namespace {

using testing::FakeConsoleCalls;
using testing::FakeInput;
using testing::FakeOutput;
using testing::KeyRecord;

using Program = std::function<void(Console&)>;

constexpr DWORD RawInput = ENABLE_WINDOW_INPUT;
constexpr DWORD ScreenOutput = ENABLE_PROCESSED_OUTPUT | ENABLE_WRAP_AT_EOL_OUTPUT |
                               ENABLE_VIRTUAL_TERMINAL_PROCESSING | DISABLE_NEWLINE_AUTO_RETURN;

int RunOnFakeConsole(FakeConsoleCalls& calls, const Program& program) {
  return RunOnConsole(calls, FakeInput, FakeOutput, program);
}

// Sends a control event as Windows does: on a thread of its own, whose
// handler may wait for the console to be handed back.
class ControlEventSender {
 public:
  ~ControlEventSender() {
    if (thread_.joinable()) thread_.join();
  }
  void Send(const FakeConsoleCalls& calls, DWORD type) {
    ASSERT_NE(calls.control_handler, nullptr);
    thread_ = std::thread(calls.control_handler, type);
  }

 private:
  std::thread thread_;
};

TEST(WindowsPlatformTest, EveryWayOutHandsBackTheModesAndCodePageAsFound) {
  struct Case {
    const char* name;
    Program program;
    int status;
  };
  FakeConsoleCalls* running = nullptr;
  ControlEventSender* sender = nullptr;
  // A program that a control event of `type` ends while it waits for a key.
  const auto ending_by = [&](DWORD type) -> Program {
    return [&running, &sender, type](Console& console) {
      console.WriteText("abc");
      sender->Send(*running, type);
      console.WaitKey();
    };
  };
  const Case cases[] = {
      {"the end", [](Console& console) { console.WriteText("abc"); }, 0},
      {"ExitProgram",
       [](Console& console) {
         console.WriteText("abc");
         console.ExitProgram();
       },
       0},
      {"an exception",
       [](Console& console) {
         console.WriteText("abc");
         throw std::runtime_error("broken");
       },
       1},
      {"Ctrl+Break", ending_by(CTRL_BREAK_EVENT), static_cast<int>(STATUS_CONTROL_C_EXIT)},
      {"the window closed", ending_by(CTRL_CLOSE_EVENT), static_cast<int>(STATUS_CONTROL_C_EXIT)},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    FakeConsoleCalls calls;
    // The handler of an ending event returns once the console is handed
    // back, after RunOnConsole has caught the end.
    ControlEventSender row_sender;
    running = &calls;
    sender = &row_sender;
    const FakeConsoleCalls found = calls;
    const int status = RunOnFakeConsole(calls, [&](Console& console) {
      EXPECT_EQ(calls.input_mode, RawInput);
      EXPECT_EQ(calls.output_mode, ScreenOutput);
      EXPECT_EQ(calls.code_page, static_cast<UINT>(CP_UTF8));
      row.program(console);
    });
    EXPECT_EQ(status, row.status);
    EXPECT_EQ(calls.input_mode, found.input_mode);
    EXPECT_EQ(calls.output_mode, found.output_mode);
    EXPECT_EQ(calls.code_page, found.code_page);
    // The cursor shown again and the whole screen scrolling, after the text.
    const std::size_t text = calls.written.find("abc");
    ASSERT_NE(text, std::string::npos);
    EXPECT_NE(calls.written.find("\x1b[?25h", text), std::string::npos);
    EXPECT_NE(calls.written.find("\x1b[r", text), std::string::npos);
  }
}

// A program that dies on the fake console, which tells every mode set on
// stderr: the modes as found must be told, the input's last.
void DieOnFakeConsole(const Program& program) {
  FakeConsoleCalls calls;
  calls.tell_modes = true;
  RunOnFakeConsole(calls, program);
}

TEST(WindowsPlatformDeathTest, ACrashOrStdTerminateHandsTheModesBackBeforeTheEnd) {
  EXPECT_DEATH(DieOnFakeConsole([](Console& console) {
                 console.WriteText("abc");
                 std::terminate();
               }),
               "output mode 3\ninput mode 7");
  EXPECT_DEATH(DieOnFakeConsole([](Console& console) {
                 console.WriteText("abc");
                 ::RaiseException(0xE0000001, EXCEPTION_NONCONTINUABLE, 0, nullptr);
               }),
               "output mode 3\ninput mode 7");
}

TEST(WindowsPlatformTest, AConsoleThatRefusesVtGetsPlainTextAndKeepsItsModes) {
  FakeConsoleCalls calls;
  calls.takes_vt = false;
  const FakeConsoleCalls found = calls;
  EXPECT_EQ(RunOnFakeConsole(calls, [&](Console& console) {
              console.ClearScreen();
              console.WriteLine("abc");
              EXPECT_EQ(calls.output_mode, found.output_mode);
              EXPECT_EQ(calls.code_page, found.code_page);
            }),
            0);
  EXPECT_EQ(calls.written, "abc\n");
}

TEST(WindowsPlatformTest, ShortWritesLoseNothing) {
  const Program program = [](Console& console) {
    console.ClearScreen();
    console.WriteLine("The rumination crenellates beyond the scepter.");
  };
  FakeConsoleCalls whole;
  RunOnFakeConsole(whole, program);
  FakeConsoleCalls short_writes;
  short_writes.write_limit = 3;
  RunOnFakeConsole(short_writes, program);
  EXPECT_EQ(short_writes.written, whole.written);
}

TEST(WindowsPlatformTest, AnOutputThatIsGoneEndsTheProgramQuietly) {
  for (const DWORD error :
       {DWORD{ERROR_NO_DATA}, DWORD{ERROR_PIPE_NOT_CONNECTED}, DWORD{ERROR_BROKEN_PIPE}}) {
    FakeConsoleCalls calls;
    calls.write_error = error;
    bool went_on = false;
    EXPECT_EQ(RunOnFakeConsole(calls,
                  [&](Console& console) {
                    console.WriteText("abc");
                    went_on = true;
                  }),
              0);
    EXPECT_FALSE(went_on);
  }
}

// Counts the times `text` stands in `bytes`.
int CountOf(std::string_view bytes, std::string_view text) {
  int count = 0;
  for (std::size_t at = bytes.find(text); at != std::string_view::npos;
       at = bytes.find(text, at + 1)) {
    ++count;
  }
  return count;
}

TEST(WindowsPlatformTest, ConsoleKeysArriveAsATerminalsAndASizeChangeRedrawsTheScreen) {
  FakeConsoleCalls calls;
  calls.events = {KeyRecord('A', L'a'), KeyRecord('A', L'a', 0, false),
                  testing::ResizeRecord(100, 30), KeyRecord(VK_UP, 0), KeyRecord(VK_ESCAPE, 0)};
  RunOnFakeConsole(calls, [&](Console& console) {
    console.WriteText("poem");
    EXPECT_EQ(console.WaitKey(), "a");
    EXPECT_EQ(console.WaitKey(), ExtendedKeyText(ExtendedKey::Up));
    EXPECT_EQ(console.WaitKey(), "\x1b");
    // Drawn, then drawn again in full after the size change.
    EXPECT_EQ(CountOf(calls.written, "poem"), 2);
  });
}

TEST(WindowsPlatformTest, CtrlCAsAControlEventComesAfterTheKeysTypedBeforeIt) {
  FakeConsoleCalls calls;
  calls.events = {KeyRecord('7', L'7')};
  ControlEventSender sender;
  RunOnFakeConsole(calls, [&](Console& console) {
    sender.Send(calls, CTRL_C_EVENT);
    EXPECT_EQ(console.WaitKey(), "7");
    EXPECT_EQ(console.WaitKey(), "\x03");
  });
}

TEST(WindowsPlatformTest, InputThatIsNotAConsoleIsReadUntilItsEnd) {
  HANDLE reader = nullptr;
  HANDLE writer = nullptr;
  ASSERT_TRUE(::CreatePipe(&reader, &writer, nullptr, 0));
  DWORD written = 0;
  ASSERT_TRUE(::WriteFile(writer, "ab", 2, &written, nullptr));
  ::CloseHandle(writer);
  FakeConsoleCalls calls;
  bool went_on = false;
  EXPECT_EQ(RunOnConsole(calls, reader, FakeOutput,
                         [&](Console& console) {
                           EXPECT_EQ(console.WaitKey(), "a");
                           EXPECT_EQ(console.WaitKey(), "b");
                           // The end: no key can come any more.
                           console.WaitKey();
                           went_on = true;
                         }),
            0);
  EXPECT_FALSE(went_on);
  ::CloseHandle(reader);
}

}  // namespace
}  // namespace grolk
