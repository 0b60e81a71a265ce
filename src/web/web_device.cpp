/*
 * Joins a browser page to the PC: cells go out as pixels, page events come in as keystrokes, shift
 * flags and mouse input. On the way in, takeEvents feeds events to translate, which pushes PC
 * input into pacer_, and pump or wait has the pacer deliver it to the sink. On the way out,
 * present, end and runCommand draw through painter_ and tell the page which rectangle changed.
 * present also stores the video and mouse that later calls read, so both must outlive those calls.
 */
#include "web/web_device.h"

#include <algorithm>

#include "pc/ascii.h"
#include "pc/mouse.h"
#include "web/dos_screen.h"
#include "web/key_map.h"

namespace quorbit::web {

namespace {

using Kind = PageEvent::Kind;

// DOS's "pause", which the program runs after a command.
bool IsPause(const std::string& line) { return pc::AsciiLower(pc::Trim(line, " \t")) == "pause"; }

}  // namespace

WebDevice::WebDevice(Page& page, const Face& tall, const Face& low) : page_(page), painter_(tall, low) {}

void WebDevice::draw(const std::uint16_t* cells, int rows, bool blinking, const TextCursor& cursor,
                     bool withPointer) {
  PointerCell pointer;
  if (withPointer && mouse_) {
    pointer.shown = mouse_->cursorShown() && pointerKnown_ && pointerResets_ == mouse_->resets();
    pointer.column = mouse_->x() / 8;
    // The driver's y counts 8 units a row, so 24 is row 3; moveTo divides by the cell height
    // because its y is in canvas pixels.
    pointer.row = mouse_->y() / 8;
    pointer.screenMask = static_cast<std::uint16_t>(mouse_->screenMask());
    pointer.cursorMask = static_cast<std::uint16_t>(mouse_->cursorMask());
  }
  const PixelRect changed = painter_.paint(cells, rows, blinking, cursor, pointer);
  if (!changed.empty()) page_.paint(painter_.pixels(), painter_.width(), painter_.height(), changed);
}

void WebDevice::present(const pc::Video& video, const pc::Mouse& mouse) {
  dos_.reset();
  video_ = &video;
  mouse_ = &mouse;
  const TextCursor cursor{video.cursorVisible(), video.cursorRow(), video.cursorColumn(), video.cursorStart(),
                          video.cursorEnd()};
  draw(video.page(0), video.lines(), video.blinking(), cursor, true);
}

void WebDevice::end(const pc::Video& video) {
  video_ = &video;
  const TextCursor cursor{video.cursorVisible(), video.cursorRow(), video.cursorColumn(), video.cursorStart(),
                          video.cursorEnd()};
  draw(video.page(0), video.lines(), video.blinking(), cursor, false);
}

void WebDevice::moveTo(int x, int y) {
  const int rows = video_ ? video_->lines() : 25;
  const int column = std::clamp(x / 8, 0, pc::kColumns - 1);
  const int row = std::clamp(y / painter_.cellHeight(), 0, rows - 1);
  // Noted before the early return: after a reset even a move within the same cell must bring the
  // pointer back.
  pointerKnown_ = true;
  pointerResets_ = mouse_ ? mouse_->resets() : 0;
  // Pixels within the cell the pointer is in are no news to the PC.
  if (column == pointerColumn_ && row == pointerRow_) return;
  pointerColumn_ = column;
  pointerRow_ = row;
  pacer_.push({PcInput::Kind::Move, column, row});
}

bool WebDevice::translate(const PageEvent& event, bool takeKeystroke) {
  const int before = flags_;
  switch (event.kind) {
    case Kind::KeyDown:
    case Kind::KeyUp: {
      const PcKey* key = FindPcKey(event.code);
      if (!key) return false;
      if (key->shiftFlag != 0) {
        if (event.kind == Kind::KeyDown)
          heldShiftKeys_.insert(event.code);
        else
          heldShiftKeys_.erase(event.code);
        // Built anew from the keys still held, so if two held keys share a flag, letting go of one
        // leaves it set. FindPcKey can't return null here: only codes it knew were inserted.
        flags_ = 0;
        for (const std::string& code : heldShiftKeys_) flags_ |= FindPcKey(code)->shiftFlag;
        break;
      }
      if (event.kind == Kind::KeyUp) return false;
      const auto keystroke = KeyWord(*key, event.key, flags_, event.altGraph);
      if (!keystroke) return false;
      if (takeKeystroke) return true;
      pacer_.push({PcInput::Kind::Keystroke, keystroke->character, keystroke->scan});
      return true;
    }
    case Kind::Blur:
      // Keys and buttons let go outside the page send it nothing.
      heldShiftKeys_.clear();
      flags_ = 0;
      for (int b = 0; b < 3; ++b)
        if (buttons_ & (1 << b)) pacer_.push({PcInput::Kind::Button, b, 0});
      buttons_ = 0;
      break;
    case Kind::PointerMove:
      moveTo(event.x, event.y);
      break;
    case Kind::ButtonDown:
    case Kind::ButtonUp: {
      if (event.button < 0 || event.button > 2) break;
      // Pushed first, so that the button changes in the cell under the pointer.
      moveTo(event.x, event.y);
      const bool down = event.kind == Kind::ButtonDown;
      const int bit = 1 << event.button;
      if (down == ((buttons_ & bit) != 0)) break;
      buttons_ = down ? buttons_ | bit : buttons_ & ~bit;
      pacer_.push({PcInput::Kind::Button, event.button, down});
      break;
    }
    case Kind::Wheel:
      if (event.wheelSteps == 0) break;
      moveTo(event.x, event.y);
      pacer_.push({PcInput::Kind::Wheel, event.wheelSteps, 0});
      break;
  }
  // The returns above skip this, but they leave flags_ as it was.
  if (flags_ != before) pacer_.push({PcInput::Kind::Flags, flags_, 0});
  return false;
}

// Stops after the first keystroke and leaves later events with the page, so one call takes at most
// one keystroke.
bool WebDevice::takeEvents(bool takeKeystroke) {
  PageEvent event;
  bool typed = false;
  while (!typed && page_.nextEvent(event)) typed = translate(event, takeKeystroke);
  return typed;
}

void WebDevice::pump(pc::InputSink& sink) {
  takeEvents();
  pacer_.deliver(page_.monotonicMs(), sink);
}

void WebDevice::wait(pc::InputSink& sink, std::int64_t deadlineMs) {
  for (;;) {
    takeEvents();
    const std::int64_t now = page_.monotonicMs();
    if (pacer_.deliver(now, sink) > 0 || now >= deadlineMs) return;
    std::int64_t until = deadlineMs;
    // At least 1 ms ahead, so an input that is due but was not delivered can't make this loop
    // spin: with now 100, due 90 and deadline 150 it sleeps 1 ms.
    if (const auto due = pacer_.deadline(sink)) until = std::min(until, std::max(*due, now + 1));
    page_.sleep(until - now);
  }
}

// Only the keystroke is kept back; moves, buttons and flags met on the way still go to the pacer.
// The 1000 ms merely limits one sleep, not the wait.
void WebDevice::waitForKey() {
  // Keys typed ahead answer it, as they would DOS's pause.
  while (!takeEvents(true)) page_.sleep(1000);
}

// Three cases: pause prints the prompt and waits; a command prints its message and returns at
// once; an empty line, which asks for a shell, prints both and waits. dos_ is kept between calls,
// so the prompt of a pause that follows a command comes on the same screen as the message.
int WebDevice::runCommand(const std::string& commandLine) {
  if (!video_) return 0;
  // The screen DOS has stays until the program shows its own again.
  if (!dos_) dos_ = std::make_unique<DosScreen>(*video_);
  if (!IsPause(commandLine)) {
    dos_->write(commandLine.empty() ? kNoInterpreterForShell : kNoInterpreterForCommand);
    dos_->write("\n");
    // A command is followed by the program's pause; the shell is not.
    if (!commandLine.empty()) {
      draw(dos_->cells(), dos_->rows(), video_->blinking(), dos_->cursor(), false);
      return 0;
    }
  }
  dos_->write(kPressAnyKey);
  draw(dos_->cells(), dos_->rows(), video_->blinking(), dos_->cursor(), false);
  waitForKey();
  return 0;
}

}  // namespace quorbit::web
