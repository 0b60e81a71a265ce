/*
 * Queues keystrokes from the device as 16-bit words for the program's polls to take. Each poll
 * pumps the device first and reports to the idle logic last, since that report may sleep.
 */
#include "pc/keyboard.h"

#include "pc/idle.h"

namespace quorbit::pc {

std::string Keyboard::read() {
  idle_.pump();
  if (buffer_.empty()) {
    idle_.polled(PollKind::Keyboard, false);
    return {};
  }
  std::uint16_t word = buffer_.front();
  buffer_.pop_front();
  idle_.polled(PollKind::Keyboard, true);
  char character = static_cast<char>(word & 0xFF);
  // A zero low byte means the key has no character: 0x3B00 is returned as NUL followed by 0x3B.
  if (character == 0) return std::string(1, '\0') + static_cast<char>(word >> 8);
  return std::string(1, character);
}

bool Keyboard::keystrokeWaiting() {
  idle_.pump();
  const bool waiting = !buffer_.empty();
  idle_.polled(PollKind::Keyboard, waiting);
  return waiting;
}

int Keyboard::shiftFlags() {
  idle_.pump();
  // A poll answers with what it saw; a sleep after it is between polls.
  const int flags = flags_;
  bool news = flags != lastFlagsRead_;
  // Starts at -1, which the masked flags can't equal, so the first poll is news.
  lastFlagsRead_ = flags;
  ++reads_;
  idle_.polled(PollKind::ShiftFlags, news);
  return flags;
}

void Keyboard::push(std::uint8_t character, std::uint8_t scan) {
  if (full()) return;
  buffer_.push_back(static_cast<std::uint16_t>(character | (scan << 8)));
}

}  // namespace quorbit::pc
