#pragma once
// A script played as a terminal sends it: the scripted device's keys, shift
// keys and mouse become the bytes a terminal writes (xterm's sequences, or
// the kitty keyboard protocol with its modifier keys on their own), read and
// decoded by the terminal device's decoder as the terminal device reads
// them, in the script's virtual time. Or, for comparison, the script's input
// straight into the machine.
//
// A watchdog on the virtual time: when keystrokes wait in the BIOS buffer at
// every wait of the program for kIgnoredMs, the program has stopped taking
// its input, and InputIgnored ends the run.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

#include "pc/device.h"
#include "support/scripted_device.h"
#include "term/key_decoder.h"

namespace quorbit::test {

struct InputIgnored : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class TerminalScript : public pc::Device {
 public:
  enum class Keyboard { Pc, Xterm, Kitty };
  static constexpr std::int64_t kIgnoredMs = 10 * 60 * 1000;

  TerminalScript(ScriptedDevice& script, Keyboard keyboard);

  // pc::Device
  bool color() const override { return script_.color(); }
  bool mouseDriver() const override { return script_.mouseDriver(); }
  void present(const pc::Video& video, const pc::Mouse& mouse) override { script_.present(video, mouse); }
  void pump(pc::InputSink& sink) override;
  void wait(pc::InputSink& sink, std::int64_t deadlineMs) override;
  std::int64_t monotonicMs() override { return script_.monotonicMs(); }
  pc::LocalTime localTime() override { return script_.localTime(); }
  void beep() override { script_.beep(); }
  int runCommand(const std::string& commandLine) override { return script_.runCommand(commandLine); }

 private:
  class Typist;
  // What the terminal sent, read as the terminal device reads it.
  void read(pc::InputSink& sink, bool programWaits);
  void watch(const pc::InputSink& sink);

  ScriptedDevice& script_;
  Keyboard keyboard_;
  term::KeyDecoder decoder_;
  std::string unread_;
  // The terminal's side: the pointer's cell, the buttons and shift flags held.
  int column_ = 0, row_ = 0, buttons_ = 0, flags_ = 0;
  std::optional<std::int64_t> ignoredSince_;
};

}  // namespace quorbit::test
