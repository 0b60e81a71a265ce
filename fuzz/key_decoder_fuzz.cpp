// Any byte stream, cut into chunks that arrive at pseudo-random times while
// a pseudo-random program polls, gives sound keystrokes, shift flags and
// mouse events; once the timeouts have passed the decoder is idle again.
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <string_view>

#include "term/key_decoder.h"

namespace {

using quorbit::term::KeyDecoder;

#define FUZZ_CHECK(condition) \
  do {                        \
    if (!(condition)) std::abort(); \
  } while (false)

class Sink : public quorbit::pc::InputSink {
 public:
  void keystroke(std::uint8_t character, std::uint8_t scan) override {
    // A keystroke is a character or an extended code, never nothing.
    FUZZ_CHECK(character != 0 || scan != 0);
    buffer.push_back(character);
  }
  void shiftFlags(int value) override {
    FUZZ_CHECK(value >= 0 && value <= 15);
    FUZZ_CHECK(value != flags);  // only changes are handed over
    flags = value;
  }
  void mouseMoved(int column, int row) override { FUZZ_CHECK(column >= 0 && row >= 0); }
  void mouseButton(int button, bool) override { FUZZ_CHECK(button >= 0 && button <= 2); }
  void mouseWheel(int steps) override { FUZZ_CHECK(steps != 0); }
  bool keystrokesPending() const override { return !buffer.empty(); }
  // The BIOS buffer's 15 keystrokes: the rest waits in the decoder.
  bool keystrokeRoom() const override { return buffer.size() < 15; }
  std::uint64_t shiftFlagReads() const override { return reads; }

  std::deque<std::uint8_t> buffer;
  int flags = 0;
  std::uint64_t reads = 0;
};

struct Random {
  std::uint32_t state;
  std::uint32_t next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  KeyDecoder decoder;
  const bool kitty = (data[0] & 1) != 0;
  decoder.setKittyActive(kitty);
  Random random{0x9E3779B9u ^ (static_cast<std::uint32_t>(data[0]) << 8 | data[1])};
  Sink sink;
  std::int64_t now = 0;
  const std::string_view input(reinterpret_cast<const char*>(data) + 2, size - 2);

  std::size_t at = 0;
  while (at < input.size()) {
    const std::size_t chunk = 1 + random.next() % 24;
    decoder.feed(input.substr(at, chunk), now, sink);
    at += chunk;
    // Time passes: now and then past every timeout.
    const std::uint32_t r = random.next();
    now += (r & 0x100) ? r % 40 : (r & 0x200) ? KeyDecoder::kMaxTimeoutMs : 0;
    // The program polls: some shift-flag reads, maybe a keystroke taken.
    for (std::uint32_t polls = random.next() % 4; polls > 0; --polls) {
      decoder.service(now, sink);
      if (random.next() & 1) ++sink.reads;
      if ((random.next() & 3) != 0 && !sink.buffer.empty()) sink.buffer.pop_front();
    }
    if (const auto deadline = decoder.deadline()) FUZZ_CHECK(*deadline >= 0);
  }

  // The input has ended and the program goes on polling: every timeout
  // passes, everything is handed over, nothing is left half-read.
  const std::size_t bound = 4 * input.size() + 16;
  for (std::size_t i = 0; i < bound && !decoder.idle(); ++i) {
    now += KeyDecoder::kMaxTimeoutMs;
    decoder.service(now, sink);
    ++sink.reads;
    sink.buffer.clear();
  }
  FUZZ_CHECK(decoder.idle());
  FUZZ_CHECK(!decoder.deadline());
  // Without the kitty protocol no shift key can stay down.
  if (!kitty) FUZZ_CHECK(sink.flags == 0);
  return 0;
}
