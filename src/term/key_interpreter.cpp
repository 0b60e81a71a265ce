#include "term/key_interpreter.h"

#include <algorithm>
#include <string>
#include <utility>

#include "pc/ascii.h"

namespace quorbit::term {
namespace {

int FlagsOfModifiers(int modifiers) {
  int flags = 0;
  if (modifiers & kModShift) flags |= 2;
  if (modifiers & kModCtrl) flags |= 4;
  if (modifiers & kModAlt) flags |= 8;
  return flags;
}

}  // namespace

int KeyInterpreter::Modifiers(const CsiParams& p) { return std::max(p.value(1, 1) - 1, 0); }
int KeyInterpreter::EventType(const CsiParams& p) { return std::max(p.sub(1, 1, 1), 1); }

KeyInterpreter::KeyInterpreter(KeyTable table) : table_(std::move(table)) {}

std::span<const PcInput> KeyInterpreter::take(const KeyFrame& frame, std::int64_t nowMs) {
  made_.clear();
  // An Esc before a key's whole sequence is Alt on that key; before anything
  // else it is the Esc key. It is made first, and taken back by the key.
  altBefore_ = false;
  if (frame.escBefore) {
    key(Key::Escape, 0);
    altBefore_ = !made_.empty() && frame.kind == KeyFrame::Kind::Sequence && frame.bytes.size() > 2;
  }
  switch (frame.kind) {
    case KeyFrame::Kind::Incomplete:
    case KeyFrame::Kind::Dropped:
      break;
    case KeyFrame::Kind::Escape:
      key(Key::Escape, 0);
      break;
    case KeyFrame::Kind::Character:
      typed(frame.character, frame.alt);
      break;
    case KeyFrame::Kind::Sequence:
      if (frame.bytes.size() == 2) {
        escapePair(frame.bytes);
      } else {
        sequence(frame.bytes, nowMs);
      }
      break;
    case KeyFrame::Kind::Reply:
      reply(frame.bytes);
      break;
    case KeyFrame::Kind::Mouse: {
      const auto raw = [&](std::size_t i) { return static_cast<std::uint8_t>(frame.bytes[i]) - 32; };
      oldMouseReport(raw(3), raw(4), raw(5));
      break;
    }
  }
  altBefore_ = false;
  return made_;
}

std::span<const PcInput> KeyInterpreter::timedOut(const KeyFrame& frame, std::int64_t nowMs) {
  // A pasted Esc, or one begun in a paste, means nothing.
  if (paste_) {
    made_.clear();
    return made_;
  }
  return take(frame, nowMs);
}

void KeyInterpreter::fed(std::int64_t nowMs) {
  if (paste_) pasteMs_ = nowMs;
}

void KeyInterpreter::expire(std::int64_t nowMs) {
  if (paste_ && nowMs >= pasteMs_ + kPasteTimeoutMs) endPaste();
}

std::optional<std::int64_t> KeyInterpreter::deadline() const {
  if (!paste_) return std::nullopt;
  return pasteMs_ + kPasteTimeoutMs;
}

std::span<const PcInput> KeyInterpreter::setKittyActive(bool on) {
  made_.clear();
  kittyActive_ = on;
  if (!on && kittyHeld_ != 0) {
    kittyHeld_ = 0;
    heldChanged();
  }
  return made_;
}

// ------------------------------------------------------------ characters

void KeyInterpreter::typed(char32_t c, bool alt) {
  const int modifiers = alt ? kModAlt : 0;
  if (c == pc::kEsc) {
    key(Key::Escape, modifiers);
  } else if (c < 0x80) {
    plainByte(static_cast<std::uint8_t>(c), modifiers);
  } else {
    character(c, modifiers);
  }
}

void KeyInterpreter::plainByte(std::uint8_t byte, int modifiers) {
  if (paste_) {
    // Pasted text: line ends become Enter (CR LF once), other control bytes
    // and Alt prefixes mean nothing.
    modifiers = 0;
    const bool lf = byte == '\n';
    const bool crlf = lf && pasteCr_;
    pasteCr_ = byte == '\r';
    if (crlf) return;
    if (byte == '\r' || lf) {
      key(Key::Enter, 0);
      return;
    }
    if (byte == '\t') {
      key(Key::Tab, 0);
      return;
    }
    if (byte < 0x20 || byte == 0x7F) return;
  }
  switch (byte) {
    case 0x08:
    case 0x7F: key(Key::Backspace, modifiers); return;
    case 0x09: key(Key::Tab, modifiers); return;
    case 0x0A:
    case 0x0D: key(Key::Enter, modifiers); return;
    case 0x00: character('2', modifiers | kModCtrl); return;
    case 0x1C: character('\\', modifiers | kModCtrl); return;
    case 0x1D: character(']', modifiers | kModCtrl); return;
    case 0x1E: character('6', modifiers | kModCtrl); return;
    case 0x1F: character('-', modifiers | kModCtrl); return;
    default: break;
  }
  if (byte < 0x20) {
    character(static_cast<char32_t>('a' + byte - 1), modifiers | kModCtrl);
  } else {
    // A capital letter or a symbol above a digit was typed with Shift: with
    // Alt (Esc + key) the shift flags show it.
    const bool shifted = (byte >= 'A' && byte <= 'Z') ||
                         std::string_view("~!@#$%^&*()_+{}|:\"<>?").find(static_cast<char>(byte)) !=
                             std::string_view::npos;
    character(byte, modifiers | (shifted ? kModShift : 0));
  }
}

// ------------------------------------------------------------- sequences

void KeyInterpreter::escapePair(std::string_view seq) {
  // The terminal's own two-byte forms first (Linux: Esc Tab is Shift+Tab).
  const KeyTable::Binding* binding = table_.find(seq);
  if (binding != nullptr && !paste_) {
    bound(*binding, 0, 1);
  } else {
    typed(static_cast<std::uint8_t>(seq[1]), true);
  }
}

std::optional<int> KeyInterpreter::modeState(int mode) const {
  for (const auto& [m, state] : modeStates_)
    if (m == mode) return state;
  return std::nullopt;
}

void KeyInterpreter::setModeState(int mode, int state) {
  for (auto& [m, s] : modeStates_) {
    if (m == mode) {
      s = state;
      return;
    }
  }
  // The few modes asked about; more answers than that were never asked for.
  if (modeStates_.size() < kModeStatesKept) modeStates_.emplace_back(mode, state);
}

void KeyInterpreter::sequence(std::string_view seq, std::int64_t nowMs) {
  if (paste_) {
    // Inside a paste only its end marker counts.
    if (seq == "\x1b[201~") endPaste();
  } else if (seq.starts_with("\x1b[?") && seq.ends_with("$y")) {
    // A mode's state, Esc [ ? 69 ; 2 $ y: the intermediate '$' aside, the
    // parameters read as any others.
    const std::string body(seq.substr(2, seq.size() - 4));
    if (const auto p = CsiParams::Parse(body + 'y'); p && p->value(0, -1) >= 0) setModeState(p->value(0, -1), p->value(1, 0));
  } else if (const KeyTable::Binding* binding = table_.find(seq)) {
    bound(*binding, 0, 1);
  } else if (const auto p = CsiParams::Parse(seq.substr(2))) {
    if (seq[1] == '[') {
      csi(*p);
    } else if (seq[1] == 'O') {
      ss3(*p);
    }
  }
  if (seq == "\x1b[200~") {
    paste_ = true;
    pasteMs_ = nowMs;
    pasteCr_ = false;
  }
}

void KeyInterpreter::reply(std::string_view bytes) {
  // DECRQSS of the cursor style: Esc P 1 $ r <style> SP q.
  constexpr std::string_view kStyle = "\x1bP1$r";
  if (!bytes.starts_with(kStyle) || !bytes.ends_with(" q")) return;
  const std::string_view digits = bytes.substr(kStyle.size(), bytes.size() - kStyle.size() - 2);
  if (digits.empty() || digits.size() > 2 ||
      !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return;
  cursorStyle_ = std::stoi(std::string(digits));
}

void KeyInterpreter::bound(const KeyTable::Binding& binding, int modifiers, int eventType) {
  modifiers |= binding.modifiers;
  if (altBefore_) {
    modifiers |= kModAlt;
    altBefore_ = false;
    made_.erase(made_.begin());
  }
  if (kittyActive_) syncKittyModifiers(modifiers);
  if (eventType == kRelease) return;  // a key's release gives no keystroke
  if (binding.key != Key::None) {
    key(binding.key, modifiers);
  } else {
    character(binding.character, modifiers);
  }
}

void KeyInterpreter::csi(const CsiParams& p) {
  const char final = p.finalByte();
  if (p.prefix() == '?') {
    if (final == 'u') kittyFlags_ = p.value(0, 0);
    if (final == 'c') deviceAttributes_ = true;
    return;
  }
  if (p.prefix() == '<') {
    if (final == 'M' || final == 'm') sgrMouse(p, final == 'm');
    return;
  }
  if (p.prefix() != 0) return;

  if (final == 'R' && p.fields() == 2 && cursorReportAwaited_) {
    cursorReportAwaited_ = false;
    cursorReport_ = std::make_pair(p.value(0, 0), p.value(1, 0));
  } else if (final == 'u') {
    kittyKey(p);
  } else if (final == 'M' && p.fields() == 3) {
    // urxvt's mouse report: the old encoding in decimal parameters.
    oldMouseReport(p.value(0, -1) - 32, p.value(1, -1), p.value(2, -1));
  } else if (final == 'O' && p.fields() == 0) {
    // Focus lost: no key release will come for what is held now.
    if (kittyHeld_ != 0) {
      kittyHeld_ = 0;
      heldChanged();
    }
  } else {
    csiKey(p);
  }
}

void KeyInterpreter::csiKey(const CsiParams& p) {
  const char final = p.finalByte();
  const int first = p.value(0, -1);
  int modifiers = Modifiers(p);
  if (final == '~' && first == 27 && p.fields() >= 3) {
    // xterm's modifyOtherKeys: 27 ; modifiers ; character ~
    const int code = p.value(2, -1);
    if (code > 0) codePoint(code, modifiers, 1, CsiParams{});
    return;
  }
  // The key's unmodified form names it in the table.
  std::string base = "\x1b[";
  if (final == '~' || final == '$' || final == '^' || final == '@') {
    if (first < 0) return;
    if (final == '$') modifiers |= kModShift;
    if (final == '^') modifiers |= kModCtrl;
    if (final == '@') modifiers |= kModShift | kModCtrl;
    base += std::to_string(first) + "~";
  } else {
    if (first > 1) return;  // also the cursor position report
    base += final;
  }
  const KeyTable::Binding* binding = table_.find(base);
  if (binding == nullptr && final != '~') binding = table_.find(std::string("\x1bO") + final);
  if (binding != nullptr) bound(*binding, modifiers & 7, EventType(p));
}

void KeyInterpreter::ss3(const CsiParams& p) {
  if (p.prefix() != 0) return;
  // Old xterm forms put the modifiers here: Esc O 5 C, Esc O 1;5 P.
  const int modifiers = std::max(p.value(p.fields() >= 2 ? 1 : 0, -1) - 1, 0);
  const char final = p.finalByte();
  const KeyTable::Binding* binding = table_.find(std::string("\x1bO") + final);
  if (binding == nullptr) binding = table_.find(std::string("\x1b[") + final);
  if (binding != nullptr) bound(*binding, modifiers & 7, 1);
}

// ------------------------------------------------------------------ mouse

void KeyInterpreter::sgrMouse(const CsiParams& p, bool release) {
  const int b = p.value(0, -1), x = p.value(1, -1), y = p.value(2, -1);
  if (b < 0 || x < 0 || y < 0) return;
  if (b & (64 | 128)) {
    if (!release) extraButton(b, x - 1, y - 1);
    return;
  }
  moveTo(x - 1, y - 1);
  if (b & 32) return;  // motion
  const int code = b & 3;
  if (code == 3) {
    if (release) releaseAll();
    return;
  }
  button(code, !release);
}

void KeyInterpreter::oldMouseReport(int b, int x, int y) {
  if (b < 0 || x < 1 || y < 1) return;
  if (b & (64 | 128)) {
    extraButton(b, x - 1, y - 1);
    return;
  }
  moveTo(x - 1, y - 1);
  if (b & 32) return;
  const int code = b & 3;
  if (code == 3) {
    releaseAll();
  } else {
    button(code, true);
  }
}

void KeyInterpreter::moveTo(int column, int row) {
  column = std::max(column, 0);
  row = std::max(row, 0);
  if (column == mouseColumn_ && row == mouseRow_) return;
  mouseColumn_ = column;
  mouseRow_ = row;
  made_.push_back({.kind = PcInput::Kind::Move, .a = column, .b = row});
}

void KeyInterpreter::button(int terminalButton, bool down) {
  // The terminal counts left, middle, right; the mouse driver left, right, middle.
  static constexpr int kDriverButton[] = {0, 2, 1};
  const int driver = kDriverButton[terminalButton];
  const int bit = 1 << driver;
  if (down) {
    buttonsHeld_ |= bit;
  } else {
    buttonsHeld_ &= ~bit;
  }
  made_.push_back({.kind = PcInput::Kind::Button, .a = driver, .b = down ? 1 : 0});
}

void KeyInterpreter::extraButton(int code, int column, int row) {
  // Buttons 4 and 5 are the wheel turned up and down; 6 and 7 tilt it, 8 and
  // above are side buttons: the driver has neither.
  if ((code & (64 | 128)) != 64 || (code & 3) > 1) return;
  moveTo(column, row);
  made_.push_back({.kind = PcInput::Kind::Wheel, .a = (code & 1) ? 1 : -1});
}

void KeyInterpreter::releaseAll() {
  for (int driver = 0; driver < 3; ++driver) {
    if (buttonsHeld_ & (1 << driver)) made_.push_back({.kind = PcInput::Kind::Button, .a = driver, .b = 0});
  }
  buttonsHeld_ = 0;
}

// ------------------------------------------------------------- keystrokes

void KeyInterpreter::character(char32_t c, int modifiers) {
  if (const auto k = BiosChar(c, modifiers)) {
    keystroke(*k, modifiers);
  } else if (c >= 0x80) {
    ++refused_;
  }
}

void KeyInterpreter::key(Key k, int modifiers) {
  if (paste_ && k == Key::Escape) return;
  if (const auto stroke = BiosKey(k, modifiers)) keystroke(*stroke, modifiers);
}

void KeyInterpreter::keystroke(Keystroke k, int modifiers) {
  made_.push_back({.kind = PcInput::Kind::Keystroke,
                   .a = k.character,
                   .b = k.scan,
                   .held = paste_ ? 0 : FlagsOfModifiers(modifiers),
                   .pasted = paste_});
}

void KeyInterpreter::endPaste() {
  paste_ = false;
  pasteCr_ = false;
}

}  // namespace quorbit::term
