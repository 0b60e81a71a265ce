#include "web/input_pacer.h"

#include <algorithm>

namespace quorbit::web {

using Kind = PcInput::Kind;

namespace {

bool IsMouse(Kind kind) { return kind == Kind::Move || kind == Kind::Button || kind == Kind::Wheel; }

}  // namespace

void InputPacer::push(const PcInput& input) {
  // The program reads where the pointer is, not the way it went.
  if (input.kind == Kind::Move && !queue_.empty() && queue_.back().kind == Kind::Move) {
    queue_.back() = input;
    return;
  }
  if (queue_.size() >= kMaxQueue &&
      (input.kind == Kind::Keystroke || input.kind == Kind::Move || input.kind == Kind::Wheel))
    return;
  queue_.push_back(input);
}

bool InputPacer::flagsSeen(std::int64_t nowMs, const pc::InputSink& sink) const {
  return !flagsUnseen_ || sink.shiftFlagReads() > flagReads_ || nowMs >= flagsMs_ + kSeenMs;
}

bool InputPacer::pointerSeen(std::int64_t nowMs, const pc::InputSink& sink) const {
  return !pointerUnseen_ || sink.mouseStatusReads() > pointerReads_ || nowMs >= pointerMs_ + kSeenMs;
}

bool InputPacer::ready(const PcInput& e, std::int64_t nowMs, const pc::InputSink& sink) const {
  switch (e.kind) {
    case Kind::Keystroke:
      return sink.keystrokeRoom() && flagsSeen(nowMs, sink);
    case Kind::Flags:
      // Not before the keys typed so far are read: with a shift key going
      // down they would read as typed with it, with one going up as typed
      // without it.
      return flagsSeen(nowMs, sink) && (!sink.keystrokesPending() || nowMs >= keyMs_ + kHeldMs);
    case Kind::Move:
    case Kind::Button:
      return pointerSeen(nowMs, sink);
    case Kind::Wheel:
      // The driver counts the notches until the program asks.
      return true;
  }
  return true;
}

bool InputPacer::waitsForRoom(const pc::InputSink& sink) const {
  return !queue_.empty() && queue_.front().kind == Kind::Keystroke && !sink.keystrokeRoom();
}

std::deque<PcInput>::const_iterator InputPacer::firstMouse() const {
  return std::find_if(queue_.cbegin(), queue_.cend(), [](const PcInput& e) { return IsMouse(e.kind); });
}

int InputPacer::deliver(std::int64_t nowMs, pc::InputSink& sink) {
  int delivered = 0;
  while (!queue_.empty()) {
    auto next = queue_.cbegin();
    if (!ready(*next, nowMs, sink)) {
      // The mouse never goes through the BIOS buffer: a program waiting for
      // a click or the wheel sees it while the keys typed meanwhile wait.
      if (!waitsForRoom(sink)) break;
      next = firstMouse();
      if (next == queue_.cend() || !ready(*next, nowMs, sink)) break;
    }
    const PcInput e = *next;
    queue_.erase(next);
    ++delivered;
    handOver(e, nowMs, sink);
  }
  return delivered;
}

void InputPacer::handOver(const PcInput& e, std::int64_t nowMs, pc::InputSink& sink) {
  switch (e.kind) {
    case Kind::Keystroke:
      sink.keystroke(static_cast<std::uint8_t>(e.a), static_cast<std::uint8_t>(e.b));
      keyMs_ = nowMs;
      break;
    case Kind::Flags:
      sink.shiftFlags(e.a);
      flagsUnseen_ = true;
      flagsMs_ = nowMs;
      flagReads_ = sink.shiftFlagReads();
      break;
    case Kind::Move:
    case Kind::Button:
      if (e.kind == Kind::Move)
        sink.mouseMoved(e.a, e.b);
      else
        sink.mouseButton(e.a, e.b != 0);
      pointerUnseen_ = true;
      pointerMs_ = nowMs;
      pointerReads_ = sink.mouseStatusReads();
      break;
    case Kind::Wheel:
      sink.mouseWheel(e.a);
      break;
  }
}

std::optional<std::int64_t> InputPacer::dueAt(const PcInput& e, const pc::InputSink& sink) const {
  switch (e.kind) {
    case Kind::Keystroke:
      if (!sink.keystrokeRoom()) return std::nullopt;
      return flagsMs_ + kSeenMs;
    case Kind::Flags:
      return std::max(flagsMs_ + kSeenMs, sink.keystrokesPending() ? keyMs_ + kHeldMs : 0);
    case Kind::Move:
    case Kind::Button:
      return pointerMs_ + kSeenMs;
    case Kind::Wheel:
      return 0;  // at once
  }
  return std::nullopt;
}

std::optional<std::int64_t> InputPacer::deadline(const pc::InputSink& sink) const {
  if (queue_.empty()) return std::nullopt;
  if (!waitsForRoom(sink)) return dueAt(queue_.front(), sink);
  const auto mouse = firstMouse();
  if (mouse == queue_.cend()) return std::nullopt;
  return dueAt(*mouse, sink);
}

}  // namespace quorbit::web
