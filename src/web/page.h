#pragma once
// What the browser's device needs of the page it runs in: the input the
// page has seen, the canvas, the clock, a sleep that gives the browser its
// thread back. The page's own script (src/web/page) is one side of it; the
// tests have another.
#include <cstdint>
#include <string>

#include "pc/device.h"

namespace quorbit::web {

// One input event of the page, as the browser reported it. Positions are
// canvas pixels.
struct PageEvent {
  enum class Kind : std::uint8_t { KeyDown, KeyUp, PointerMove, ButtonDown, ButtonUp, Wheel, Blur };
  Kind kind = Kind::KeyDown;
  std::string code;  // KeyboardEvent.code: the physical key
  std::string key;   // KeyboardEvent.key: what the layout typed, or the key's name
  bool altGraph = false;  // the layout's third level was held
  int x = 0, y = 0;
  int button = 0;     // 0 left, 1 right, 2 middle
  int wheelSteps = 0; // notches of the wheel, negative up
};

// The pixels that changed in the page's picture.
struct PixelRect {
  int x = 0, y = 0, width = 0, height = 0;
  bool empty() const { return width <= 0 || height <= 0; }
};

class Page {
 public:
  virtual ~Page() = default;
  // The oldest event not taken yet; false when there is none.
  virtual bool nextEvent(PageEvent& event) = 0;
  // Gives the browser its thread until an event comes or ms have passed.
  virtual void sleep(std::int64_t ms) = 0;
  // Shows the picture, width x height pixels (0xAABBGGRR, as the canvas
  // takes them), of which only changed is new.
  virtual void paint(const std::uint32_t* pixels, int width, int height, const PixelRect& changed) = 0;
  virtual std::int64_t monotonicMs() = 0;
  virtual pc::LocalTime localTime() = 0;
  virtual void beep() = 0;
};

}  // namespace quorbit::web
