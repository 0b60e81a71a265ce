#include "term/key_pacer.h"

#include <algorithm>

namespace quorbit::term {
namespace {

constexpr int kAltFlag = 8;

using Kind = PcInput::Kind;

// The mouse's events, which never go through the keyboard's buffer.
bool IsPointer(Kind kind) { return kind == Kind::Move || kind == Kind::Button || kind == Kind::Wheel; }

}  // namespace

void KeyPacer::push(const PcInput& input) {
  const int base = queuedFlags_;
  // Alt that the terminal does not report on its own: held around the
  // keystroke, as the keyboard would.
  if (input.kind == Kind::Keystroke && !input.pasted && (input.held & kAltFlag) &&
      !(base & kAltFlag)) {
    if (queue_.size() + 3 > kMaxQueue) return;  // all of the chord or nothing
    queue({.kind = Kind::Flags, .a = base | input.held});
    queue({.kind = Kind::Keystroke, .a = input.a, .b = input.b});
    queue({.kind = Kind::Flags, .a = base});
    return;
  }
  queue(input);
}

void KeyPacer::queue(PcInput e) {
  if (queue_.size() >= kMaxQueue) {
    // Full: keystrokes, moves and the wheel are lost; shift-state changes
    // in a row become the last of them; buttons go on only to a hard limit.
    if (e.kind == Kind::Keystroke || e.kind == Kind::Move || e.kind == Kind::Wheel) return;
    if (e.kind == Kind::Flags && queue_.back().kind == Kind::Flags) {
      queue_.back().a = queuedFlags_ = e.a;
      return;
    }
    if (queue_.size() >= 2 * kMaxQueue) return;
  }
  if (e.kind == Kind::Flags) queuedFlags_ = e.a;
  // Moves in a row need only their last: the program reads a position.
  if (e.kind == Kind::Move && !queue_.empty() && queue_.back().kind == Kind::Move) {
    queue_.back() = e;
    return;
  }
  // Notches in a row one way add up, as the driver's counter would.
  if (e.kind == Kind::Wheel && !queue_.empty() && queue_.back().kind == Kind::Wheel &&
      (queue_.back().a < 0) == (e.a < 0)) {
    queue_.back().a += e.a;
    return;
  }
  if (IsPointer(e.kind)) ++pointerQueued_;
  if (e.kind == Kind::Flags) ++flagsQueued_;
  queue_.push_back(e);
}

void KeyPacer::unqueue(std::size_t at) {
  const Kind kind = queue_[at].kind;
  if (IsPointer(kind)) --pointerQueued_;
  if (kind == Kind::Flags) --flagsQueued_;
  if (at == 0) {
    queue_.pop_front();
  } else {
    queue_.erase(queue_.begin() + static_cast<std::ptrdiff_t>(at));
  }
}

bool KeyPacer::waitsForBuffer(const PcInput& e, const pc::InputSink& sink) const {
  switch (e.kind) {
    case Kind::Keystroke:
      // Pasted text goes into the buffer one keystroke at a time; so does
      // the key after a chord whose keys went up before it was taken.
      return !sink.keystrokeRoom() || ((e.pasted || regrab_ != 0) && sink.keystrokesPending());
    case Kind::Flags:
      return (e.a & ~flags_) != 0 && sink.keystrokesPending();
    case Kind::Move:
    case Kind::Button:
    case Kind::Wheel:
      return false;
  }
  return false;
}

bool KeyPacer::flagsSeen(std::int64_t nowMs, const pc::InputSink& sink) const {
  return sink.shiftFlagReads() > flagsReads_ || nowMs >= flagsMs_ + kShiftLeadMs;
}

std::optional<std::int64_t> KeyPacer::readyAt(const PcInput& e) const {
  switch (e.kind) {
    case Kind::Flags: {
      const bool releasing = (flags_ & ~e.a) != 0;
      if (last_ == Last::Keystroke && releasing) {
        const std::int64_t latest = keyMs_ + kShiftHoldMaxMs;
        if (!keyTakenMs_) return latest;
        const std::int64_t after = (flags_ & ~e.a & kAltFlag) ? kShiftReleaseMs : 0;
        return std::min(*keyTakenMs_ + after, latest);
      }
      if (last_ == Last::Flags) return flagsMs_ + kShiftLeadMs;
      return std::nullopt;
    }
    case Kind::Keystroke:
      if (last_ == Last::Flags) return flagsMs_ + kShiftLeadMs;
      return std::nullopt;
    case Kind::Move:
    case Kind::Button: {
      std::optional<std::int64_t> at;
      if (pointerUnseen_) at = pointerMs_ + kButtonHoldMs;
      if (e.kind == Kind::Button && buttonMs_) at = std::max(at.value_or(0), *buttonMs_ + kButtonGapMs);
      return at;
    }
    case Kind::Wheel:
      return std::nullopt;
  }
  return std::nullopt;
}

bool KeyPacer::ready(const PcInput& e, std::int64_t nowMs, const pc::InputSink& sink) const {
  switch (e.kind) {
    case Kind::Flags: {
      if (e.a == flags_) return true;
      const bool releasing = (flags_ & ~e.a) != 0;
      if (last_ == Last::Keystroke && releasing) {
        // Released only once the program had its chance to see the
        // keystroke with the key still held.
        return nowMs >= *readyAt(e);
      }
      if (last_ == Last::Flags) return flagsSeen(nowMs, sink);
      return true;
    }
    case Kind::Keystroke:
      return last_ != Last::Flags || flagsSeen(nowMs, sink);
    case Kind::Move:
    case Kind::Button:
      if (e.kind == Kind::Button && buttonMs_ && nowMs < *buttonMs_ + kButtonGapMs) return false;
      return !pointerUnseen_ || sink.mouseStatusReads() > pointerReads_ ||
             nowMs >= pointerMs_ + kButtonHoldMs;
    case Kind::Wheel:
      // The driver counts the notches until the program asks.
      return true;
  }
  return true;
}

std::size_t KeyPacer::firstPointer() const {
  if (pointerQueued_ == 0) return queue_.size();
  for (std::size_t i = 0; i < queue_.size(); ++i)
    if (IsPointer(queue_[i].kind)) return i;
  return queue_.size();
}

std::optional<PcInput> KeyPacer::releaseAhead(std::size_t* at) const {
  if (flagsQueued_ == 0 || flags_ == 0) return std::nullopt;
  // The first shift-state change that lets go of a key held now; the changes
  // before it all keep what is held.
  for (std::size_t i = 0; i < queue_.size(); ++i) {
    if (queue_[i].kind != Kind::Flags || (flags_ & ~queue_[i].a) == 0) continue;
    if (at) *at = i;
    return PcInput{.kind = Kind::Flags, .a = flags_ & queue_[i].a};
  }
  return std::nullopt;
}

void KeyPacer::deliver(std::int64_t nowMs, pc::InputSink& sink) {
  while (true) {
    if (last_ == Last::Keystroke && !keyTakenMs_ && !sink.keystrokesPending()) keyTakenMs_ = nowMs;
    if (regrab_ != 0 && !sink.keystrokesPending()) {
      // Taken now: the keys are down again for the program's next look at
      // them, and go up once it has had it.
      const int up = flags_;
      handOver({.kind = Kind::Flags, .a = flags_ | regrab_}, nowMs, sink);
      regrab_ = 0;
      queue_.push_front({.kind = Kind::Flags, .a = up});
      ++flagsQueued_;
    }
    if (queue_.empty()) {
      bufferWait_ = false;
      return;
    }
    bufferWait_ = waitsForBuffer(queue_.front(), sink);
    if (!bufferWait_) {
      const PcInput e = queue_.front();
      if (!ready(e, nowMs, sink)) return;
      unqueue(0);
      handOver(e, nowMs, sink);
      continue;
    }
    // Keystrokes wait for the program to read the keyboard; the mouse and
    // the release of a shift key do not, as on a PC, where they never go
    // through the keyboard's buffer: a program waiting for a button's or a
    // shift key's release must see it while the keys typed meanwhile wait.
    const std::size_t pointer = firstPointer();
    if (pointer < queue_.size() && ready(queue_[pointer], nowMs, sink)) {
      const PcInput e = queue_[pointer];
      unqueue(pointer);
      handOver(e, nowMs, sink);
      continue;
    }
    std::size_t at = 0;
    const std::optional<PcInput> release = releaseAhead(&at);
    if (!release || !ready(*release, nowMs, sink)) return;
    // Let go now, so the changes waiting before it keep it no more.
    const int released = flags_ & ~release->a;
    for (std::size_t i = 0; i < at; ++i)
      if (queue_[i].kind == Kind::Flags) queue_[i].a &= ~released;
    handOver(*release, nowMs, sink);
  }
}

void KeyPacer::handOver(const PcInput& e, std::int64_t nowMs, pc::InputSink& sink) {
  if (e.kind == Kind::Flags && e.a == flags_) return;
  ++delivered_;
  switch (e.kind) {
    case Kind::Flags:
      // Let go while the keystroke still waits in the buffer.
      if (last_ == Last::Keystroke && !keyTakenMs_) regrab_ = flags_ & ~e.a;
      sink.shiftFlags(e.a);
      flags_ = e.a;
      last_ = Last::Flags;
      flagsMs_ = nowMs;
      flagsReads_ = sink.shiftFlagReads();
      break;
    case Kind::Keystroke:
      sink.keystroke(static_cast<std::uint8_t>(e.a), static_cast<std::uint8_t>(e.b));
      last_ = Last::Keystroke;
      keyMs_ = nowMs;
      keyTakenMs_.reset();
      break;
    case Kind::Move:
    case Kind::Button:
      if (e.kind == Kind::Move) {
        sink.mouseMoved(e.a, e.b);
      } else {
        sink.mouseButton(e.a, e.b != 0);
        buttonMs_ = nowMs;
        sinkButtons_ = e.b ? (sinkButtons_ | (1 << e.a)) : (sinkButtons_ & ~(1 << e.a));
      }
      pointerUnseen_ = e.kind == Kind::Button || sinkButtons_ != 0;
      pointerMs_ = nowMs;
      pointerReads_ = sink.mouseStatusReads();
      break;
    case Kind::Wheel:
      sink.mouseWheel(e.a);
      break;
  }
}

std::optional<std::int64_t> KeyPacer::deadline() const {
  if (queue_.empty()) return std::nullopt;
  if (!bufferWait_) return readyAt(queue_.front());
  std::optional<std::int64_t> at;
  const std::size_t pointer = firstPointer();
  if (pointer < queue_.size()) at = readyAt(queue_[pointer]);
  if (const auto release = releaseAhead(nullptr)) {
    if (const auto t = readyAt(*release)) at = at ? std::min(*at, *t) : *t;
  }
  return at;
}

}  // namespace quorbit::term
