#include "soak/terminal_script.h"

#include <algorithm>
#include <cstdlib>

#include "pc/scan_codes.h"
#include "term/cp437.h"

namespace quorbit::test {

namespace {

// The modifiers of the shift-flag byte as terminals count them (their
// parameter minus one): 1 shift, 2 alt, 4 ctrl.
int Modifiers(int flags) {
  return ((flags & 3) ? 1 : 0) | ((flags & 8) ? 2 : 0) | ((flags & 4) ? 4 : 0);
}

std::string Csi(int number, int modifiers, char final) {
  std::string s = "\x1b[";
  if (number != 1 || modifiers != 0) s += std::to_string(number);
  if (modifiers != 0) s += ";" + std::to_string(1 + modifiers);
  return s + final;
}

// The letter or digit of an Alt combination's scan code; 0 for none.
char AltCharacter(int scan) {
  static const char* const rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  static const int firsts[] = {pc::kScanAltQ, pc::kScanAltA, pc::kScanAltHash + 1};
  for (int r = 0; r < 3; ++r)
    for (int i = 0; rows[r][i]; ++i)
      if (firsts[r] + i == scan) return rows[r][i];
  if (scan >= pc::kScanAlt1 && scan < pc::kScanAlt0) return static_cast<char>('1' + scan - pc::kScanAlt1);
  if (scan == pc::kScanAlt0) return '0';
  return 0;
}

// The sequence of an extended key as xterm sends it, with modifiers held.
std::string ExtendedKey(int scan, int modifiers) {
  struct Form {
    int scan, number;
    char final;
  };
  static constexpr Form forms[] = {
      {pc::kScanF1, 1, 'P'},     {pc::kScanF2, 1, 'Q'},       {pc::kScanF3, 1, 'R'},     {pc::kScanF4, 1, 'S'},
      {pc::kScanF5, 15, '~'},    {pc::kScanF6, 17, '~'},      {pc::kScanF7, 18, '~'},    {pc::kScanF8, 19, '~'},
      {pc::kScanF9, 20, '~'},    {pc::kScanF10, 21, '~'},     {pc::kScanUp, 1, 'A'},     {pc::kScanDown, 1, 'B'},
      {pc::kScanRight, 1, 'C'},  {pc::kScanLeft, 1, 'D'},     {pc::kScanHome, 1, 'H'},   {pc::kScanEnd, 1, 'F'},
      {pc::kScanPageUp, 5, '~'}, {pc::kScanPageDown, 6, '~'}, {pc::kScanInsert, 2, '~'}, {pc::kScanDelete, 3, '~'},
  };
  // Keys whose scan code carries a modifier of its own.
  if (scan == pc::kScanShiftTab) return "\x1b[Z";
  if (scan == pc::kScanCtrlLeft) return Csi(1, modifiers | 4, 'D');
  if (scan == pc::kScanCtrlRight) return Csi(1, modifiers | 4, 'C');
  if (scan >= pc::kScanAltF1 && scan <= pc::kScanAltF10) return ExtendedKey(pc::kScanF1 + scan - pc::kScanAltF1, modifiers | 2);
  for (const Form& f : forms) {
    if (f.scan != scan) continue;
    // Unmodified, F1 to F4 come as SS3.
    if (modifiers == 0 && f.final >= 'P' && f.final <= 'S') return std::string("\x1bO") + f.final;
    return Csi(f.number, modifiers, f.final);
  }
  return {};
}

// A kitty key report by code point.
std::string KittyKey(int code, int modifiers, bool release = false) {
  std::string s = "\x1b[" + std::to_string(code);
  if (modifiers != 0 || release) s += ";" + std::to_string(1 + modifiers);
  if (release) s += ":3";
  return s + "u";
}

}  // namespace

// Plays the terminal: what the script's hand does becomes what the terminal
// writes. The program's side of the machine is asked through it as it is.
class TerminalScript::Typist : public pc::InputSink {
 public:
  Typist(TerminalScript& t, pc::InputSink& machine) : t_(t), machine_(machine) {}

  void keystroke(std::uint8_t character, std::uint8_t scan) override {
    const bool kitty = t_.keyboard_ == Keyboard::Kitty;
    const int modifiers = Modifiers(t_.flags_);
    std::string& out = t_.unread_;
    if (character != 0) {
      if (kitty) {
        int code = character == '\b' ? 127 : character;
        int m = modifiers;
        if (code >= 'A' && code <= 'Z') {
          code += 'a' - 'A';
          m |= 1;
        }
        out += KittyKey(code, m);
      } else if (character == '\b') {
        out += '\x7f';
      } else if (character < 0x80) {
        out += static_cast<char>(character);
      } else {
        out += term::Cp437Utf8(character);
      }
      return;
    }
    if (const char c = AltCharacter(scan)) {
      out += kitty ? KittyKey(c, modifiers | 2) : std::string("\x1b") + c;
      return;
    }
    out += ExtendedKey(scan, modifiers);
  }

  void shiftFlags(int flags) override {
    // Only kitty reports the modifier keys on their own.
    if (t_.keyboard_ == Keyboard::Kitty) {
      static constexpr struct {
        int flag, code;
      } keys[] = {{1, 57447}, {2, 57441}, {4, 57442}, {8, 57443}};
      for (const auto& k : keys) {
        if ((flags & k.flag) == (t_.flags_ & k.flag)) continue;
        t_.unread_ += KittyKey(k.code, Modifiers(flags), (flags & k.flag) == 0);
      }
    }
    t_.flags_ = flags;
  }

  void mouseMoved(int column, int row) override {
    t_.column_ = column;
    t_.row_ = row;
    // Motion with the lowest button held, or with none.
    const int held = t_.buttons_ & 1 ? 0 : t_.buttons_ & 4 ? 1 : t_.buttons_ & 2 ? 2 : 3;
    report(32 + held, true);
  }

  void mouseButton(int button, bool down) override {
    static constexpr int kSgrButton[] = {0, 2, 1};  // left, right, middle
    if (down) {
      t_.buttons_ |= 1 << button;
    } else {
      t_.buttons_ &= ~(1 << button);
    }
    report(kSgrButton[button], down);
  }

  void mouseWheel(int steps) override {
    // A report of button 4 (up) or 5 (down) a notch, where the pointer is.
    for (int n = std::abs(steps); n > 0; --n) report(steps < 0 ? 64 : 65, true);
  }

  bool keystrokesPending() const override {
    return machine_.keystrokesPending() || !t_.unread_.empty() || !t_.decoder_.idle();
  }
  bool keystrokeRoom() const override { return machine_.keystrokeRoom(); }
  std::uint64_t shiftFlagReads() const override { return machine_.shiftFlagReads(); }
  std::uint64_t mouseStatusReads() const override { return machine_.mouseStatusReads(); }

 private:
  void report(int code, bool press) {
    t_.unread_ += "\x1b[<" + std::to_string(code) + ";" + std::to_string(t_.column_ + 1) + ";" +
                  std::to_string(t_.row_ + 1) + (press ? "M" : "m");
  }

  TerminalScript& t_;
  pc::InputSink& machine_;
};

TerminalScript::TerminalScript(ScriptedDevice& script, Keyboard keyboard) : script_(script), keyboard_(keyboard) {
  decoder_.setKittyActive(keyboard == Keyboard::Kitty);
}

void TerminalScript::read(pc::InputSink& sink, bool programWaits) {
  for (;;) {
    const std::size_t limit = std::min(unread_.size(), decoder_.readLimit(programWaits));
    if (limit == 0) return;
    decoder_.feed(std::string_view(unread_).substr(0, limit), script_.monotonicMs(), sink);
    unread_.erase(0, limit);
  }
}

void TerminalScript::watch(const pc::InputSink& sink) {
  if (!sink.keystrokesPending()) {
    ignoredSince_.reset();
    return;
  }
  const std::int64_t now = script_.monotonicMs();
  if (!ignoredSince_) ignoredSince_ = now;
  if (now - *ignoredSince_ >= kIgnoredMs)
    throw InputIgnored("keystrokes waited in the BIOS buffer, unread, for " + std::to_string(kIgnoredMs / 60000) +
                       " minutes of the program's time");
}

void TerminalScript::pump(pc::InputSink& sink) {
  if (keyboard_ == Keyboard::Pc) return;
  read(sink, false);
  decoder_.service(script_.monotonicMs(), sink);
}

void TerminalScript::wait(pc::InputSink& sink, std::int64_t deadlineMs) {
  if (keyboard_ == Keyboard::Pc) {
    watch(sink);
    script_.wait(sink, deadlineMs);
    return;
  }
  // As the terminal device waits: what is due goes over, then what the
  // terminal sent is read; otherwise the terminal's hand goes on.
  Typist typist(*this, sink);
  const std::uint64_t before = decoder_.delivered();
  for (;;) {
    const std::int64_t now = script_.monotonicMs();
    decoder_.service(now, sink);
    read(sink, true);
    if (decoder_.delivered() != before || now >= deadlineMs) return;
    watch(sink);
    std::int64_t until = deadlineMs;
    if (const auto due = decoder_.deadline()) until = std::min(until, std::max(*due, now + 1));
    script_.wait(typist, until);
  }
}

}  // namespace quorbit::test
