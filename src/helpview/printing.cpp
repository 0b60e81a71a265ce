#include "helpview/printing.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

#include "helpview/failures.h"
#include "pc/ascii.h"

namespace quorbit::helpview {

namespace {

constexpr std::size_t kOutputKept = 4096;
constexpr int kNotFound = 127;

std::int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The first line the command printed, for the message.
std::string FirstLine(const std::string& output) {
  const std::string_view text = pc::Trim(output);
  return std::string(text.substr(0, text.find('\n')));
}

PrintOutcome ToCommand(const PrintSetup& setup, const std::string& text, const std::string& what) {
  const CommandRun run = RunWithInput(setup.command, text, setup.timeoutMs);
  const std::string named = "the print command (" + setup.command + ")";
  if (!run.started) return {false, what + " could not be printed: " + named + " could not be started."};
  if (run.timedOut) {
    const int seconds = std::max((setup.timeoutMs + 999) / 1000, 1);
    return {false, what + " could not be printed: " + named + " did not finish within " + std::to_string(seconds) +
                       (seconds == 1 ? " second" : " seconds") + " and was stopped."};
  }
  if (run.status != 0) {
    std::string message = what + " could not be printed: " + named +
                          (run.status == kNotFound ? " was not found" : " failed with exit status " + std::to_string(run.status));
    const std::string said = FirstLine(run.output);
    return {false, message + (said.empty() ? "." : ": " + said + ".")};
  }
  return {true, what + " went to " + named + "."};
}

PrintOutcome ToFile(pc::Pc& pc, const PrintSetup& setup, const std::string& text, const std::string& what) {
  pc::Dos& dos = pc.dos;
  const std::string where = setup.fileName + " in " + dos.currentDirectory();
  int handle = 0;
  long wrote = 0;
  int failure = Noted(pc.errors, [&] { handle = dos.open(setup.fileName, pc::OpenMode::ReadWrite); });
  if (failure == 0) {
    failure = Noted(pc.errors, [&] {
      dos.seek(handle, dos.size(handle));
      wrote = dos.write(handle, text.data(), static_cast<long>(text.size()));
    });
    if (failure == 0 && wrote != static_cast<long>(text.size())) failure = 61;
    const int closing = Noted(pc.errors, [&] { dos.close(handle); });
    if (failure == 0) failure = closing;
  }
  if (failure != 0) return {false, what + " could not be appended to " + where + ": " + FailureText(failure) + "."};
  return {true, what + " was appended to " + where + "."};
}

}  // namespace

std::string ScreenText(const pc::Video& video, const GlyphOf& glyph) {
  std::string text;
  for (int row = 0; row < 25; ++row) {
    int end = pc::kColumns;
    // A blank, NUL or 255 shows as nothing at the end of a row.
    auto blank = [](std::uint8_t c) { return c == ' ' || c == 0 || c == 0xFF; };
    while (end > 0 && blank(pc::CellChar(video.cell(0, end - 1, row)))) --end;
    for (int column = 0; column < end; ++column) text += glyph(pc::CellChar(video.cell(0, column, row)));
    text += '\n';
  }
  return text;
}

PrintOutcome Print(pc::Pc& pc, const PrintSetup& setup, const std::string& text, const std::string& what) {
  if (!pc::Trim(setup.command).empty()) return ToCommand(setup, text, what);
  return ToFile(pc, setup, text, what);
}

CommandRun RunWithInput(const std::string& command, const std::string& input, int timeoutMs) {
  CommandRun run;
  int in[2], out[2];
  if (::pipe2(in, O_CLOEXEC) != 0) return run;
  if (::pipe2(out, O_CLOEXEC) != 0) {
    ::close(in[0]);
    ::close(in[1]);
    return run;
  }
  const pid_t pid = ::fork();
  if (pid == 0) {
    // A session of its own: no terminal to read from or to stop it with.
    ::setsid();
    struct sigaction dflt {};
    dflt.sa_handler = SIG_DFL;
    sigemptyset(&dflt.sa_mask);
    for (int sig : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGPIPE, SIGWINCH, SIGTSTP, SIGTTIN, SIGTTOU, SIGCHLD})
      sigaction(sig, &dflt, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    ::dup2(in[0], 0);
    ::dup2(out[1], 1);
    ::dup2(out[1], 2);
    ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    ::_exit(kNotFound);
  }
  ::close(in[0]);
  ::close(out[1]);
  if (pid < 0) {
    ::close(in[1]);
    ::close(out[0]);
    return run;
  }
  run.started = true;

  // A command that stops reading must not end the viewer with SIGPIPE.
  struct sigaction ignore {}, previous {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, &previous);
  const std::int64_t deadline = NowMs() + timeoutMs;
  ::fcntl(in[1], F_SETFL, O_NONBLOCK);
  std::size_t sent = 0;
  bool inputOpen = true, outputOpen = true;
  if (input.empty()) {
    ::close(in[1]);
    inputOpen = false;
  }
  char buffer[1024];
  auto take = [&](ssize_t n) {
    if (n > 0 && run.output.size() < kOutputKept)
      run.output.append(buffer, std::min(static_cast<std::size_t>(n), kOutputKept - run.output.size()));
  };
  int status = 0;
  bool exited = false;
  // Until the command has ended and its output is read, or the time is up.
  // A program it left behind may hold the output open: the command's end
  // is enough.
  while (!exited || outputOpen) {
    if (!exited) {
      const pid_t done = ::waitpid(pid, &status, WNOHANG);
      exited = done == pid || (done < 0 && errno != EINTR);
    }
    const std::int64_t left = deadline - NowMs();
    if (left <= 0) {
      run.timedOut = !exited;
      break;
    }
    struct pollfd fds[2] = {{outputOpen ? out[0] : -1, POLLIN, 0}, {inputOpen ? in[1] : -1, POLLOUT, 0}};
    const int ready = ::poll(fds, 2, exited ? 0 : static_cast<int>(std::min<std::int64_t>(left, 50)));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0 && exited) break;
    if (ready < 0) break;
    if (inputOpen && (fds[1].revents & (POLLOUT | POLLERR | POLLHUP))) {
      const ssize_t n = ::write(in[1], input.data() + sent, input.size() - sent);
      if (n > 0) sent += static_cast<std::size_t>(n);
      if ((n < 0 && errno != EAGAIN && errno != EINTR) || sent == input.size()) {
        ::close(in[1]);
        inputOpen = false;
      }
    }
    if (outputOpen && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
      const ssize_t n = ::read(out[0], buffer, sizeof buffer);
      take(n);
      if (n == 0 || (n < 0 && errno != EINTR)) outputOpen = false;
    }
  }
  if (inputOpen) ::close(in[1]);
  ::close(out[0]);
  if (!exited) {
    ::kill(-pid, SIGKILL);
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  sigaction(SIGPIPE, &previous, nullptr);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  return run;
}

}  // namespace quorbit::helpview
