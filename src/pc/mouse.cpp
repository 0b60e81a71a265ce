/*
 * Keeps the mouse driver's state between the device, which moves the pointer, presses buttons and
 * turns the wheel, and the program, which polls and configures it. The polling reads pump pending
 * input, copy their answer and report to the idle logic last, because that report can sleep while
 * new input changes the fields. Reading uses up press counts and wheel steps, but not position or
 * buttons.
 */
#include "pc/mouse.h"

#include <algorithm>

#include "pc/idle.h"

namespace quorbit::pc {

int Mouse::reset() {
  if (!driver_) return 0;
  ++resets_;
  counter_ = -1;
  minX_ = 0;
  maxX_ = 639;
  minY_ = 0;
  maxY_ = 199;
  x_ = 320;
  y_ = 96;
  for (int b = 0; b < 3; ++b) presses_[b] = pressX_[b] = pressY_[b] = 0;
  wheel_ = 0;
  screenMask_ = 0x77FF;
  cursorMask_ = 0x7700;
  mickeysX_ = 8;
  mickeysY_ = 16;
  return -1;
}

void Mouse::show() {
  // Shows don't pile up past 0 but hides do: two hides from 0 give -2, and two shows are needed.
  if (driver_ && counter_ < 0) ++counter_;
}

void Mouse::hide() {
  if (driver_) --counter_;
}

MouseStatus Mouse::status() {
  if (!driver_) return {};
  idle_.pump();
  MouseStatus s{buttons_, x_, y_};
  ++statusReads_;
  bool news = s.buttons != lastStatus_.buttons || s.x != lastStatus_.x || s.y != lastStatus_.y;
  lastStatus_ = s;
  idle_.polled(PollKind::MouseStatus, news);
  return s;
}

MousePressInfo Mouse::pressInfo(int button) {
  if (!driver_ || button < 0 || button > 2) return {};
  idle_.pump();
  MousePressInfo info{buttons_, presses_[button], pressX_[button], pressY_[button]};
  // The press position stays, so asking again at once gives count 0 with the same coordinates.
  presses_[button] = 0;
  idle_.polled(PollKind::MousePress, info.count > 0);
  return info;
}

int Mouse::wheelSteps() {
  if (!driver_) return 0;
  idle_.pump();
  const int steps = wheel_;
  wheel_ = 0;
  idle_.polled(PollKind::MouseWheel, steps != 0);
  return steps;
}

void Mouse::setVerticalRange(int minY, int maxY) {
  if (!driver_) return;
  // std::clamp below needs its lower bound first.
  if (minY > maxY) std::swap(minY, maxY);
  minY_ = minY;
  maxY_ = maxY;
  y_ = std::clamp(y_, minY_, maxY_);
}

void Mouse::setTextCursor(int type, int screenMask, int cursorMask) {
  if (!driver_ || type != 0) return;  // only the software text cursor is modelled
  screenMask_ = screenMask & 0xFFFF;
  cursorMask_ = cursorMask & 0xFFFF;
}

void Mouse::setMickeyRatio(int horizontal, int vertical) {
  if (!driver_ || horizontal < 1 || vertical < 1) return;
  mickeysX_ = horizontal;
  mickeysY_ = vertical;
}

void Mouse::moveTo(int column, int row) {
  // Column 80 gives 640, which the default range holds at 639.
  x_ = std::clamp(column * 8, minX_, maxX_);
  y_ = std::clamp(row * 8, minY_, maxY_);
}

void Mouse::setButton(int button, bool down) {
  if (button < 0 || button > 2) return;
  int bit = 1 << button;
  // Only a change from up to down counts, so a repeated down report keeps the first position.
  if (down && !(buttons_ & bit)) {
    ++presses_[button];
    pressX_[button] = x_;
    pressY_[button] = y_;
  }
  buttons_ = down ? (buttons_ | bit) : (buttons_ & ~bit);
}

void Mouse::turnWheel(int steps) {
  // The driver's counter is a 16-bit register.
  wheel_ = static_cast<int>(std::clamp<long long>(static_cast<long long>(wheel_) + steps, -32768, 32767));
}

}  // namespace quorbit::pc
