#include "term/terminal_device.h"

#include <poll.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "pc/ascii.h"
#include "pc/mouse.h"
#include "pc/pc_error.h"
#include "term/command_interpreter.h"
#include "term/cp437.h"
#include "term/normal_screen.h"
#include "term/terminfo.h"

namespace quorbit::term {

namespace {

// A terminal that has hung up polls readable and reads nothing, for ever:
// without the hangup signal (ignored by whoever started the program) this
// is the only news that it is gone, and nothing will ever come from it.
bool TerminalGone(short revents) { return (revents & (POLLERR | POLLHUP | POLLNVAL)) != 0; }

// DOS's "pause": the command interpreter of this platform has none of its own.
bool IsPause(const std::string& line) {
  return pc::AsciiLower(pc::Trim(line, " \t")) == "pause";
}

constexpr int kFlags = 1, kMove = 2, kButton = 3, kWheel = 4;

// Ctrl+Z: in raw mode the terminal sends it as a key.
constexpr std::uint8_t kCtrlZ = 0x1A;

// How long a terminal that was asked to grow may take before the notice shows.
constexpr std::int64_t kResizeWaitMs = 200;

}  // namespace

// Passes input on to the PC and notes what the device needs to know of it.
class TerminalDevice::Forward : public pc::InputSink {
 public:
  Forward(pc::InputSink& inner, TerminalDevice& device) : inner_(inner), device_(device) {}
  void keystroke(std::uint8_t character, std::uint8_t scan) override {
    if (character == kCtrlZ && device_.suspend()) return;
    ++delivered;
    inner_.keystroke(character, scan);
  }
  void shiftFlags(int flags) override {
    ++delivered;
    inner_.shiftFlags(flags);
  }
  void mouseMoved(int column, int row) override {
    ++delivered;
    device_.pointerKnown_ = true;
    device_.pointerResets_ = device_.mouse_ ? device_.mouse_->resets() : 0;
    inner_.mouseMoved(column, row);
  }
  void mouseButton(int button, bool down) override {
    ++delivered;
    inner_.mouseButton(button, down);
  }
  void mouseWheel(int steps) override {
    ++delivered;
    inner_.mouseWheel(steps);
  }
  bool keystrokesPending() const override { return inner_.keystrokesPending(); }
  bool keystrokeRoom() const override { return inner_.keystrokeRoom(); }
  std::uint64_t shiftFlagReads() const override { return inner_.shiftFlagReads(); }
  std::uint64_t mouseStatusReads() const override { return inner_.mouseStatusReads(); }
  int delivered = 0;

 private:
  pc::InputSink& inner_;
  TerminalDevice& device_;
};

// Input while the program's screen cannot be seen (the terminal is too
// small for it): keys, clicks and the wheel are dropped, as they would act
// on a screen the user does not see. Shift keys, the pointer and the release
// of a button held before go on, so nothing stays held down; Ctrl+Z still
// stops.
class TerminalDevice::Unseen : public pc::InputSink {
 public:
  explicit Unseen(pc::InputSink& inner) : inner_(inner) {}
  void keystroke(std::uint8_t character, std::uint8_t scan) override {
    if (character == kCtrlZ) inner_.keystroke(character, scan);
  }
  void shiftFlags(int flags) override { inner_.shiftFlags(flags); }
  void mouseMoved(int column, int row) override { inner_.mouseMoved(column, row); }
  void mouseButton(int button, bool down) override {
    if (!down) inner_.mouseButton(button, false);
  }
  void mouseWheel(int) override {}
  bool keystrokesPending() const override { return false; }
  bool keystrokeRoom() const override { return true; }
  std::uint64_t shiftFlagReads() const override { return inner_.shiftFlagReads(); }
  std::uint64_t mouseStatusReads() const override { return inner_.mouseStatusReads(); }

 private:
  pc::InputSink& inner_;
};

// Keeps the input that comes before the machine is there to take it. Its
// keystrokes wait in the decoder as for a full buffer; what passes them (the
// mouse, a shift key's release) waits here, to go first.
class TerminalDevice::Early : public pc::InputSink {
 public:
  explicit Early(std::vector<EarlyEvent>& events) : events_(events) {}
  void keystroke(std::uint8_t, std::uint8_t) override {}
  void shiftFlags(int flags) override { events_.push_back({kFlags, flags, 0}); }
  void mouseMoved(int column, int row) override { events_.push_back({kMove, column, row}); }
  void mouseButton(int button, bool down) override { events_.push_back({kButton, button, down}); }
  void mouseWheel(int steps) override { events_.push_back({kWheel, steps, 0}); }
  bool keystrokesPending() const override { return true; }
  bool keystrokeRoom() const override { return false; }
  std::uint64_t shiftFlagReads() const override { return 0; }

 private:
  std::vector<EarlyEvent>& events_;
};

TerminalDevice::TerminalDevice(Terminal& terminal) : TerminalDevice(terminal, ReadTerminfo(terminal.fd())) {}

TerminalDevice::TerminalDevice(Terminal& terminal, TerminfoFacts facts)
    : terminal_(terminal),
      decoder_(std::move(facts.keys)),
      renderer_(ChooseColorMode(facts.colors, std::getenv("TERM"), std::getenv("COLORTERM")),
                {.scrollRegion = facts.scrollRegion,
                 .backColorErase = facts.backColorErase,
                 .eraseLine = facts.eraseLine,
                 .eraseCharacters = facts.eraseCharacters}),
      color_(ColorTerminal(facts.colors, std::getenv("TERM"), std::getenv("COLORTERM"))),
      repeatNamed_(facts.repeatCharacter),
      marginsNamed_(facts.scrollRegion && facts.margins) {
  terminal_.setAlternateScreen(facts.alternateScreen);
  terminal_.setCursorReset(facts.cursorReset);
}

namespace {

// Left and right margins: the mode's state (DECRQM); any answer but "not
// known" or "always reset" says the terminal has them.
constexpr int kMarginsMode = 69;
constexpr char kMarginsQuestion[] = "\x1b[?69$p";
// REP, tried out where the entry names it: a blank at the top-left and one
// more by repeating it; the cursor report says whether it moved on to
// column 3. The blank is a no-break space: what is repeated is mostly box
// drawing and shades, and some terminals (tmux) repeat ASCII only.
constexpr char kRepeatTrial[] = "\x1b[H\u00a0\x1b[b\x1b[6n";

}  // namespace

void TerminalDevice::start() {
  // A terminal without colours is only told that it is refused (end()):
  // it may not know a single control sequence.
  if (!color_) return;
  terminal_.enter();
  TerminalSize size = terminal_.size();
  windowSize_.start(size);
  renderer_.setTerminalSize(size.columns, size.rows);
  renderer_.invalidate();
  TerminalAbilities abilities = renderer_.abilities();
  std::string questions;
  if (marginsNamed_) questions += kMarginsQuestion;
  if (repeatNamed_) {
    questions += kRepeatTrial;
    decoder_.awaitCursorReport(true);
  }
  // Those, the kitty keyboard flags and the cursor style, then the
  // attributes every terminal answers.
  terminal_.write(questions + "\x1b[?u\x1bP$q q\x1b\\\x1b[c");
  Early early(early_);
  const std::int64_t end = monotonicMs() + 250;
  char buffer[1024];
  while (!decoder_.deviceAttributesSeen()) {
    std::int64_t now = monotonicMs();
    if (now >= end) break;
    struct pollfd p = {terminal_.fd(), POLLIN, 0};
    int r = ::poll(&p, 1, static_cast<int>(end - now));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0 || (p.revents & (POLLERR | POLLHUP | POLLNVAL))) break;
    long n = terminal_.readAvailable(buffer, sizeof buffer);
    if (n < 0) break;
    decoder_.feed(std::string_view(buffer, static_cast<std::size_t>(n)), monotonicMs(), early);
  }
  terminal_.setAnswersQueries(decoder_.deviceAttributesSeen());
  const std::optional<int> margins = decoder_.modeState(kMarginsMode);
  abilities.margins = marginsNamed_ && margins && *margins >= 1 && *margins <= 3;
  decoder_.awaitCursorReport(false);
  abilities.repeatCharacter = decoder_.cursorReport() == std::make_pair(1, 3);
  renderer_.setAbilities(abilities);
  // The style the user has is the one to give back, where the terminal says.
  if (const auto style = decoder_.cursorStyle()) terminal_.setCursorReset("\x1b[" + std::to_string(*style) + " q");
  if (decoder_.kittyFlags()) {
    terminal_.pushKeyboardFlags();
    decoder_.setKittyActive(true);
  }
}

void TerminalDevice::end(const pc::Video& video, bool lastWords) {
  const std::string message = lastWords ? EndMessage(video) : std::string();
  if (!color_) {
    // The refusal as plain lines, the only thing such a terminal is sent.
    terminal_.write(message);
    return;
  }
  if (!terminal_.entered() && !handedOver_) return;
  if (handedOver_) {
    // Ended while a command had the terminal (one that could not be
    // started): the normal screen is there already; the message goes below
    // what it shows.
    handedOver_ = false;
    terminal_.write(message);
    windowSize_.giveBack();
    return;
  }
  // Where the terminal has no alternate screen the program's screen stays
  // as the program left it, the prompt below it. Where that screen cannot be
  // drawn (a monochrome terminal, one too small), the last words stay on
  // the cleared screen in their rows; a failure of the program's own leaves
  // it cleared.
  std::string inPlace;
  if (lastWords && color_ && !renderer_.tooSmallFor(video.lines())) {
    video_ = &video;
    draw(false);
    inPlace = PromptBelow(video, renderer_.terminalRows());
  } else {
    inPlace = "\x1b[0m\x1b[H\x1b[2J";
    // The last words on their own rows, the prompt below them.
    if (!message.empty()) inPlace += "\x1b[" + std::to_string(LastWordsRows(video).first + 1) + "H" + message;
  }
  // What DOS commands left on the normal screen goes with the program's
  // screen, as a DOS program's last clear takes it.
  const std::string onNormal = (dosScreenUsed_ ? "\x1b[0m\x1b[H\x1b[2J" : "") + message;
  terminal_.leave(onNormal, inPlace);
  // Resized while the alternate screen still showed, a terminal may scroll
  // the shell's lines when it takes its normal screen back.
  windowSize_.giveBack();
}

void TerminalDevice::askToFit(int rows) {
  if (!windowSize_.ask(rows, monotonicMs())) return;
  // A terminal that honours the request answers with SIGWINCH at once; one
  // that does not says nothing, and the notice follows after this wait.
  // Keys typed meanwhile stay in the terminal's queue.
  struct pollfd p = {terminal_.resizeFd(), POLLIN, 0};
  const std::int64_t end = monotonicMs() + kResizeWaitMs;
  for (std::int64_t now = monotonicMs(); now < end && terminal_.resizeFd() >= 0; now = monotonicMs()) {
    const int r = ::poll(&p, 1, static_cast<int>(end - now));
    if (r < 0 && errno == EINTR) continue;
    break;
  }
  checkResize();
}

void TerminalDevice::draw(bool withMouse) {
  if (!video_ || !terminal_.entered()) return;
  Frame frame;
  frame.cells = video_->page(0);
  frame.rows = video_->lines();
  frame.cursorVisible = video_->cursorVisible();
  frame.cursorRow = video_->cursorRow();
  frame.cursorColumn = video_->cursorColumn();
  frame.cursorStart = video_->cursorStart();
  frame.cursorEnd = video_->cursorEnd();
  // After a reset the driver's pointer is not where the user's is: show it
  // again only once the terminal reports where the pointer is.
  if (withMouse && mouse_) {
    frame.mouseShown =
        mouse_->cursorShown() && pointerKnown_ && pointerResets_ == mouse_->resets();
    frame.mouseColumn = mouse_->x() / 8;
    frame.mouseRow = mouse_->y() / 8;
    frame.mouseScreenMask = static_cast<std::uint16_t>(mouse_->screenMask());
    frame.mouseCursorMask = static_cast<std::uint16_t>(mouse_->cursorMask());
  }
  // The scrolls since the last frame.
  scrolls_ = video_->scrollsSince(scrollsDrawn_);
  scrollsDrawn_ = video_->scrollCount();
  frame.scrolls = scrolls_;
  out_.clear();
  renderer_.render(frame, out_);
  // Noted before it is sent: a signal in between still resets the style.
  if (renderer_.cursorStyled()) terminal_.noteCursorStyled();
  if (!out_.empty()) terminal_.write(out_);
}

void TerminalDevice::present(const pc::Video& video, const pc::Mouse& mouse) {
  video_ = &video;
  mouse_ = &mouse;
  takeBack();
  checkResize();
  // The size as last taken: a screen that fits asks the terminal nothing.
  if (terminal_.entered() && renderer_.tooSmallFor(video.lines())) askToFit(video.lines());
  draw();
}

void TerminalDevice::checkResize() {
  if (!terminal_.takeResize()) return;
  TerminalSize size = terminal_.size();
  windowSize_.seen(size, monotonicMs());
  renderer_.setTerminalSize(size.columns, size.rows);
  // Whatever the terminal kept of the screen is not to be trusted.
  renderer_.invalidate();
}

bool TerminalDevice::readInput(pc::InputSink& sink, bool programWaits) {
  char buffer[KeyDecoder::kReadChunk];
  for (;;) {
    // What the decoder cannot hold yet stays in the terminal until the
    // program has taken more.
    const long limit = static_cast<long>(std::min(sizeof buffer, decoder_.readLimit(programWaits)));
    if (limit == 0) return true;
    long n = terminal_.readAvailable(buffer, limit);
    if (n < 0) return false;
    if (n == 0) return true;
    decoder_.feed(std::string_view(buffer, static_cast<std::size_t>(n)), monotonicMs(), sink);
    // A character that cannot be typed on the PC beeps, as a key the
    // keyboard cannot take does, instead of vanishing without a word.
    if (decoder_.refused() != refusedSeen_) {
      refusedSeen_ = decoder_.refused();
      beep();
    }
    if (n < limit) return true;
  }
}

bool TerminalDevice::screenUnseen() const {
  return video_ && terminal_.entered() && renderer_.tooSmallFor(video_->lines());
}

void TerminalDevice::replayEarly(pc::InputSink& sink) {
  for (const EarlyEvent& e : early_) {
    switch (e.kind) {
      case kFlags: sink.shiftFlags(e.a); break;
      case kMove: sink.mouseMoved(e.a, e.b); break;
      case kWheel: sink.mouseWheel(e.a); break;
      default: sink.mouseButton(e.a, e.b != 0); break;
    }
  }
  early_.clear();
}

void TerminalDevice::pump(pc::InputSink& sink) {
  // Keys typed meanwhile wait in the terminal for the program's screen.
  if (handedOver_) return;
  Forward forward(sink, *this);
  Unseen unseen(forward);
  pc::InputSink& to = screenUnseen() ? static_cast<pc::InputSink&>(unseen) : forward;
  // What came at the start goes first.
  replayEarly(to);
  struct pollfd p = {terminal_.fd(), POLLIN, 0};
  if (::poll(&p, 1, 0) > 0) {
    if ((p.revents & POLLIN) && !readInput(to)) throw pc::ProgramEnd{0};
    if (TerminalGone(p.revents)) throw pc::ProgramEnd{0};
  }
  decoder_.service(monotonicMs(), to);
}

void TerminalDevice::wait(pc::InputSink& sink, std::int64_t deadlineMs) {
  takeBack();
  Forward forward(sink, *this);
  Unseen unseen(forward);
  for (;;) {
    pc::InputSink& to = screenUnseen() ? static_cast<pc::InputSink&>(unseen) : forward;
    std::int64_t now = monotonicMs();
    replayEarly(to);
    decoder_.service(now, to);
    if (forward.delivered > 0 || now >= deadlineMs) return;
    std::int64_t until = deadlineMs;
    if (auto d = decoder_.deadline()) until = std::min(until, std::max(*d, now + 1));
    // Input the decoder cannot take yet is not polled for: it waits in the
    // terminal, and a hang-up is still seen.
    const short wanted = decoder_.readLimit(true) > 0 ? POLLIN : 0;
    struct pollfd p[2] = {{terminal_.fd(), wanted, 0}, {terminal_.resizeFd(), POLLIN, 0}};
    int r = ::poll(p, terminal_.resizeFd() >= 0 ? 2 : 1, static_cast<int>(until - now));
    if (r < 0 && errno != EINTR) return;
    if (r <= 0) continue;
    if (p[1].revents & POLLIN) {
      checkResize();
      draw();
    }
    if ((p[0].revents & POLLIN) &&
        !readInput(screenUnseen() ? static_cast<pc::InputSink&>(unseen) : forward, true))
      throw pc::ProgramEnd{0};
    if (TerminalGone(p[0].revents)) throw pc::ProgramEnd{0};
  }
}

std::int64_t TerminalDevice::monotonicMs() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

pc::LocalTime TerminalDevice::localTime() {
  struct timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  struct tm tm {};
  time_t seconds = ts.tv_sec;
  localtime_r(&seconds, &tm);
  pc::LocalTime t;
  t.year = tm.tm_year + 1900;
  t.month = tm.tm_mon + 1;
  t.day = tm.tm_mday;
  t.hour = tm.tm_hour;
  t.minute = tm.tm_min;
  t.second = std::min(tm.tm_sec, 59);
  t.millisecond = static_cast<int>(ts.tv_nsec / 1000000);
  return t;
}

void TerminalDevice::beep() { terminal_.write("\a"); }

bool TerminalDevice::suspend() {
  if (!terminal_.suspend()) return false;
  // Going on: modifier keys let go meanwhile sent their release to the
  // shell's terminal, so none is held any more; the screen is drawn again
  // (the stop's continue woke the device for it).
  if (decoder_.kittyActive()) {
    decoder_.setKittyActive(false);
    decoder_.setKittyActive(true);
  }
  return true;
}

void TerminalDevice::handOver() {
  if (handedOver_ || !terminal_.entered()) return;
  kittyWanted_ = terminal_.keyboardFlagsPushed();
  std::string screen;
  if (video_) {
    const TerminalSize size = terminal_.size();
    screen = DosScreen(*video_, renderer_.mode(), size.columns, size.rows);
  }
  terminal_.leave(screen);
  handedOver_ = true;
  dosScreenUsed_ = true;
}

void TerminalDevice::takeBack() {
  if (!handedOver_) return;
  handedOver_ = false;
  terminal_.enter();
  if (kittyWanted_) terminal_.pushKeyboardFlags();
  terminal_.takeResize();
  const TerminalSize size = terminal_.size();
  windowSize_.seen(size, monotonicMs());  // sized while a command had it: the user's
  renderer_.setTerminalSize(size.columns, size.rows);
  // The alternate screen comes back empty: all of it is drawn again.
  renderer_.invalidate();
}

int TerminalDevice::runCommand(const std::string& commandLine) {
  handOver();
  if (IsPause(commandLine)) {
    // After Ctrl+C or Ctrl+\ ended the command, the terminal's echo of the
    // key (^C) ends no line.
    if (lineOpen_) terminal_.write("\r\n");
    lineOpen_ = false;
    terminal_.write("Press any key to continue . . . ");
    terminal_.waitForKey();
    terminal_.write("\n");
    return 0;
  }
  const char* shell = std::getenv("SHELL");
  // The shell and what it runs read the user's character set, not the PC's.
  const int status = RunInterpreter(shell ? shell : "", HostText(commandLine), terminal_.fd());
  lineOpen_ = status == 128 + SIGINT || status == 128 + SIGQUIT;
  return status;
}

}  // namespace quorbit::term
