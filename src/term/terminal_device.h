#pragma once
// The PC's devices in a real terminal: the screen rendered into it, its keys
// and mouse decoded into BIOS keystrokes and mouse driver state, the user's
// shell as the command interpreter.
#include <cstdint>
#include <string>
#include <vector>

#include "pc/device.h"
#include "pc/video.h"
#include "term/key_decoder.h"
#include "term/renderer.h"
#include "term/terminal.h"
#include "term/terminfo.h"
#include "term/window_size_offer.h"

namespace quorbit::term {

class TerminalDevice : public pc::Device {
 public:
  explicit TerminalDevice(Terminal& terminal);

  // Takes over the terminal and asks it for the kitty keyboard protocol
  // and for what the renderer would use but cannot trust its entry for
  // (margins, repeating a character); the answer to the device-attributes
  // query that follows (or a short timeout) ends the wait. A terminal
  // without colours, which the program refuses, is left as it is.
  void start();
  // Gives the terminal back at the end of the program. Its last words (a
  // fatal error's message, the lines of a refusal; nothing after the quit's
  // clear) stay readable on the normal screen, cleared first when DOS
  // commands used it. A terminal without an alternate screen keeps the
  // program's screen as it ended, the shell's prompt on the line below.
  // Without lastWords (the program failed in an unforeseen way) nothing of
  // the screen stays. A terminal without colours gets the last words as
  // plain lines and nothing else.
  void end(const pc::Video& video, bool lastWords = true);
  // The terminal is with a command (or the DOS screen it left) until the
  // program next presents or waits.
  bool handedOver() const { return handedOver_; }

  // pc::Device
  bool color() const override { return color_; }
  bool mouseDriver() const override { return true; }
  void present(const pc::Video& video, const pc::Mouse& mouse) override;
  void pump(pc::InputSink& sink) override;
  void wait(pc::InputSink& sink, std::int64_t deadlineMs) override;
  std::int64_t monotonicMs() override;
  pc::LocalTime localTime() override;
  void beep() override;
  int runCommand(const std::string& commandLine) override;

 private:
  class Forward;
  class Unseen;
  class Early;
  // Reads and decodes what the terminal sent, as much as the decoder can
  // hold (see KeyDecoder::readLimit); false when the terminal is gone.
  bool readInput(pc::InputSink& sink, bool programWaits = false);
  // Hands over what came during start() and passed its keystrokes.
  void replayEarly(pc::InputSink& sink);
  // The terminal shows the size notice instead of the program's screen.
  bool screenUnseen() const;
  void checkResize();
  // The terminal to a command: the normal screen in cooked mode showing the
  // DOS screen, no mouse reporting, the user's own cursor. Once a command
  // has run it stays there (a "pause" that follows carries on below the
  // command's output) until takeBack, when the program draws its screen
  // again in one piece.
  void handOver();
  void takeBack();
  // At the first screen the terminal is too small for, asks it once to grow
  // to fit and gives it a moment to do so; never once the user has sized
  // the window.
  void askToFit(int rows);
  // Ctrl+Z: stops the job; true once it goes on again.
  bool suspend();
  void draw(bool withMouse = true);

  TerminalDevice(Terminal& terminal, TerminfoFacts facts);

  Terminal& terminal_;
  KeyDecoder decoder_;
  Renderer renderer_;
  bool color_ = false;
  bool repeatNamed_ = false;   // the entry names REP: it is tried out
  bool marginsNamed_ = false;  // the entry names margins: the terminal is asked
  // The BIOS scrolls already drawn, and those since, for the renderer.
  std::uint64_t scrollsDrawn_ = 0;
  std::vector<pc::ScrollRecord> scrolls_;
  bool pointerKnown_ = false;
  std::uint64_t pointerResets_ = 0;  // the driver's resets when the pointer was last reported
  const pc::Video* video_ = nullptr;
  const pc::Mouse* mouse_ = nullptr;
  // Input that arrived while start() waited for the terminal's answers.
  struct EarlyEvent {
    int kind, a, b;
  };
  std::vector<EarlyEvent> early_;
  std::string out_;
  bool handedOver_ = false;
  bool dosScreenUsed_ = false;  // the normal screen shows what commands left
  bool kittyWanted_ = false;  // the keyboard flags to push again on taking back
  std::uint64_t refusedSeen_ = 0;  // the decoder's refused characters beeped for
  bool lineOpen_ = false;  // the last command was ended by a key, its echo on the line
  WindowSizeOffer windowSize_{terminal_};
};

}  // namespace quorbit::term
