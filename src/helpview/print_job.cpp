#include "helpview/print_job.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "helpview/leftovers.h"
#include "pc/child_process.h"

namespace quorbit::helpview {

namespace {

constexpr std::size_t kPiece = 64 * 1024;

}  // namespace

PrintJob::~PrintJob() { stop(); }

bool PrintJob::start(const std::string& command, const std::string& input) {
  int in[2], out[2];
  if (::pipe2(in, O_CLOEXEC) != 0) return false;
  if (::pipe2(out, O_CLOEXEC) != 0) {
    ::close(in[0]);
    ::close(in[1]);
    return false;
  }
  pc::ChildStart child;
  child.prepare = [&] {
    // A session of its own: no terminal to read from or to stop it with.
    ::setsid();
    struct sigaction dflt {};
    dflt.sa_handler = SIG_DFL;
    sigemptyset(&dflt.sa_mask);
    for (int sig : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGPIPE, SIGWINCH, SIGTSTP, SIGTTIN, SIGTTOU, SIGCHLD})
      sigaction(sig, &dflt, nullptr);
    ::dup2(in[0], 0);
    ::dup2(out[1], 1);
    ::dup2(out[1], 2);
  };
  child.run = [&] { ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr)); };
  pid_t pid = -1;
  {
    // A signal that ends the viewer must find the command's group noted.
    const pc::SignalsHeld held;
    pid = pc::StartChild(child);
    if (pid > 0) NoteGroup(pid);
  }
  ::close(in[0]);
  ::close(out[1]);
  if (pid < 0) {
    ::close(in[1]);
    ::close(out[0]);
    return false;
  }
  pid_ = pid;
  input_ = in[1];
  output_fd_ = out[0];
  ::fcntl(input_, F_SETFL, O_NONBLOCK);
  ::fcntl(output_fd_, F_SETFL, O_NONBLOCK);
  text_ = input;
  if (text_.empty()) closeInput();
  return true;
}

void PrintJob::closeInput() {
  if (input_ >= 0) ::close(input_);
  input_ = -1;
}

void PrintJob::readOutput() {
  if (output_fd_ < 0) return;
  char piece[kPiece];
  const ssize_t n = ::read(output_fd_, piece, output_.size() < kOutputKept ? kOutputKept - output_.size() : kPiece);
  if (n > 0 && output_.size() < kOutputKept)
    output_.append(piece, std::min(static_cast<std::size_t>(n), kOutputKept - output_.size()));
  if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
    ::close(output_fd_);
    output_fd_ = -1;
  }
}

void PrintJob::service(int waitMs) {
  if (pid_ == 0) return;
  // The output is waited for only until the message has what it needs.
  const bool wantOutput = output_fd_ >= 0 && output_.size() < kOutputKept;
  struct pollfd fds[2] = {{input_, POLLOUT, 0}, {wantOutput ? output_fd_ : -1, POLLIN, 0}};
  if (::poll(fds, 2, waitMs) < 0 && errno != EINTR) return;
  if (input_ >= 0 && (fds[0].revents & (POLLOUT | POLLERR | POLLHUP))) {
    // A command that stops reading must not end the viewer with SIGPIPE:
    // MSG_NOSIGNAL is for sockets, so the signal is ignored meanwhile.
    struct sigaction ignore {}, previous {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &previous);
    const ssize_t n = ::write(input_, text_.data() + sent_, text_.size() - sent_);
    sigaction(SIGPIPE, &previous, nullptr);
    if (n > 0) sent_ += static_cast<std::size_t>(n);
    if ((n < 0 && errno != EAGAIN && errno != EINTR) || sent_ == text_.size()) closeInput();
  }
  readOutput();

  // Ended, but not reaped yet: while the leader is a zombie its group's
  // number is nobody else's, so what it left running can be ended safely.
  siginfo_t info{};
  if (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid != pid_)
    return;
  readOutput();  // what it said last
  status_ = info.si_code == CLD_EXITED ? info.si_status : 128 + info.si_status;
  ended_ = true;
  endGroup();
}

void PrintJob::stop() {
  if (pid_ == 0) return;
  endGroup();
}

void PrintJob::endGroup() {
  // Before the command has made its session it is alone in it.
  if (::kill(-pid_, SIGKILL) != 0) ::kill(pid_, SIGKILL);
  int ignored = 0;
  while (::waitpid(pid_, &ignored, 0) < 0 && errno == EINTR) {
  }
  NoteGroup(0);
  pid_ = 0;
  closeInput();
  if (output_fd_ >= 0) ::close(output_fd_);
  output_fd_ = -1;
}

}  // namespace quorbit::helpview
