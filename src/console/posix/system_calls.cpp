// The system calls that every POSIX system makes the same way, and the clock.
#include "console/posix/system_calls.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>

namespace grolk {

ssize_t SystemCalls::Read(int fd, void* buffer, std::size_t size) {
  return read(fd, buffer, size);
}

int SystemCalls::Open(const char* path, int flags) {
  // No mode is passed, so the flags must not contain O_CREAT: open would then look for a third
  // argument that was never given.
  return open(path, flags);
}

int SystemCalls::Close(int fd) {
  return close(fd);
}

int SystemCalls::GetFileStatus(int fd, struct stat& status) {
  return fstat(fd, &status);
}

int SystemCalls::IsTerminal(int fd) {
  return isatty(fd);
}

const char* SystemCalls::EnvironmentValue(const char* name) {
  return std::getenv(name);
}

int SystemCalls::TerminalName(int fd, char* name, std::size_t size) {
  // Gives ERANGE when the name and its terminating null do not fit in size bytes; callers test for
  // nonzero, not for -1.
  return ttyname_r(fd, name, size);
}

int SystemCalls::GetTerminalSettings(int fd, termios& settings) {
  return tcgetattr(fd, &settings);
}

int SystemCalls::SetTerminalSettings(int fd, const termios& settings) {
  // tcsetattr succeeds if it could make at least one of the changes, so 0 does not prove that the
  // terminal took every setting.
  return tcsetattr(fd, TCSANOW, &settings);
}

int SystemCalls::GetDescriptorFlags(int fd) {
  return fcntl(fd, F_GETFD);
}

pid_t SystemCalls::ForegroundProcessGroup(int fd) {
  return tcgetpgrp(fd);
}

pid_t SystemCalls::ProcessGroup() {
  return getpgrp();
}

int SystemCalls::GetWindowSize(int fd, winsize& size) {
  return ioctl(fd, TIOCGWINSZ, &size);
}

int SystemCalls::SetSignalAction(int signal, const struct sigaction* action,
                                 struct sigaction* previous) {
  return sigaction(signal, action, previous);
}

int SystemCalls::SetSignalMask(int how, const sigset_t* set, sigset_t* previous) {
  return sigprocmask(how, set, previous);
}

int SystemCalls::SetAlternateStack(const stack_t& stack) {
  // Only the address is handed over, so the stack's memory must outlive its use by handlers.
  return sigaltstack(&stack, nullptr);
}

int SystemCalls::Raise(int signal) {
  return raise(signal);
}

void SystemCalls::ExitNow(int status) {
  _exit(status);
}

[[gnu::hot]] TimePoint SystemCalls::Now() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return AsTimePoint(now);
}

int SystemCalls::LocalTime(timespec& now, tm& local) {
  if (clock_gettime(CLOCK_REALTIME, &now) != 0) return -1;
  // Converts the seconds just read, so both results describe one moment: local down to the second,
  // now.tv_nsec the fraction after it.
  return localtime_r(&now.tv_sec, &local) != nullptr ? 0 : -1;
}

SystemCalls& HostSystemCalls() {
  // Built on the first call and shared by later ones, so callers may keep references to it.
  static SystemCalls calls;
  return calls;
}

}  // namespace grolk
