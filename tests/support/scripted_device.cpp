/*
 * Plays a queue of scripted steps as the machine's device, on a virtual clock that starts at zero.
 * The builder methods append steps and return the device for chaining; wait() takes them from the
 * front, handing input to the sink, calling test code or moving the clock. Time passes only inside
 * wait(), so a program that never waits sees neither input nor a later time. A wait that finds the
 * queue empty throws ScriptExhausted, which ends the run.
 */
#include "support/scripted_device.h"

#include <cctype>
#include <chrono>
#include <string>

namespace quorbit::test {

namespace {
// Scan codes of the letter keys on a US keyboard, for Alt + letter.
int LetterScan(char letter) {
  static const char* const rows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
  static const int firsts[] = {16, 30, 44};
  char up = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
  for (int r = 0; r < 3; ++r)
    for (int i = 0; rows[r][i]; ++i)
      if (rows[r][i] == up) return firsts[r] + i;
  // The digits run on from 120: '1' gives 120, '9' gives 128.
  if (up >= '1' && up <= '9') return 120 + (up - '1');
  if (up == '0') return 129;
  if (up == '-') return 130;
  return 0;
}
}  // namespace

ScriptedDevice::ScriptedDevice() : ScriptedDevice(Options{}) {}
ScriptedDevice::ScriptedDevice(Options options) : options_(options) {}

ScriptedDevice& ScriptedDevice::key(char character) {
  // The cast to unsigned keeps code page bytes above 127 positive: E1 hex is stored as 225.
  steps_.push_back({Step::Key, static_cast<unsigned char>(character), 0, {}});
  return *this;
}

ScriptedDevice& ScriptedDevice::keys(std::string_view text) {
  for (char c : text) key(c);
  return *this;
}

ScriptedDevice& ScriptedDevice::scan(int scanCode) {
  steps_.push_back({Step::Key, 0, scanCode, {}});
  return *this;
}

ScriptedDevice& ScriptedDevice::shift(int flags) {
  steps_.push_back({Step::Shift, flags, 0, {}});
  return *this;
}

ScriptedDevice& ScriptedDevice::shiftAfterRead(int flags) {
  steps_.push_back({Step::ShiftAfterRead, flags, 0, {}});
  return *this;
}

ScriptedDevice& ScriptedDevice::altKey(char letter) {
  // Alt must go down before the key, and is let go only once the key has been read, so a program
  // that checks the shift flags along with the key still finds Alt held.
  shift(8);
  scan(LetterScan(letter));
  return shiftAfterRead(0);
}

ScriptedDevice& ScriptedDevice::mouseMove(int column, int row) {
  steps_.push_back({Step::Move, column - 1, row - 1, {}});
  return *this;
}

ScriptedDevice& ScriptedDevice::press(int button) {
  steps_.push_back({Step::Press, button, 0, {}});
  return *this;
}

ScriptedDevice& ScriptedDevice::release(int button) {
  steps_.push_back({Step::Release, button, 0, {}});
  return *this;
}

ScriptedDevice& ScriptedDevice::click(int column, int row, int button) {
  return mouseMove(column, row).press(button).release(button);
}

ScriptedDevice& ScriptedDevice::wheel(int steps) {
  steps_.push_back({Step::Wheel, steps, 0, {}});
  return *this;
}

ScriptedDevice& ScriptedDevice::elapse(int milliseconds) {
  steps_.push_back({Step::Elapse, milliseconds, 0, {}});
  return *this;
}

ScriptedDevice& ScriptedDevice::then(std::function<void()> step) {
  steps_.push_back({Step::Call, 0, 0, std::move(step)});
  return *this;
}

ScriptedDevice& ScriptedDevice::commandStatus(int status) {
  status_ = status;
  return *this;
}

void ScriptedDevice::present(const pc::Video&, const pc::Mouse&) { ++presents_; }

// Scripted input arrives only while the program waits.
void ScriptedDevice::pump(pc::InputSink&) {}

void ScriptedDevice::wait(pc::InputSink& sink, std::int64_t deadlineMs) {
  ++waits_;
  for (;;) {
    if (steps_.empty())
      throw ScriptExhausted("the program waited for input after the script ran out");
    Step& step = steps_.front();
    switch (step.kind) {
      case Step::Elapse: {
        // With the deadline already reached, the step stays whole for a later wait.
        if (deadlineMs <= now_) return;
        // A pause longer than the wait is split, the rest staying at the front of the queue. At
        // time 0 with a deadline of 1000, elapse(2500) leaves 1500 and sets the clock to 1000.
        if (now_ + step.a > deadlineMs) {
          step.a -= static_cast<int>(deadlineMs - now_);
          now_ = deadlineMs;
          return;
        }
        now_ += step.a;
        steps_.pop_front();
        // A pause ending before the deadline lets the next step run within this same wait; one
        // ending exactly on it leaves that step for the next wait.
        if (now_ >= deadlineMs) return;
        continue;
      }
      case Step::Call: {
        // The call is moved out and its step removed first, because pop_front destroys the step,
        // and the test code may then queue further steps.
        auto call = std::move(step.call);
        steps_.pop_front();
        call();
        continue;
      }
      case Step::ShiftAfterRead:
        if (sink.keystrokesPending()) {
          // The key is still in the buffer: the hand stays down a while.
          step.b += 10;
          // The count grows by 10 with each wait that finds the key unread, so the 1001st such
          // wait throws.
          if (step.b > 10000)
            throw ScriptExhausted("the program held a keystroke unread for 10 s of script time");
          // The clock moves up to 10 ms but at least 1, even past the deadline, so a polling
          // program still makes time pass. At 100, a deadline of 104 gives 104, and one of 100
          // gives 101.
          now_ = std::max(now_ + 1, std::min(deadlineMs, now_ + 10));
          return;
        }
        sink.shiftFlags(step.a);
        break;
      case Step::Key:
        sink.keystroke(static_cast<std::uint8_t>(step.a), static_cast<std::uint8_t>(step.b));
        break;
      case Step::Shift:
        sink.shiftFlags(step.a);
        break;
      case Step::Move:
        sink.mouseMoved(step.a, step.b);
        break;
      case Step::Press:
        sink.mouseButton(step.a, true);
        break;
      case Step::Release:
        sink.mouseButton(step.a, false);
        break;
      case Step::Wheel:
        sink.mouseWheel(step.a);
        break;
    }
    // One input event ends the wait, so the program can react to it before the next arrives.
    steps_.pop_front();
    return;
  }
}

pc::LocalTime ScriptedDevice::localTime() {
  using namespace std::chrono;
  const auto& s = options_.start;
  sys_days day = year_month_day{year{s.year}, month{static_cast<unsigned>(s.month)},
                                std::chrono::day{static_cast<unsigned>(s.day)}};
  // Adding the virtual time to a full date carries it over midnight and month ends: 23:59:59 plus
  // 1000 ms is 00:00:00 on the next day.
  auto t = sys_time<milliseconds>(day) + hours(s.hour) + minutes(s.minute) + seconds(s.second) +
           milliseconds(s.millisecond + now_);
  sys_days d = floor<days>(t);
  year_month_day ymd{d};
  hh_mm_ss hms{t - d};
  return {static_cast<int>(ymd.year()),
          static_cast<int>(static_cast<unsigned>(ymd.month())),
          static_cast<int>(static_cast<unsigned>(ymd.day())),
          static_cast<int>(hms.hours().count()),
          static_cast<int>(hms.minutes().count()),
          static_cast<int>(hms.seconds().count()),
          static_cast<int>(hms.subseconds().count())};
}

ScriptedDevice& ScriptedDevice::onCommand(std::function<void(const std::string&)> run) {
  onCommand_ = std::move(run);
  return *this;
}

int ScriptedDevice::runCommand(const std::string& commandLine) {
  commands_.push_back(commandLine);
  // A negative status skips the callback, though the command is still recorded.
  if (onCommand_ && status_ >= 0) onCommand_(commandLine);
  return status_;
}

}  // namespace quorbit::test
