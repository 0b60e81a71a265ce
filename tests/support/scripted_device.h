#pragma once
// A device for tests: a script of input and the passing of virtual time,
// played as the program waits. Virtual time only moves when the program
// waits, so a scenario runs in no real time and the clock is exact.
#include <cstdint>
#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "pc/device.h"

namespace quorbit::test {

// Thrown when the program waits for input after the script ran out.
struct ScriptExhausted : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class ScriptedDevice : public pc::Device {
 public:
  struct Options {
    bool color = true;
    bool mouse = true;
    pc::LocalTime start{2026, 12, 23, 10, 0, 0, 0};
  };
  ScriptedDevice();
  explicit ScriptedDevice(Options options);

  // The script, played in order. Every input step is handed over at one
  // wait of the program.
  ScriptedDevice& key(char character);        // a character keystroke
  ScriptedDevice& keys(std::string_view text);  // one keystroke per character
  ScriptedDevice& scan(int scanCode);         // NUL + scan code
  ScriptedDevice& shift(int flags);           // the shift flags become flags
  // Alt held, the Alt + letter or digit keystroke (NUL + its scan code), and
  // Alt released once the program has taken the keystroke, as a hand on a
  // PC keyboard would.
  ScriptedDevice& altKey(char letter);
  // The shift flags become flags once the keyboard buffer is empty.
  ScriptedDevice& shiftAfterRead(int flags);
  // 1-based text cells, as the program counts them.
  ScriptedDevice& mouseMove(int column, int row);
  ScriptedDevice& press(int button = 0);
  ScriptedDevice& release(int button = 0);
  ScriptedDevice& click(int column, int row, int button = 0);  // move, press, release
  // The wheel turned by steps notches (negative: up, away from the user).
  ScriptedDevice& wheel(int steps);
  ScriptedDevice& elapse(int milliseconds);    // time passes before the next step
  ScriptedDevice& then(std::function<void()> step);  // runs at this point of the script
  // The exit status the next command-interpreter calls report: a command's
  // status, or minus an errno for an interpreter that could not be started.
  ScriptedDevice& commandStatus(int status);
  // What the interpreter does while a command runs (look at the screen it
  // was given, change the working directory as a shell's cd does), for
  // every command line from now on.
  ScriptedDevice& onCommand(std::function<void(const std::string&)> run);

  bool scriptDone() const { return steps_.empty(); }
  // Command lines handed to the command interpreter, in order.
  const std::vector<std::string>& commands() const { return commands_; }
  int beeps() const { return beeps_; }
  int presents() const { return presents_; }
  int waits() const { return waits_; }

  // pc::Device
  bool color() const override { return options_.color; }
  bool mouseDriver() const override { return options_.mouse; }
  void present(const pc::Video& video, const pc::Mouse& mouse) override;
  void pump(pc::InputSink& sink) override;
  void wait(pc::InputSink& sink, std::int64_t deadlineMs) override;
  std::int64_t monotonicMs() override { return now_; }
  pc::LocalTime localTime() override;
  void beep() override { ++beeps_; }
  int runCommand(const std::string& commandLine) override;

 private:
  struct Step {
    enum Kind { Key, Shift, ShiftAfterRead, Move, Press, Release, Wheel, Elapse, Call } kind;
    int a = 0, b = 0;
    std::function<void()> call;
  };
  Options options_;
  std::deque<Step> steps_;
  std::int64_t now_ = 0;
  std::vector<std::string> commands_;
  std::function<void(const std::string&)> onCommand_;
  int status_ = 0;
  int beeps_ = 0, presents_ = 0, waits_ = 0;
};

}  // namespace quorbit::test
