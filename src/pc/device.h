#pragma once
// The seam between the machine and what drives it: a real terminal for users
// (src/term), a scripted device for tests (tests/support).
#include <cstdint>
#include <string>

namespace quorbit::pc {

class Video;
class Mouse;

struct LocalTime {
  int year = 2000, month = 1, day = 1;
  int hour = 0, minute = 0, second = 0, millisecond = 0;
};

// What a device feeds into the machine. Positions are 0-based text cells.
class InputSink {
 public:
  virtual ~InputSink() = default;
  // One BIOS keystroke: a character (scan may be its key's scan code or 0),
  // or character 0 with an extended scan code.
  virtual void keystroke(std::uint8_t character, std::uint8_t scan) = 0;
  // The BIOS shift-flag byte: 1 right shift, 2 left shift, 4 ctrl, 8 alt.
  virtual void shiftFlags(int flags) = 0;
  virtual void mouseMoved(int column, int row) = 0;
  // button 0 left, 1 right, 2 middle.
  virtual void mouseButton(int button, bool down) = 0;
  // The wheel turned this many notches: negative away from the user (up),
  // positive towards the user (down).
  virtual void mouseWheel(int steps) = 0;

  // What the program has taken so far, for a device that plays a PC
  // keyboard's timing (Alt held before its keystroke, released after it).
  virtual bool keystrokesPending() const = 0;            // the BIOS buffer is not empty
  virtual bool keystrokeRoom() const = 0;                // the BIOS buffer takes one more
  virtual std::uint64_t shiftFlagReads() const = 0;      // reads of the shift flags so far
  virtual std::uint64_t mouseStatusReads() const { return 0; }  // reads of the mouse status so far
};

class Device {
 public:
  virtual ~Device() = default;

  // What the machine learns at power-on.
  virtual bool color() const = 0;       // false: a monochrome adapter (video mode 7)
  virtual bool mouseDriver() const = 0;  // false: no mouse driver answers

  // Shows the current screen. Called before every wait, so everything drawn
  // between two waits reaches the user as one update.
  virtual void present(const Video& video, const Mouse& mouse) = 0;

  // Hands over input that is already there. Never blocks.
  virtual void pump(InputSink& sink) = 0;
  // Blocks until input has been handed over or monotonicMs() reaches the
  // deadline. Returns early on input; may return early for its own timers.
  virtual void wait(InputSink& sink, std::int64_t deadlineMs) = 0;

  virtual std::int64_t monotonicMs() = 0;
  virtual LocalTime localTime() = 0;

  virtual void beep() = 0;

  // The command interpreter: runs one command line (an empty one starts an
  // interactive shell) with the user's terminal handed over; the terminal
  // comes back to the program when it next presents or waits. Returns the
  // command's exit status, or minus the errno when it could not be started
  // (-ENOMEM or -EAGAIN: no memory for it).
  virtual int runCommand(const std::string& commandLine) = 0;
};

}  // namespace quorbit::pc
