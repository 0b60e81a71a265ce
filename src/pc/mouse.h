#pragma once
// The mouse driver (INT 33h functions 0, 1, 2, 3, 5, 8, 0Ah, 0Fh), with a
// wheel. Positions are virtual pixels: a text cell is 8 x 8. Without a
// driver every call does nothing and reset answers 0.
#include <cstdint>

namespace quorbit::pc {

class Idle;

struct MouseStatus {
  int buttons = 0;  // bit 0 left, bit 1 right, bit 2 middle
  int x = 0, y = 0;
};

struct MousePressInfo {
  int buttons = 0;  // the current button state
  int count = 0;    // presses of the asked button since the last call
  int x = 0, y = 0; // position at its last press
};

class Mouse {
 public:
  Mouse(Idle& idle, bool driver) : idle_(idle), driver_(driver) {}

  int reset();  // fn 0: -1 (FFFFh) when a driver answers, else 0
  void show();  // fn 1: counter up, never above 0; shown at 0
  void hide();  // fn 2: counter down
  MouseStatus status();                      // fn 3
  MousePressInfo pressInfo(int button);      // fn 5
  // fn 5 asked for the wheel (BX = FFFFh): the notches turned since the last
  // such call, negative away from the user; the count starts again at 0.
  // Only a program that asks sees the wheel.
  int wheelSteps();
  void setVerticalRange(int minY, int maxY); // fn 8
  void setTextCursor(int type, int screenMask, int cursorMask);  // fn 0Ah
  void setMickeyRatio(int horizontal, int vertical);             // fn 0Fh

  // Reading the driver's state without polling (for the device and tests).
  bool driverInstalled() const { return driver_; }
  bool cursorShown() const { return driver_ && counter_ == 0; }
  int counter() const { return counter_; }
  int x() const { return x_; }
  int y() const { return y_; }
  int buttons() const { return buttons_; }
  int minY() const { return minY_; }
  int maxY() const { return maxY_; }
  int screenMask() const { return screenMask_; }
  int cursorMask() const { return cursorMask_; }
  int mickeysX() const { return mickeysX_; }
  int mickeysY() const { return mickeysY_; }
  std::uint64_t statusReads() const { return statusReads_; }
  // How often the driver was reset: a reset puts the driver's pointer in the
  // middle of the screen, wherever the user's pointer really is.
  std::uint64_t resets() const { return resets_; }

  // Device side: 0-based cells, clamped to the driver's ranges.
  void moveTo(int column, int row);
  void setButton(int button, bool down);
  void turnWheel(int steps);

 private:
  Idle& idle_;
  bool driver_;
  int counter_ = -1;
  int x_ = 320, y_ = 96;
  int buttons_ = 0;
  int minX_ = 0, maxX_ = 639, minY_ = 0, maxY_ = 199;
  int presses_[3] = {0, 0, 0};
  int wheel_ = 0;  // notches since the wheel was last asked for
  int pressX_[3] = {0, 0, 0}, pressY_[3] = {0, 0, 0};
  int screenMask_ = 0x77FF, cursorMask_ = 0x7700;
  int mickeysX_ = 8, mickeysY_ = 16;
  MouseStatus lastStatus_{-1, -1, -1};
  std::uint64_t statusReads_ = 0;
  std::uint64_t resets_ = 0;
};

// Hides the mouse cursor for the time it lives (while something is drawn).
class MouseHidden {
 public:
  explicit MouseHidden(Mouse& mouse) : mouse_(mouse) { mouse_.hide(); }
  ~MouseHidden() { mouse_.show(); }
  MouseHidden(const MouseHidden&) = delete;
  MouseHidden& operator=(const MouseHidden&) = delete;

 private:
  Mouse& mouse_;
};

}  // namespace quorbit::pc
