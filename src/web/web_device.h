#pragma once
// The PC's devices in a browser page: the screen drawn on its canvas as a
// VGA shows it, the page's keys and mouse as the PC's keyboard and mouse,
// and no command interpreter.
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "pc/device.h"
#include "pc/video.h"
#include "web/dos_screen.h"
#include "web/face.h"
#include "web/input_pacer.h"
#include "web/page.h"
#include "web/screen_painter.h"

namespace quorbit::web {

// What the page says where the program hands a command to DOS.
inline constexpr char kNoInterpreterForCommand[] =
    "There is no command interpreter in this web page: the command was not run.";
inline constexpr char kNoInterpreterForShell[] =
    "There is no command interpreter in this web page: no DOS shell can start.";
inline constexpr char kPressAnyKey[] = "Press any key to continue . . . ";

class WebDevice : public pc::Device {
 public:
  WebDevice(Page& page, const Face& tall, const Face& low);

  // The screen as the program left it when it ended, without the pointer.
  void end(const pc::Video& video);
  const ScreenPainter& painter() const { return painter_; }

  // pc::Device
  bool color() const override { return true; }
  bool mouseDriver() const override { return true; }
  void present(const pc::Video& video, const pc::Mouse& mouse) override;
  void pump(pc::InputSink& sink) override;
  void wait(pc::InputSink& sink, std::int64_t deadlineMs) override;
  std::int64_t monotonicMs() override { return page_.monotonicMs(); }
  pc::LocalTime localTime() override { return page_.localTime(); }
  void beep() override { page_.beep(); }
  // A page has no command interpreter: it says so on the screen DOS would
  // have, and a key brings the program back. Always succeeds, so the
  // program carries on as after a command.
  int runCommand(const std::string& commandLine) override;

 private:
  // Takes the page's events into the pacer; true when one of them typed a
  // keystroke (which, with takeKeystroke, it keeps for itself).
  bool takeEvents(bool takeKeystroke = false);
  bool translate(const PageEvent& event, bool takeKeystroke);
  void moveTo(int x, int y);
  void draw(const std::uint16_t* cells, int rows, bool blinking, const TextCursor& cursor, bool withPointer);
  void waitForKey();

  Page& page_;
  ScreenPainter painter_;
  InputPacer pacer_;
  const pc::Video* video_ = nullptr;
  const pc::Mouse* mouse_ = nullptr;
  std::unique_ptr<DosScreen> dos_;  // while a command has the screen
  std::set<std::string> heldShiftKeys_;  // by KeyboardEvent.code
  int flags_ = 0;                        // the shift flags they make
  int buttons_ = 0;                      // the buttons held, by bit
  int pointerColumn_ = -1, pointerRow_ = -1;
  // After a reset the driver's pointer is not where the user's is: it is
  // shown once the page has said where the pointer is since.
  bool pointerKnown_ = false;
  std::uint64_t pointerResets_ = 0;
};

}  // namespace quorbit::web
