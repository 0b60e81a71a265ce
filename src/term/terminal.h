#pragma once
// The controlling terminal: raw mode, the alternate screen, mouse reporting
// and the kitty keyboard protocol while the program runs, and the terminal
// as it was found on every way out, signals and crashes included.
#include <optional>
#include <string>
#include <string_view>

namespace quorbit::term {

struct TerminalSize {
  int columns = 80, rows = 25;
};

class Terminal {
 public:
  // Opens the controlling terminal and installs the signal handlers that
  // restore it. Throws std::runtime_error when there is no terminal.
  Terminal();
  ~Terminal();
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // A function of the program's own that a signal ending it runs first: it
  // ends what must not outlive the program (a child's process group, a new
  // file half-written). It must be async-signal-safe.
  static void atFatalSignal(void (*lastWords)());

  int fd() const { return fd_; }
  // The read end of the pipe that a SIGWINCH wakes.
  int resizeFd() const;
  // Empties that pipe; true when the terminal was resized since last asked.
  bool takeResize();
  TerminalSize size() const;

  // Whether enter() switches to the alternate screen: not where the
  // terminal's entry names none.
  void setAlternateScreen(bool available);
  bool alternateScreen() const;
  // What gives the user's cursor style back: the style the terminal
  // reported, or the terminfo entry's reset (Se); without either, the
  // terminal's default style (DECSCUSR 0).
  void setCursorReset(std::string_view reset);
  // A cursor style of the program's own was sent: the way out resets it.
  void noteCursorStyled();
  // Raw mode, alternate screen, SGR mouse with motion, bracketed paste,
  // Alt as Esc + key (the user's meta setting kept for the way out).
  void enter();
  bool entered() const { return entered_; }
  // Pushes kitty keyboard flags 2 + 8; leave() pops them again.
  void pushKeyboardFlags();
  bool keyboardFlagsPushed() const { return kittyPushed_; }
  // Whether the terminal answered the device-attributes query at start:
  // leave() waits for the answer to its own query only then.
  void setAnswersQueries(bool answers);
  // Mouse and keyboard protocols off (late key reports read and dropped),
  // the meta setting put back, the cursor shown (with its style reset where
  // the program set one), the alternate screen left, then
  // `message` written on the normal screen and cooked mode back. Where the
  // terminal turns out to have no alternate screen (none named, or the
  // switch ignored: asked with the cursor, when the terminal answers
  // queries), the program's screen is still there and `inPlace`, when
  // given, is written instead.
  void leave(std::string_view message = {}, std::optional<std::string_view> inPlace = {});

  // Ctrl+Z as a terminal in its normal mode takes it: the job stops, the
  // terminal goes back to the shell meanwhile and is taken up again when
  // the job continues. False where whoever started the program ignores
  // stops.
  bool suspend();

  // While left: waits for one key in the terminal's normal state, without
  // echo, Ctrl+C and Ctrl+Z taken as keys (the rest of a key's sequence is
  // read with it).
  void waitForKey();

  // Writes everything, waiting where the terminal is slow.
  void write(std::string_view bytes);
  // Reads what is there without waiting; 0 when nothing, -1 when the
  // terminal is gone.
  long readAvailable(char* buffer, long size);

 private:
  int fd_ = -1;
  bool entered_ = false;
  bool kittyPushed_ = false;
};

}  // namespace quorbit::term
