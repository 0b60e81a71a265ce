#include "term/terminfo.h"

#include <string>
#include <string_view>
#include <utility>

#include "term/key_table.h"

// The terminfo database last: <term.h> defines a macro for every capability.
#include <curses.h>
#include <term.h>
#include <unistd.h>

namespace quorbit::term {
namespace {

// The terminal's entry, read for as long as this lives. setupterm installs
// what it reads as the current terminal and keeps it; this puts back what
// was current before and frees the entry, so that no reading leaves one.
class TerminfoEntry {
 public:
  explicit TerminfoEntry(int fd) : saved_(cur_term) {
    int error = 0;
    if (setupterm(nullptr, fd, &error) == OK) {
      read_ = cur_term;
    } else {
      set_curterm(saved_);
    }
  }
  ~TerminfoEntry() {
    set_curterm(saved_);
    // setupterm may hand back the current entry when it is already this one.
    if (read_ != nullptr && read_ != saved_) del_curterm(read_);
  }
  TerminfoEntry(const TerminfoEntry&) = delete;
  TerminfoEntry& operator=(const TerminfoEntry&) = delete;

  bool found() const { return read_ != nullptr; }

 private:
  TERMINAL* saved_;
  TERMINAL* read_ = nullptr;
};

// A string capability (a key's sequence, smcup), or nullptr when the entry has none.
const char* StringCapability(const char* name) {
  const char* s = tigetstr(const_cast<char*>(name));
  if (s == nullptr || s == reinterpret_cast<const char*>(-1)) return nullptr;
  return s;
}

}  // namespace

TerminfoFacts ReadTerminfo(int fd) {
  TerminfoFacts facts;
  const TerminfoEntry entry(fd);
  if (!entry.found()) return facts;
  facts.colors = tigetnum(const_cast<char*>("colors"));
  facts.alternateScreen = StringCapability("smcup") != nullptr;
  if (const char* reset = StringCapability("Se")) facts.cursorReset = reset;
  KeyTable& table = facts.keys;
  struct Cap {
    const char* name;
    Key key;
    int modifiers;
  };
  static const Cap caps[] = {
      {"kcuu1", Key::Up, 0},        {"kcud1", Key::Down, 0},     {"kcub1", Key::Left, 0},
      {"kcuf1", Key::Right, 0},     {"khome", Key::Home, 0},     {"kend", Key::End, 0},
      {"kpp", Key::PageUp, 0},      {"knp", Key::PageDown, 0},   {"kich1", Key::Insert, 0},
      {"kdch1", Key::Delete, 0},    {"kb2", Key::Center, 0},     {"kcbt", Key::BackTab, 0},
      {"kent", Key::Enter, 0},      {"kf1", Key::F1, 0},         {"kf2", Key::F2, 0},
      {"kf3", Key::F3, 0},          {"kf4", Key::F4, 0},         {"kf5", Key::F5, 0},
      {"kf6", Key::F6, 0},          {"kf7", Key::F7, 0},         {"kf8", Key::F8, 0},
      {"kf9", Key::F9, 0},          {"kf10", Key::F10, 0},       {"kf11", Key::F11, 0},
      {"kf12", Key::F12, 0},        {"kri", Key::Up, kModShift}, {"kind", Key::Down, kModShift},
      {"kLFT", Key::Left, kModShift}, {"kRIT", Key::Right, kModShift},
      {"kHOM", Key::Home, kModShift}, {"kEND", Key::End, kModShift},
      {"kPRV", Key::PageUp, kModShift}, {"kNXT", Key::PageDown, kModShift},
      {"kIC", Key::Insert, kModShift}, {"kDC", Key::Delete, kModShift},
  };
  // Only sequences: single bytes (kbs and the like) are decoded on their own.
  const auto bind = [&](const char* name, Key key, int modifiers) {
    const char* s = StringCapability(name);
    if (s != nullptr && s[0] == '\x1b' && s[1] != 0) table.add(s, key, modifiers);
  };
  for (const Cap& cap : caps) bind(cap.name, cap.key, cap.modifiers);
  // ncurses' extended names for modified keys: 3 Alt, 4 Shift+Alt, 5 Ctrl,
  // 6 Shift+Ctrl, 7 Alt+Ctrl.
  static const std::pair<const char*, Key> extended[] = {
      {"kUP", Key::Up},    {"kDN", Key::Down},  {"kLFT", Key::Left},   {"kRIT", Key::Right},
      {"kHOM", Key::Home}, {"kEND", Key::End},  {"kPRV", Key::PageUp}, {"kNXT", Key::PageDown},
      {"kIC", Key::Insert}, {"kDC", Key::Delete},
  };
  for (const auto& [stem, key] : extended) {
    for (int n = 3; n <= 7; ++n) {
      const std::string name = std::string(stem) + std::to_string(n);
      bind(name.c_str(), key, n - 1);
    }
  }
  return facts;
}

KeyTable KeyTable::FromTerminfo() { return ReadTerminfo(STDOUT_FILENO).keys; }

bool ColorTerminal(int terminfoColors, const char* term, const char* colorterm) {
  if (terminfoColors != kNoTerminfoEntry) return terminfoColors >= 8;
  if (colorterm && *colorterm) return true;
  if (!term) return false;
  const std::string_view t = term;
  for (std::string_view family : {"xterm", "screen", "tmux", "rxvt", "kitty", "alacritty", "foot",
                                  "wezterm", "konsole", "gnome", "vte", "st-", "color"}) {
    if (t.find(family) != std::string_view::npos) return true;
  }
  return false;
}

}  // namespace quorbit::term
