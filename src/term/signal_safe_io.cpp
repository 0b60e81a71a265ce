/*
 * Talks to the terminal with bare system calls and stack buffers, without heap or stdio. A drain
 * sends its query through the write loop, then feeds input byte by byte to a small state machine
 * until the answer, the deadline or a failure ends it. The parser's state outlasts each read, so a
 * sequence split between two reads is still recognised.
 */
#include "term/signal_safe_io.h"

#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

namespace quorbit::term {

namespace {

constexpr char kAttributesQuery[] = "\x1b[c";

long NowMs() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000L + ts.tv_nsec / 1000000L;
}

}  // namespace

void WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        struct pollfd p = {fd, POLLOUT, 0};
        if (::poll(&p, 1, 1000) <= 0) return;
        continue;
      }
      return;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}

CursorReport DrainInput(int fd, long timeoutMs) {
  WriteText(fd, kAttributesQuery);
  // Fixed once, so retries and stray input cannot stretch the wait.
  const long end = NowMs() + timeoutMs;
  CursorReport report;
  // ESC [ ? ... c ends it; ESC [ row ; column R is a cursor report.
  enum { kIdle, kEsc, kCsi, kPrivate, kNumbers } state = kIdle;
  int numbers[2] = {0, 0};
  int field = 0;
  char buffer[256];
  for (;;) {
    long left = end - NowMs();
    if (left <= 0) return report;
    struct pollfd p = {fd, POLLIN, 0};
    int r = ::poll(&p, 1, static_cast<int>(left));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0 || (p.revents & (POLLERR | POLLHUP | POLLNVAL))) return report;
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n < 0 && errno == EAGAIN) continue;
      return report;
    }
    for (ssize_t i = 0; i < n; ++i) {
      const char ch = buffer[i];
      const bool digit = ch >= '0' && ch <= '9';
      // ESC starts afresh from any state, so a sequence cut short cannot hide the next.
      if (ch == '\x1b') {
        state = kEsc;
      } else if (state == kEsc) {
        state = ch == '[' ? kCsi : kIdle;
        numbers[0] = numbers[1] = field = 0;
      } else if (state == kCsi) {
        state = ch == '?' ? kPrivate : digit ? kNumbers : kIdle;
        if (digit) numbers[0] = ch - '0';
      } else if (state == kPrivate) {
        if (ch == 'c') return report;
        if (!(digit || ch == ';')) state = kIdle;
      } else if (state == kNumbers) {
        // A value of 10000 or more takes no further digit: one abandons the sequence, which keeps
        // the int within 99999.
        if (digit && numbers[field] < 10000) {
          numbers[field] = numbers[field] * 10 + (ch - '0');
        } else if (ch == ';' && field == 0) {
          field = 1;
        } else {
          // ESC [ 1 ; 80 R gives row 1, column 80; a later report replaces it.
          if (ch == 'R' && field == 1) report = {numbers[0], numbers[1]};
          state = kIdle;
        }
      }
    }
  }
}

}  // namespace quorbit::term
