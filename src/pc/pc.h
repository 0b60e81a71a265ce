#pragma once
// The PC the program runs on: every service it calls, driven by a device.
#include "pc/clock.h"
#include "pc/console.h"
#include "pc/device.h"
#include "pc/dos.h"
#include "pc/errors.h"
#include "pc/idle.h"
#include "pc/keyboard.h"
#include "pc/mouse.h"
#include "pc/video.h"

namespace quorbit::pc {

class Pc : private InputSink {
 public:
  explicit Pc(Device& device);
  Pc(const Pc&) = delete;
  Pc& operator=(const Pc&) = delete;

  // Where the device's input goes in (tests hand input over directly).
  InputSink& sink() { return *this; }

  ErrorPath errors;
  Video video;
  Mouse mouse;
  Idle idle;
  Keyboard keyboard;
  Clock clock;
  Console console;
  Dos dos;

 private:
  void keystroke(std::uint8_t character, std::uint8_t scan) override;
  void shiftFlags(int flags) override;
  void mouseMoved(int column, int row) override;
  void mouseButton(int button, bool down) override;
  void mouseWheel(int steps) override;
  bool keystrokesPending() const override;
  bool keystrokeRoom() const override;
  std::uint64_t shiftFlagReads() const override;
  std::uint64_t mouseStatusReads() const override;
};

}  // namespace quorbit::pc
