/*
 * Delivers a finished text and reports what became of it as one sentence for the user. Print picks
 * the way; ToCommand starts a PrintJob, lets WaitFor drive it and words the result from how the
 * wait ended and from the exit status. The job moves only while its service method is called, so
 * WaitFor has to keep calling it. ScreenText stands apart and makes text that a caller can pass to
 * Print.
 */
#include "helpview/printing.h"

#include <algorithm>
#include <chrono>

#include "helpview/failures.h"
#include "helpview/message_box.h"
#include "helpview/print_job.h"
#include "pc/ascii.h"

namespace quorbit::helpview {

namespace {

// The shell's exit status for a command it cannot find; a command that itself exits with 127 is
// worded the same way.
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

// BIOS ticks from since to now, over midnight too.
long TicksSince(long since, long now) { return (now - since + pc::kTicksPerDay) % pc::kTicksPerDay; }

enum class Waited { Ended, TimedOut, Cancelled };

// Until the command ends, the time is up or the user cancels: first a
// moment without a word, then with a box that says so, each tick looking
// at the command and at the keys.
Waited WaitFor(pc::Pc& pc, const BoxLook& look, PrintJob& job, const PrintSetup& setup, const std::string& what,
               const std::string& title, const std::string& named) {
  // Noted before the quiet time, which therefore counts towards the limit.
  const long started = pc.clock.ticks();
  // Milliseconds to BIOS ticks at 18.2 a second, rounded up: 30000 ms give 546 ticks. A negative
  // timeout counts as 0.
  const long limit = (static_cast<long>(std::max(setup.timeoutMs, 0)) * 182 + 9999) / 10000;
  for (const std::int64_t quietEnd = NowMs() + setup.quietMs; !job.ended();) {
    const std::int64_t left = quietEnd - NowMs();
    if (left <= 0) break;
    // Slices of at most 50 ms, so that the end of a command whose pipes stay quiet is noticed
    // soon. Real time decides here, the machine's clock only the limit.
    job.service(static_cast<int>(std::min<std::int64_t>(left, 50)));
  }
  if (job.ended()) return Waited::Ended;
  const MessageBox box(pc, look, title, {what + " goes to " + named + "."}, "Esc cancels");
  BoxInput input(pc);
  for (;;) {
    job.service(0);
    // Looked at before the clock: a command that ends on the last tick counts as ended, not as
    // timed out.
    if (job.ended()) return Waited::Ended;
    if (TicksSince(started, pc.clock.ticks()) >= limit) return Waited::TimedOut;
    const BoxEvent event = input.next();
    if ((event.kind == BoxEvent::Key && event.key == pc::kEsc) || event.kind == BoxEvent::RightClick)
      return Waited::Cancelled;
  }
}

PrintOutcome ToCommand(pc::Pc& pc, const BoxLook& look, const PrintSetup& setup, const std::string& text,
                       const std::string& what, const std::string& title) {
  const std::string named = "the print command (" + setup.command + ")";
  PrintJob job;
  if (!job.start(setup.command, text)) return {false, what + " could not be printed: " + named + " could not be started."};
  const Waited waited = WaitFor(pc, look, job, setup, what, title, named);
  // Kills the command's group after a timeout or a cancel. After a normal end the job has done so
  // itself and this does nothing; status and output stay readable.
  job.stop();
  if (waited == Waited::Cancelled) return {false, what + " was not printed: " + named + " was cancelled."};
  if (waited == Waited::TimedOut) {
    const int seconds = std::max((setup.timeoutMs + 999) / 1000, 1);
    return {false, what + " could not be printed: " + named + " did not finish within " + std::to_string(seconds) +
                       (seconds == 1 ? " second" : " seconds") + " and was stopped."};
  }
  if (job.status() != 0) {
    std::string message = what + " could not be printed: " + named +
                          (job.status() == kNotFound ? " was not found"
                                                     : " failed with exit status " + std::to_string(job.status()));
    const std::string said = FirstLine(job.output());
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
    // A short write without a failure of its own must not pass for success, so it gets number 61.
    if (failure == 0 && wrote != static_cast<long>(text.size())) failure = 61;
    // Closed whether or not the write went through; the first failure is the one reported.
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
    // One past the last column worth keeping: a row with only AB at its left gives 2, an empty one
    // 0 and so a bare line feed.
    int end = pc::kColumns;
    // A blank, NUL or 255 shows as nothing at the end of a row.
    auto blank = [](std::uint8_t c) { return c == ' ' || c == 0 || c == 0xFF; };
    while (end > 0 && blank(pc::CellChar(video.cell(0, end - 1, row)))) --end;
    for (int column = 0; column < end; ++column) text += glyph(pc::CellChar(video.cell(0, column, row)));
    text += '\n';
  }
  return text;
}

PrintOutcome Print(pc::Pc& pc, const BoxLook& look, const PrintSetup& setup, const std::string& text,
                   const std::string& what, const std::string& title) {
  if (!pc::Trim(setup.command).empty()) return ToCommand(pc, look, setup, text, what, title);
  return ToFile(pc, setup, text, what);
}

}  // namespace quorbit::helpview
