#include "term/terminal_device.h"

#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "pc/ascii.h"
#include "pc/mouse.h"
#include "pc/pc_error.h"
#include "term/command_interpreter.h"
#include "term/cp437.h"
#include "term/terminfo.h"

namespace quorbit::term {

namespace {

// A terminal that has hung up polls readable and reads nothing, for ever:
// without the hangup signal (ignored by whoever started the program) this
// is the only news that it is gone, and nothing will ever come from it.
bool TerminalGone(short revents) { return (revents & (POLLERR | POLLHUP | POLLNVAL)) != 0; }

bool BlankChar(std::uint8_t c) { return c == 0 || c == ' ' || c == 0xFF; }

// DOS's "pause": the command interpreter of this platform has none of its own.
bool IsPause(const std::string& line) {
  return pc::AsciiLower(pc::Trim(line, " \t")) == "pause";
}

constexpr int kKey = 0, kFlags = 1, kMove = 2, kButton = 3;

// How long a terminal that was asked to grow may take before the notice shows.
constexpr std::int64_t kResizeWaitMs = 200;

// The xterm window-manipulation request for a text area of the given size.
std::string WindowSizeRequest(TerminalSize size) {
  return "\x1b[8;" + std::to_string(size.rows) + ";" + std::to_string(size.columns) + "t";
}

}  // namespace

// Passes input on to the PC and notes what the device needs to know of it.
class TerminalDevice::Forward : public pc::InputSink {
 public:
  Forward(pc::InputSink& inner, TerminalDevice& device) : inner_(inner), device_(device) {}
  void keystroke(std::uint8_t character, std::uint8_t scan) override {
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
  bool keystrokesPending() const override { return inner_.keystrokesPending(); }
  std::uint64_t shiftFlagReads() const override { return inner_.shiftFlagReads(); }
  std::uint64_t mouseStatusReads() const override { return inner_.mouseStatusReads(); }
  int delivered = 0;

 private:
  pc::InputSink& inner_;
  TerminalDevice& device_;
};

// Keeps the input that comes before the machine is there to take it.
class TerminalDevice::Early : public pc::InputSink {
 public:
  explicit Early(std::vector<EarlyEvent>& events) : events_(events) {}
  void keystroke(std::uint8_t character, std::uint8_t scan) override {
    events_.push_back({kKey, character, scan});
  }
  void shiftFlags(int flags) override { events_.push_back({kFlags, flags, 0}); }
  void mouseMoved(int column, int row) override { events_.push_back({kMove, column, row}); }
  void mouseButton(int button, bool down) override { events_.push_back({kButton, button, down}); }
  bool keystrokesPending() const override {
    return std::any_of(events_.begin(), events_.end(), [](const EarlyEvent& e) { return e.kind == kKey; });
  }
  std::uint64_t shiftFlagReads() const override { return 0; }

 private:
  std::vector<EarlyEvent>& events_;
};

TerminalDevice::TerminalDevice(Terminal& terminal)
    : terminal_(terminal),
      decoder_(KeyTable::FromTerminfo()),
      terminfoColors_(TerminfoColors(terminal.fd())),
      renderer_(ChooseColorMode(terminfoColors_, std::getenv("TERM"), std::getenv("COLORTERM"))),
      color_(ColorTerminal(terminfoColors_, std::getenv("TERM"), std::getenv("COLORTERM"))),
      presented_(pc::kPageCells, pc::MakeCell(' ', 0x07)) {}

void TerminalDevice::start() {
  terminal_.enter();
  TerminalSize size = terminal_.size();
  renderer_.setTerminalSize(size.columns, size.rows);
  renderer_.invalidate();
  terminal_.write("\x1b[?u\x1b[c");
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
  if (decoder_.kittyFlags()) {
    terminal_.pushKeyboardFlags();
    decoder_.setKittyActive(true);
  }
}

std::string EndMessage(const pc::Video& video, const std::vector<std::uint16_t>& presented,
                       int presentedRows) {
  const int rows = std::clamp(video.lines(), 1, pc::kMaxRows);
  std::string text;
  for (int r = 0; r < rows; ++r) {
    const std::uint16_t* row = video.page(0) + r * pc::kColumns;
    bool changed = r >= presentedRows || presented.size() < pc::kPageCells ||
                   !std::equal(row, row + pc::kColumns, presented.begin() + r * pc::kColumns);
    int last = pc::kColumns - 1;
    while (last >= 0 && BlankChar(pc::CellChar(row[last]))) --last;
    if (!changed || last < 0) continue;
    for (int c = 0; c <= last; ++c) text += Cp437Utf8(pc::CellChar(row[c]));
    text += "\r\n";
  }
  return text;
}

std::string DosScreen(const pc::Video& video, ColorMode mode, int columns, int rows) {
  const int lines = std::clamp(video.lines(), 1, pc::kMaxRows);
  const int cursorRow = std::clamp(video.cursorRow(), 0, std::max(0, std::min(lines, rows) - 1));
  const int cursorColumn = std::clamp(video.cursorColumn(), 0, std::max(0, columns - 1));
  const std::uint8_t base = pc::CellAttr(video.cell(0, video.cursorColumn(), video.cursorRow()));
  int foreground = base & 15, background = base >> 4;
  std::string out = "\x1b[0m";
  AppendColor(out, foreground, background, true, true, mode);
  // Erased in the current background, as DOS clears to it.
  out += "\x1b[H\x1b[2J";
  for (int r = 0; r < lines && r < rows; ++r) {
    const std::uint16_t* row = video.page(0) + r * pc::kColumns;
    int last = pc::kColumns - 1;
    while (last >= 0 && BlankChar(pc::CellChar(row[last])) && pc::CellAttr(row[last]) == base) --last;
    last = std::min(last, columns - 1);
    if (last < 0) continue;
    out += "\x1b[" + std::to_string(r + 1) + "H";
    for (int c = 0; c <= last; ++c) {
      const std::uint8_t attr = pc::CellAttr(row[c]);
      const int fg = attr & 15, bg = attr >> 4;
      AppendColor(out, fg, bg, fg != foreground, bg != background, mode);
      foreground = fg;
      background = bg;
      out += Cp437Utf8(pc::CellChar(row[c]));
    }
  }
  AppendColor(out, base & 15, base >> 4, foreground != (base & 15), background != (base >> 4), mode);
  out += "\x1b[" + std::to_string(cursorRow + 1) + ";" + std::to_string(cursorColumn + 1) + "H";
  return out;
}

void TerminalDevice::end(const pc::Video& video) {
  if (!terminal_.entered() && !handedOver_) return;
  // The window goes back to the size it had, unless the user has sized it
  // since.
  if (resizedByUs_) {
    const TerminalSize now = terminal_.size();
    if (now.columns == grantedSize_.columns && now.rows == grantedSize_.rows)
      terminal_.write(WindowSizeRequest(beforeAsking_));
  }
  std::string message = EndMessage(video, presented_, presentedRows_);
  // What DOS commands left on the normal screen goes with the program's
  // screen, as a DOS program's last clear takes it.
  if (dosScreenUsed_ && !handedOver_) message = "\x1b[0m\x1b[H\x1b[2J" + message;
  if (handedOver_) {
    // Ended while a command had the terminal (one that could not be
    // started): the normal screen is there already; the message goes below
    // what it shows.
    handedOver_ = false;
    terminal_.write(message);
    return;
  }
  terminal_.leave(message);
}

void TerminalDevice::askToFit(int rows) {
  const TerminalSize size = terminal_.size();
  if (size.columns >= pc::kColumns && size.rows >= rows) return;
  const TerminalSize wanted{std::max(size.columns, pc::kColumns), std::max(size.rows, rows)};
  if (wanted.columns <= asked_.columns && wanted.rows <= asked_.rows) return;  // asked already
  if (asked_.columns == 0) beforeAsking_ = size;
  asked_ = {std::max(asked_.columns, wanted.columns), std::max(asked_.rows, wanted.rows)};
  terminal_.write(WindowSizeRequest(asked_));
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
  const TerminalSize after = terminal_.size();
  if (after.columns != size.columns || after.rows != size.rows) {
    resizedByUs_ = true;
    grantedSize_ = after;
  }
}

void TerminalDevice::draw() {
  if (!video_ || !mouse_ || !terminal_.entered()) return;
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
  frame.mouseShown =
      mouse_->cursorShown() && pointerKnown_ && pointerResets_ == mouse_->resets();
  frame.mouseColumn = mouse_->x() / 8;
  frame.mouseRow = mouse_->y() / 8;
  frame.mouseScreenMask = static_cast<std::uint16_t>(mouse_->screenMask());
  frame.mouseCursorMask = static_cast<std::uint16_t>(mouse_->cursorMask());
  out_.clear();
  renderer_.render(frame, out_);
  if (!out_.empty()) terminal_.write(out_);
}

void TerminalDevice::present(const pc::Video& video, const pc::Mouse& mouse) {
  video_ = &video;
  mouse_ = &mouse;
  takeBack();
  if (terminal_.entered()) askToFit(video.lines());
  checkResize();
  draw();
  presentedRows_ = video.lines();
  std::copy(video.page(0), video.page(0) + pc::kPageCells, presented_.begin());
}

void TerminalDevice::checkResize() {
  if (!terminal_.takeResize()) return;
  TerminalSize size = terminal_.size();
  renderer_.setTerminalSize(size.columns, size.rows);
  // Whatever the terminal kept of the screen is not to be trusted.
  renderer_.invalidate();
}

bool TerminalDevice::readInput(pc::InputSink& sink) {
  char buffer[4096];
  for (;;) {
    long n = terminal_.readAvailable(buffer, sizeof buffer);
    if (n < 0) return false;
    if (n == 0) return true;
    decoder_.feed(std::string_view(buffer, static_cast<std::size_t>(n)), monotonicMs(), sink);
    if (n < static_cast<long>(sizeof buffer)) return true;
  }
}

void TerminalDevice::pump(pc::InputSink& sink) {
  // Keys typed meanwhile wait in the terminal for the program's screen.
  if (handedOver_) return;
  Forward forward(sink, *this);
  for (const EarlyEvent& e : early_) {
    switch (e.kind) {
      case kKey: forward.keystroke(static_cast<std::uint8_t>(e.a), static_cast<std::uint8_t>(e.b)); break;
      case kFlags: forward.shiftFlags(e.a); break;
      case kMove: forward.mouseMoved(e.a, e.b); break;
      default: forward.mouseButton(e.a, e.b != 0); break;
    }
  }
  early_.clear();
  struct pollfd p = {terminal_.fd(), POLLIN, 0};
  if (::poll(&p, 1, 0) > 0) {
    if ((p.revents & POLLIN) && !readInput(forward)) throw pc::ProgramEnd{0};
    if (TerminalGone(p.revents)) throw pc::ProgramEnd{0};
  }
  decoder_.service(monotonicMs(), forward);
}

void TerminalDevice::wait(pc::InputSink& sink, std::int64_t deadlineMs) {
  takeBack();
  Forward forward(sink, *this);
  for (;;) {
    std::int64_t now = monotonicMs();
    decoder_.service(now, forward);
    if (forward.delivered > 0 || now >= deadlineMs) return;
    std::int64_t until = deadlineMs;
    if (auto d = decoder_.deadline()) until = std::min(until, std::max(*d, now + 1));
    struct pollfd p[2] = {{terminal_.fd(), POLLIN, 0}, {terminal_.resizeFd(), POLLIN, 0}};
    int r = ::poll(p, terminal_.resizeFd() >= 0 ? 2 : 1, static_cast<int>(until - now));
    if (r < 0 && errno != EINTR) return;
    if (r <= 0) continue;
    if (p[1].revents & POLLIN) {
      checkResize();
      draw();
    }
    if ((p[0].revents & POLLIN) && !readInput(forward)) throw pc::ProgramEnd{0};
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

void TerminalDevice::handOver() {
  if (handedOver_ || !terminal_.entered()) return;
  kittyWanted_ = terminal_.keyboardFlagsPushed();
  std::string screen;
  if (video_) {
    const TerminalSize size = terminal_.size();
    screen = DosScreen(*video_, renderer_.mode(), size.columns, size.rows);
    // What is on the normal screen now, for a message at the end.
    presentedRows_ = video_->lines();
    std::copy(video_->page(0), video_->page(0) + pc::kPageCells, presented_.begin());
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
  renderer_.setTerminalSize(size.columns, size.rows);
  // The alternate screen comes back empty: all of it is drawn again.
  renderer_.invalidate();
}

int TerminalDevice::runCommand(const std::string& commandLine) {
  handOver();
  if (IsPause(commandLine)) {
    terminal_.write("Press any key to continue . . . ");
    terminal_.waitForKey();
    terminal_.write("\n");
    return 0;
  }
  const char* shell = std::getenv("SHELL");
  return RunInterpreter(shell ? shell : "", commandLine, terminal_.fd());
}

}  // namespace quorbit::term
