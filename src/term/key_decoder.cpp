#include "term/key_decoder.h"

#include <algorithm>
#include <utility>

namespace quorbit::term {

KeyDecoder::KeyDecoder(KeyTable table) : interpreter_(std::move(table)) {}

void KeyDecoder::feed(std::string_view bytes, std::int64_t nowMs, pc::InputSink& sink) {
  expire(nowMs);
  for (const char c : bytes) take(static_cast<std::uint8_t>(c), nowMs);
  interpreter_.fed(nowMs);
  pacer_.deliver(nowMs, sink);
}

void KeyDecoder::service(std::int64_t nowMs, pc::InputSink& sink) {
  expire(nowMs);
  pacer_.deliver(nowMs, sink);
}

void KeyDecoder::expire(std::int64_t nowMs) {
  if (const auto frame = framer_.expire(nowMs)) pace(interpreter_.timedOut(*frame, nowMs));
  // A paste's end marker may still be on its way, or not yet read: its
  // time starts again once everything read so far was handed over.
  if (framer_.idle() && pacer_.idle()) interpreter_.expire(nowMs);
}

void KeyDecoder::take(std::uint8_t byte, std::int64_t nowMs) {
  // A byte that ends what came before it without belonging to it is taken
  // again, as the first of what follows.
  bool again = true;
  while (again) {
    const KeyFrame frame = framer_.take(byte, nowMs);
    if (frame.kind != KeyFrame::Kind::Incomplete) pace(interpreter_.take(frame, nowMs));
    again = frame.again;
  }
}

void KeyDecoder::pace(std::span<const PcInput> inputs) {
  for (const PcInput& input : inputs) pacer_.push(input);
}

void KeyDecoder::setKittyActive(bool on) { pace(interpreter_.setKittyActive(on)); }

std::optional<std::int64_t> KeyDecoder::deadline() const {
  std::optional<std::int64_t> at;
  // The paste's time runs only once the pacer has handed everything over.
  const auto paste = framer_.idle() && pacer_.idle() ? interpreter_.deadline() : std::nullopt;
  for (const auto t : {framer_.deadline(), paste, pacer_.deadline()}) {
    if (t) at = at ? std::min(*at, *t) : *t;
  }
  return at;
}

std::size_t KeyDecoder::readLimit(bool programWaits) const {
  if (!framer_.idle()) return kFinishChunk;
  if (programWaits && pacer_.waitsForKeyboard()) return kReadChunk;
  return pacer_.queued() < kReadAhead ? kReadChunk : 0;
}

bool KeyDecoder::idle() const {
  return framer_.idle() && !interpreter_.pasting() && pacer_.idle();
}

}  // namespace quorbit::term
