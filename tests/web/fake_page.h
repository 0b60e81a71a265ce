#pragma once
// A page for the browser device's tests: a script of the browser's events
// at virtual times, played as the device sleeps, and the pictures it was
// given. Virtual time moves only while the device sleeps.
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "web/page.h"

namespace quorbit::test {

// Thrown when the device has slept this long with nothing left to play.
struct PageScriptDone : std::runtime_error {
  PageScriptDone() : std::runtime_error("the page's script is done") {}
};

class FakePage : public web::Page {
 public:
  static constexpr std::int64_t kIdleEndMs = 5000;

  // The browser's events, each at the time the one before it came (or
  // after ms more): all of a step's events arrive together.
  FakePage& keyDown(std::string code, std::string key = {}) { return add(Key(web::PageEvent::Kind::KeyDown, code, key)); }
  FakePage& keyUp(std::string code) { return add(Key(web::PageEvent::Kind::KeyUp, code, {})); }
  // A key pressed and let go: its character (or name) as KeyboardEvent.key.
  FakePage& press(std::string code, std::string key) { return keyDown(code, key).keyUp(code); }
  FakePage& type(const std::string& digits) {
    for (char c : digits) press(std::string("Digit") + c, std::string(1, c));
    return *this;
  }
  FakePage& pointer(web::PageEvent::Kind kind, int x, int y, int button = 0) {
    web::PageEvent e;
    e.kind = kind;
    e.x = x;
    e.y = y;
    e.button = button;
    return add(e);
  }
  // The wheel turned over pixel x, y: notches, negative up.
  FakePage& wheel(int x, int y, int steps) {
    web::PageEvent e;
    e.kind = web::PageEvent::Kind::Wheel;
    e.x = x;
    e.y = y;
    e.wheelSteps = steps;
    return add(e);
  }
  // Time passes before the next events.
  FakePage& after(std::int64_t ms) {
    at_ += ms;
    return *this;
  }
  // Runs when the device first sleeps at or after this point of the script.
  FakePage& then(std::function<void()> call) {
    steps_.push_back({at_, {}, std::move(call)});
    return *this;
  }

  int paints() const { return paints_; }
  const web::PixelRect& lastChange() const { return last_; }
  std::int64_t now() const { return now_; }

  // web::Page
  bool nextEvent(web::PageEvent& event) override;
  void sleep(std::int64_t ms) override;
  void paint(const std::uint32_t*, int, int, const web::PixelRect& changed) override {
    ++paints_;
    last_ = changed;
  }
  std::int64_t monotonicMs() override { return now_; }
  pc::LocalTime localTime() override;
  void beep() override {}

 private:
  struct Step {
    std::int64_t at;
    web::PageEvent event;
    std::function<void()> call;
  };
  static web::PageEvent Key(web::PageEvent::Kind kind, std::string code, std::string key) {
    web::PageEvent e;
    e.kind = kind;
    e.code = std::move(code);
    e.key = std::move(key);
    return e;
  }
  FakePage& add(const web::PageEvent& e) {
    steps_.push_back({at_, e, {}});
    return *this;
  }
  std::vector<Step> steps_;
  std::size_t next_ = 0;
  std::int64_t at_ = 0, now_ = 0, idle_ = 0;
  int paints_ = 0;
  web::PixelRect last_;
};

}  // namespace quorbit::test
