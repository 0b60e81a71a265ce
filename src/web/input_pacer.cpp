#include "web/input_pacer.h"

#include <algorithm>

namespace quorbit::web {

using Kind = PcInput::Kind;

void InputPacer::push(const PcInput& input) {
  // The program reads where the pointer is, not the way it went.
  if (input.kind == Kind::Move && !queue_.empty() && queue_.back().kind == Kind::Move) {
    queue_.back() = input;
    return;
  }
  if (queue_.size() >= kMaxQueue && (input.kind == Kind::Keystroke || input.kind == Kind::Move)) return;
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
  }
  return true;
}

int InputPacer::deliver(std::int64_t nowMs, pc::InputSink& sink) {
  int delivered = 0;
  while (!queue_.empty() && ready(queue_.front(), nowMs, sink)) {
    const PcInput e = queue_.front();
    queue_.pop_front();
    ++delivered;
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
    }
  }
  return delivered;
}

std::optional<std::int64_t> InputPacer::deadline(const pc::InputSink& sink) const {
  if (queue_.empty()) return std::nullopt;
  switch (queue_.front().kind) {
    case Kind::Keystroke:
      if (!sink.keystrokeRoom()) return std::nullopt;
      return flagsMs_ + kSeenMs;
    case Kind::Flags:
      return std::max(flagsMs_ + kSeenMs, sink.keystrokesPending() ? keyMs_ + kHeldMs : 0);
    case Kind::Move:
    case Kind::Button:
      return pointerMs_ + kSeenMs;
  }
  return std::nullopt;
}

}  // namespace quorbit::web
