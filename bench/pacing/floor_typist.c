/* The floor typist: the least a paced typist costs, for comparison with grolk.
 *
 * Usage: grolk_floor_typist CHAR_DELAY_US LINE_PAUSE_US < text
 *
 * Reads its text from standard input, puts its terminal (standard output) in
 * raw mode as grolk does, output processing off, then types the text over
 * and over until a signal ends it. Each character is one write, each line end
 * one write of CR LF, and after each comes one sleep to an absolute deadline
 * on grolk's fixed schedule: CharDelay after a character, LinePause after
 * every poem line but the first; the line ends of a stanza break come
 * together, then one pause. Between two characters it makes exactly two
 * system calls, write and clock_nanosleep, and reads the clock through the
 * vDSO, which asks the kernel nothing. */
#define _GNU_SOURCE
#include <errno.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/prctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

enum { NanosecondsPerSecond = 1000000000, NanosecondsPerMicrosecond = 1000 };

typedef int64_t nanoseconds;

/* The monotonic clock grolk's deadlines run on. */
static nanoseconds MonotonicNow(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (nanoseconds)now.tv_sec * NanosecondsPerSecond + now.tv_nsec;
}

/* Consecutive deadlines, as grolk keeps them: each counts from the one
 * before, unless the typist is more than one interval behind, when the
 * schedule starts again from now. */
struct Schedule {
  int started;
  nanoseconds last_deadline;
};

/* Sleeps to the next deadline of the schedule, `interval` after the last;
 * no delay, as in grolk, for none. */
static void Pause(struct Schedule* schedule, nanoseconds interval) {
  if (interval == 0) return;
  const nanoseconds now = MonotonicNow();
  const int on_schedule = schedule->started && now - schedule->last_deadline <= interval;
  const nanoseconds deadline = on_schedule ? schedule->last_deadline + interval : now + interval;
  schedule->started = 1;
  schedule->last_deadline = deadline;
  const struct timespec wake = {(time_t)(deadline / NanosecondsPerSecond),
                                (long)(deadline % NanosecondsPerSecond)};
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &wake, NULL) == EINTR) {
  }
}

/* Writes all of `bytes` to the terminal; ends the typist when it is gone. */
static void WriteOut(const char* bytes, size_t size) {
  while (size > 0) {
    const ssize_t written = write(STDOUT_FILENO, bytes, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) _exit(1);
    bytes += written;
    size -= (size_t)written;
  }
}

/* Raw mode as grolk sets it on its terminal: no echo, no canonical mode, no
 * signal keys, no input translation, and no output processing. */
static int MakeRaw(int fd) {
  struct termios settings;
  if (tcgetattr(fd, &settings) != 0) return -1;
  settings.c_iflag &= ~(tcflag_t)(BRKINT | ICRNL | INLCR | IGNCR | INPCK | ISTRIP | IXON);
  settings.c_oflag &= ~(tcflag_t)OPOST;
  settings.c_cflag |= CS8;
  settings.c_lflag &= ~(tcflag_t)(ECHO | ICANON | IEXTEN | ISIG);
  settings.c_cc[VMIN] = 1;
  settings.c_cc[VTIME] = 0;
  return tcsetattr(fd, TCSANOW, &settings);
}

/* All of standard input, its size in `size`; NULL when empty or unreadable. */
static char* ReadAllInput(size_t* size) {
  size_t capacity = 4096;
  char* text = malloc(capacity);
  *size = 0;
  for (;;) {
    if (text == NULL) return NULL;
    const ssize_t got = read(STDIN_FILENO, text + *size, capacity - *size);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) break;
    if (got == 0) return *size > 0 ? text : (free(text), NULL);
    *size += (size_t)got;
    if (*size == capacity) text = realloc(text, capacity *= 2);
  }
  free(text);
  return NULL;
}

/* A count of microseconds from the command line, as nanoseconds; -1 if bad. */
static nanoseconds ParseMicroseconds(const char* text) {
  char* end = NULL;
  errno = 0;
  const long long microseconds = strtoll(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0' || microseconds < 0) return -1;
  return (nanoseconds)microseconds * NanosecondsPerMicrosecond;
}

/* Types `text` over and over; never returns. */
static void Type(const char* text, size_t size, nanoseconds char_delay, nanoseconds line_pause) {
  struct Schedule schedule = {0, 0};
  int first_line = 1;
  for (;;) {
    for (size_t index = 0; index < size; ++index) {
      if (text[index] != '\n') {
        WriteOut(&text[index], 1);
        Pause(&schedule, char_delay);
        continue;
      }
      WriteOut("\r\n", 2);
      if (index + 1 < size && text[index + 1] == '\n') continue;
      if (!first_line) Pause(&schedule, line_pause);
      first_line = 0;
    }
  }
}

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const nanoseconds char_delay = ParseMicroseconds(argv[1]);
  const nanoseconds line_pause = ParseMicroseconds(argv[2]);
  if (char_delay < 0 || line_pause < 0) return 2;
  size_t size = 0;
  char* text = ReadAllInput(&size);
  if (text == NULL || MakeRaw(STDOUT_FILENO) != 0) return 1;
  /* Lowered as grolk lowers it, so that both are woken as promptly. */
  prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
  Type(text, size, char_delay, line_pause);
}
