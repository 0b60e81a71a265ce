#include "term/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "term/command_interpreter.h"
#include "term/signal_safe_io.h"

namespace quorbit::term {

namespace {

// What a signal handler needs to give the terminal back. A handler can reach
// nothing else, so this is the one place the terminal's state lives outside
// its object; it is written before `gActive` is set and read only by the
// handlers.
volatile sig_atomic_t gFd = -1;
volatile sig_atomic_t gEntered = 0;  // the program holds the terminal (entered)
volatile sig_atomic_t gActive = 0;  // raw mode and the protocols are on
volatile sig_atomic_t gKitty = 0;   // keyboard flags are pushed
volatile sig_atomic_t gStopped = 0; // given back for a job-control stop
volatile sig_atomic_t gDrainMs = 150;  // how long the terminal may take to answer
volatile sig_atomic_t gAlternate = 1;  // the alternate screen is switched to
volatile sig_atomic_t gStopHandled = 0;  // a job-control stop comes to OnStop
void (*volatile gLastWords)() = nullptr;  // the program's own, run first
volatile sig_atomic_t gCursorStyled = 0;  // a cursor style was sent since the last reset
// What gives the user's cursor style back, written only where the program
// set a style of its own. Two buffers: a new text is written into the one
// not in use, then it is switched to, so a handler never reads half of one.
struct CursorReset {
  char text[32];
  volatile sig_atomic_t length;
};
CursorReset gCursorResets[2] = {{"\x1b[0 q", 5}, {"", 0}};
volatile sig_atomic_t gCursorResetInUse = 0;
struct termios gSaved;
struct termios gRaw;
int gResizePipe[2] = {-1, -1};

constexpr char kProtocolsOff[] =
    "\x1b[?2004l\x1b[?1006l\x1b[?1003l\x1b[?1002l\x1b[?1000l";
constexpr char kKeyboardPop[] = "\x1b[<u";
constexpr char kCursorBack[] = "\x1b[0m\x1b[?25h\x1b[?7h";
// The renderer's scroll region and left and right margins, whatever a frame
// cut short left of them, back to the whole screen. It homes the cursor:
// written before anything that places it.
constexpr char kScrollAreaReset[] = "\x1b[r\x1b[?69l";
// Alt as Esc + key where the terminal would send it as an 8-bit meta
// character (xterm, mlterm): the user's own setting saved first and put
// back on the way out.
constexpr char kMetaSendsEscape[] = "\x1b[?1036s\x1b[?1036h";
constexpr char kMetaOn[] = "\x1b[?1036h";
constexpr char kMetaBack[] = "\x1b[?1036r";
constexpr char kAlternateOn[] = "\x1b[?1049h";
constexpr char kAlternateOff[] = "\x1b[?1049l";
// Where the cursor goes before the alternate screen is left: a terminal that
// really leaves it puts the cursor back where the shell had it, which is
// never there.
constexpr int kProbeRow = 1, kProbeColumn = 80;
constexpr char kProbeMove[] = "\x1b[1;80H";
constexpr char kCursorQuery[] = "\x1b[6n";
// Without an alternate screen the program's screen stays when a signal
// takes the terminal from it: the shell goes on below it, on a new line.
constexpr char kBelowScreen[] = "\x1b[999;1H\r\n";
// The modes the renderer's cursor moves and text rely on, whatever a
// command or whoever ran before left: no insert mode, no origin mode, the
// scroll region and the left and right margins the whole screen, ASCII in
// G0 and G0 in use, and no autowrap, so the last column never scrolls.
// Written on every entry, at the start and whenever the terminal is taken
// back.
constexpr char kRendererModes[] = "\x1b[4l\x1b[?6l\x1b[r\x1b[?69l\x1b(B\x0f\x1b[?7l";
constexpr char kEnter[] =
    "\x1b[?25l"
    "\x1b[?1000h\x1b[?1002h\x1b[?1003h\x1b[?1006h"  // SGR mouse, all motion
    "\x1b[?2004h";  // bracketed paste
constexpr char kKeyboardPush[] = "\x1b[>10u";

// The terminal's modes as the program found them, in a form a signal
// handler can run.
void ModesBack(int fd, bool kitty) {
  // CAN ends a sequence that a frame may have left half-written.
  WriteText(fd, "\x18");
  WriteText(fd, kScrollAreaReset);
  WriteText(fd, kProtocolsOff);
  if (kitty) WriteText(fd, kKeyboardPop);
  WriteText(fd, kMetaBack);
  WriteText(fd, kCursorBack);
  if (gCursorStyled) {
    gCursorStyled = 0;
    const CursorReset& reset = gCursorResets[gCursorResetInUse];
    WriteAll(fd, reset.text, static_cast<std::size_t>(reset.length));
  }
}

// Everything leave() does before the message, in a form a signal handler can
// run.
void RestoreProtocols(int fd, bool kitty, bool drain) {
  ModesBack(fd, kitty);
  if (drain && gDrainMs > 0) DrainInput(fd, gDrainMs);
  if (gAlternate) WriteText(fd, kAlternateOff);
}

void OnFatalSignal(int sig) {
  const int saved = errno;
  if (void (*lastWords)() = gLastWords) lastWords();
  // A command the program runs does not outlive it.
  if (sig == SIGTERM || sig == SIGHUP) HandOnToCommand(sig);
  if (gActive && gFd >= 0) {
    gActive = 0;
    RestoreProtocols(gFd, gKitty != 0, sig != SIGHUP);
    if (!gAlternate) WriteText(gFd, kBelowScreen);
    tcsetattr(gFd, TCSAFLUSH, &gSaved);
  }
  // SA_RESETHAND made the action the default again: die of the signal, as
  // the parent expects (a crash still leaves its core).
  errno = saved;
  raise(sig);
}

void WakeDevice() {
  if (gResizePipe[1] >= 0) {
    char b = 1;
    [[maybe_unused]] ssize_t n = ::write(gResizePipe[1], &b, 1);
  }
}

bool InForeground() { return tcgetpgrp(gFd) == getpgrp(); }

// The terminal to the shell while the program is stopped, or in the
// background. Written with SIGTTOU held off, so that a program already in
// the background may still give the terminal back.
void GiveUp() {
  if (!gActive) return;
  gActive = 0;
  gStopped = 1;
  sigset_t ttou, old;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  sigprocmask(SIG_BLOCK, &ttou, &old);
  RestoreProtocols(gFd, gKitty != 0, false);
  if (!gAlternate) WriteText(gFd, kBelowScreen);
  tcsetattr(gFd, TCSANOW, &gSaved);
  sigprocmask(SIG_SETMASK, &old, nullptr);
}

// The program's modes back, whatever the shell put in their place while the
// program was stopped, and the device woken to draw the whole screen again.
void TakeUp() {
  const bool givenUp = gStopped != 0;
  gStopped = 0;
  tcsetattr(gFd, TCSANOW, &gRaw);
  if (gAlternate) WriteText(gFd, kAlternateOn);
  WriteText(gFd, kRendererModes);
  WriteText(gFd, kEnter);
  // The user's setting is saved again only where it was given back: saved
  // over the program's own, it would be lost.
  if (givenUp) {
    WriteText(gFd, kMetaSendsEscape);
  } else {
    WriteText(gFd, kMetaOn);
  }
  if (gKitty) WriteText(gFd, kKeyboardPush);
  gActive = 1;
}

// Going on after a stop, whatever stopped the program (a SIGSTOP from
// outside never comes to OnStop): in the terminal's foreground the program
// takes it up again; in the background it leaves the terminal to the shell
// and stops, as a job that wants its terminal does, until it is brought to
// the foreground.
void Resume() {
  if (gEntered && gFd >= 0) {
    if (!InForeground()) {
      GiveUp();
      struct sigaction ttou {};
      sigaction(SIGTTOU, nullptr, &ttou);
      // In an orphaned process group the stop is ignored: nothing can bring
      // the program to the foreground, and it goes on without the terminal.
      if (ttou.sa_handler == SIG_DFL) raise(SIGTTOU);
    }
    if (InForeground()) TakeUp();
  }
  WakeDevice();
}

void OnContinue(int) {
  const int saved = errno;
  Resume();
  errno = saved;
}

// Ctrl+Z from a shell, or a stop sent from outside: the terminal goes back
// to the shell while the program is stopped.
void OnStop(int sig) {
  const int saved = errno;
  if (gFd >= 0) GiveUp();
  struct sigaction dflt {}, mine {};
  dflt.sa_handler = SIG_DFL;
  sigemptyset(&dflt.sa_mask);
  sigaction(sig, &dflt, &mine);
  sigset_t unblock;
  sigemptyset(&unblock);
  sigaddset(&unblock, sig);
  sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
  raise(sig);  // stops here until SIGCONT
  sigaction(sig, &mine, nullptr);
  // In an orphaned process group the stop is ignored: take up again at once.
  Resume();
  errno = saved;
}

void OnResize(int) {
  const int saved = errno;
  WakeDevice();
  errno = saved;
}

constexpr int kFatalSignals[] = {SIGTERM, SIGHUP, SIGQUIT, SIGINT, SIGSEGV,
                                 SIGBUS,  SIGFPE, SIGILL,  SIGABRT};

void InstallHandlers() {
  // Room to restore the terminal after a stack overflow.
  static char alternateStack[64 * 1024];
  stack_t ss{};
  ss.ss_sp = alternateStack;
  ss.ss_size = sizeof alternateStack;
  sigaltstack(&ss, nullptr);

  struct sigaction sa {};
  sigemptyset(&sa.sa_mask);
  for (int sig : kFatalSignals) sigaddset(&sa.sa_mask, sig);
  sa.sa_handler = OnFatalSignal;
  sa.sa_flags = SA_RESETHAND | SA_ONSTACK;
  for (int sig : kFatalSignals) {
    struct sigaction old {};
    sigaction(sig, nullptr, &old);
    // A signal ignored by whoever started us stays ignored.
    if (old.sa_handler == SIG_IGN && (sig == SIGHUP || sig == SIGINT || sig == SIGQUIT)) continue;
    sigaction(sig, &sa, nullptr);
  }

  if (gResizePipe[0] < 0 && pipe2(gResizePipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    gResizePipe[0] = gResizePipe[1] = -1;
  }
  struct sigaction winch {};
  sigemptyset(&winch.sa_mask);
  winch.sa_handler = OnResize;
  winch.sa_flags = SA_RESTART;
  sigaction(SIGWINCH, &winch, nullptr);

  struct sigaction stop {};
  sigemptyset(&stop.sa_mask);
  stop.sa_handler = OnStop;
  stop.sa_flags = SA_RESTART;
  struct sigaction old {};
  sigaction(SIGTSTP, nullptr, &old);
  if (old.sa_handler != SIG_IGN) {
    sigaction(SIGTSTP, &stop, nullptr);
    gStopHandled = 1;
  }
  struct sigaction cont {};
  sigemptyset(&cont.sa_mask);
  cont.sa_handler = OnContinue;
  cont.sa_flags = SA_RESTART;
  sigaction(SIGCONT, &cont, nullptr);
}

}  // namespace

void Terminal::atFatalSignal(void (*lastWords)()) { gLastWords = lastWords; }

Terminal::Terminal() {
  fd_ = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd_ < 0 && isatty(STDIN_FILENO)) fd_ = fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 3);
  if (fd_ < 0) throw std::runtime_error("needs a terminal");
  if (tcgetattr(fd_, &gSaved) != 0) {
    ::close(fd_);
    fd_ = -1;
    throw std::runtime_error("needs a terminal");
  }
  gFd = fd_;
  InstallHandlers();
}

Terminal::~Terminal() {
  if (entered_) leave();
  gFd = -1;
  ::close(fd_);
}

int Terminal::resizeFd() const { return gResizePipe[0]; }

bool Terminal::takeResize() {
  bool resized = false;
  char buffer[64];
  while (gResizePipe[0] >= 0 && ::read(gResizePipe[0], buffer, sizeof buffer) > 0) resized = true;
  return resized;
}

TerminalSize Terminal::size() const {
  struct winsize ws {};
  if (ioctl(fd_, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0 || ws.ws_row == 0) return {};
  return {ws.ws_col, ws.ws_row};
}

void Terminal::enter() {
  if (entered_) return;
  struct termios raw = gSaved;
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  // Reads return at once with what is there.
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  gRaw = raw;
  tcsetattr(fd_, TCSANOW, &raw);
  entered_ = true;
  gKitty = 0;
  gStopped = 0;
  gActive = 1;
  gEntered = 1;
  if (gAlternate) WriteText(fd_, kAlternateOn);
  WriteText(fd_, kRendererModes);
  WriteText(fd_, kEnter);
  WriteText(fd_, kMetaSendsEscape);
}

void Terminal::setAlternateScreen(bool available) { gAlternate = available ? 1 : 0; }

void Terminal::setCursorReset(std::string_view reset) {
  CursorReset& next = gCursorResets[1 - gCursorResetInUse];
  if (reset.empty() || reset.size() > sizeof next.text) return;
  reset.copy(next.text, reset.size());
  next.length = static_cast<sig_atomic_t>(reset.size());
  gCursorResetInUse = 1 - gCursorResetInUse;
}

void Terminal::noteCursorStyled() { gCursorStyled = 1; }

bool Terminal::alternateScreen() const { return gAlternate != 0; }

void Terminal::pushKeyboardFlags() {
  if (!entered_ || kittyPushed_) return;
  WriteText(fd_, kKeyboardPush);
  kittyPushed_ = true;
  gKitty = 1;
}

void Terminal::setAnswersQueries(bool answers) {
  // One that answered at start will answer again; waiting long for it costs
  // nothing then, and on a slow line it is what keeps late reports out of
  // the shell. One that never answered is not waited for.
  gDrainMs = answers ? 1000 : 0;
}

void Terminal::leave(std::string_view message, std::optional<std::string_view> inPlace) {
  if (!entered_) return;
  gEntered = 0;
  gActive = 0;
  gStopped = 0;
  bool stayed = !gAlternate;
  if (inPlace && gAlternate && gDrainMs > 0) {
    // Does the terminal really have the alternate screen it names? (tmux
    // with alternate-screen off, screen with altscreen off do not.) The
    // cursor tells: taken back to the shell's place, or left where it was.
    ModesBack(fd_, kittyPushed_);
    WriteText(fd_, kProbeMove);
    WriteText(fd_, kAlternateOff);
    WriteText(fd_, kCursorQuery);
    const CursorReport cursor = DrainInput(fd_, gDrainMs);
    stayed = cursor.row == kProbeRow && cursor.column == kProbeColumn;
  } else {
    RestoreProtocols(fd_, kittyPushed_, true);
  }
  const std::string_view text = stayed && inPlace ? *inPlace : message;
  if (!text.empty()) write(text);
  tcsetattr(fd_, TCSAFLUSH, &gSaved);
  kittyPushed_ = false;
  gKitty = 0;
  entered_ = false;
}

void Terminal::waitForKey() {
  struct termios t = gSaved;
  // Ctrl+C and Ctrl+Z are keys too: the program, not a command, is waiting.
  t.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG);
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  tcsetattr(fd_, TCSANOW, &t);
  char buffer[64];
  ssize_t n;
  do n = ::read(fd_, buffer, sizeof buffer); while (n < 0 && errno == EINTR);
  // The rest of an escape sequence follows at once.
  struct pollfd p = {fd_, POLLIN, 0};
  while (n > 0 && ::poll(&p, 1, 30) > 0 && (p.revents & POLLIN)) {
    n = ::read(fd_, buffer, sizeof buffer);
  }
  tcsetattr(fd_, TCSANOW, &gSaved);
}

bool Terminal::suspend() {
  if (!gStopHandled) return false;
  // The whole process group, as the terminal's own Ctrl+Z would stop it: a
  // shell that started the program without job control stops with it.
  ::kill(0, SIGTSTP);
  return true;
}

void Terminal::write(std::string_view bytes) {
  // Given to the shell for a stop or while the program is in the background:
  // nothing of the program's reaches it; the whole screen is drawn again
  // once the terminal is taken up.
  if (gStopped) return;
  WriteAll(fd_, bytes.data(), bytes.size());
}

long Terminal::readAvailable(char* buffer, long size) {
  for (;;) {
    ssize_t n = ::read(fd_, buffer, static_cast<std::size_t>(size));
    if (n >= 0) return n;
    if (errno == EINTR) continue;
    if (errno == EAGAIN) return 0;
    return -1;
  }
}

}  // namespace quorbit::term
