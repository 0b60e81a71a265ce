/*
 * Turns definition text into dialogs and handles their buttons. DefinitionReader hands out quoted
 * texts and integers one at a time, ReadDialog packs them into button records, and OpenDialog
 * opens window 1 with the size it read. Drawing the buttons is a separate step: DrawButtons
 * returns the hot-key string that PressedButton and PushButtonKey need later, so it must be built
 * from the same vector. Button numbers start at 1 throughout, leaving 0 free to mean none.
 * ToolScreen wraps the whole run, saving the screen first and closing window 1 at the end.
 */
#include "ui/dialogs.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <exception>

#include "pc/ascii.h"
#include "pc/error_numbers.h"
#include "pc/pc_error.h"
#include "ui/events.h"
#include "ui/screen.h"
#include "ui/windows.h"

namespace quorbit {
namespace {

// Carriage return counts as blank, so text with CR LF line ends reads the same as text with LF
// alone.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view Trim(std::string_view s) { return pc::Trim(s, " \t\r"); }

// A line that begins with a quote is never a label, even when it ends in a colon.
bool IsLabelLine(std::string_view line) {
  line = Trim(line);
  return !line.empty() && line.front() != '"' && line.back() == ':';
}


}  // namespace

// The stored lines are views into the caller's text, which must outlive the reader. A final
// newline adds no empty line.
DefinitionReader::DefinitionReader(std::string_view lines) {
  while (!lines.empty()) {
    const std::size_t end = lines.find('\n');
    lines_.push_back(lines.substr(0, end));
    if (end == std::string_view::npos) break;
    lines.remove_prefix(end + 1);
  }
}

// Searches from the top on every call, so it can also go back to an earlier block. The label is
// passed without its colon and must match exactly, case included; of two equal labels the first is
// found.
bool DefinitionReader::restore(std::string_view label) {
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    const std::string_view line = Trim(lines_[i]);
    if (IsLabelLine(line) && line.substr(0, line.size() - 1) == label) {
      line_ = i + 1;
      offset_ = 0;
      return true;
    }
  }
  // Standing behind the last line makes the next read fail as out of data.
  line_ = lines_.size();
  offset_ = 0;
  return false;
}

// Moves to the first character of the next item; false at the end.
bool DefinitionReader::skipToItem() {
  while (line_ < lines_.size()) {
    const std::string_view line = lines_[line_];
    // Labels are looked for only at the start of a line; once an item has been taken, the rest of
    // the line is more items.
    if (offset_ == 0 && IsLabelLine(line)) {
      ++line_;
      continue;
    }
    while (offset_ < line.size() && IsBlank(line[offset_])) ++offset_;
    // On success line_ and offset_ point at a real character, which the read methods index without
    // checking.
    if (offset_ < line.size()) return true;
    ++line_;
    offset_ = 0;
  }
  return false;
}

// Behind an item: blanks, then a comma (the next item follows) or the end
// of the line. Anything else means the item was not what was asked for.
bool DefinitionReader::finishItem() {
  const std::string_view line = lines_[line_];
  std::size_t at = offset_;
  while (at < line.size() && IsBlank(line[at])) ++at;
  // The end of the line separates items just as a comma does, so a definition may go on in the
  // next line.
  if (at == line.size()) {
    ++line_;
    offset_ = 0;
    return true;
  }
  if (line[at] != ',') return false;
  offset_ = at + 1;
  return true;
}

bool DefinitionReader::atEnd() { return !skipToItem(); }

// The text may hold commas and colons but no double quote, as there is no escape for one. In "OK",
// 1 the quotes are at 0 and 3, so 2 characters from index 1 are taken.
bool DefinitionReader::readText(std::string& text) {
  if (!skipToItem()) return false;
  const std::string_view line = lines_[line_];
  if (line[offset_] != '"') return false;
  const std::size_t close = line.find('"', offset_ + 1);
  if (close == std::string_view::npos) return false;
  const std::size_t start = offset_;
  offset_ = close + 1;
  if (!finishItem()) {
    // Going back to the opening quote keeps the promise that a failed read takes nothing.
    offset_ = start;
    return false;
  }
  text.assign(line.substr(start + 1, close - start - 1));
  return true;
}

bool DefinitionReader::readInteger(int& value) {
  if (!skipToItem()) return false;
  const std::string_view line = lines_[line_];
  const std::size_t start = offset_;
  std::size_t end = line.find(',', start);
  if (end == std::string_view::npos) end = line.size();
  const std::string_view item = Trim(line.substr(start, end - start));
  int parsed = 0;
  const auto [ptr, ec] = std::from_chars(item.data(), item.data() + item.size(), parsed);
  // The whole item must be a number that fits an int: "12 3", an empty item and an overflow all
  // fail. A leading minus is accepted, a leading plus is not.
  if (item.empty() || ec != std::errc() || ptr != item.data() + item.size()) return false;
  offset_ = end;
  if (!finishItem()) {
    offset_ = start;
    return false;
  }
  value = parsed;
  return true;
}

void SetButtonLabel(ButtonRecord& button, std::string_view text) {
  std::memset(button.label, ' ', sizeof button.label);
  // "OK" is stored as the two letters, a NUL and 45 spaces. Text of 48 characters or more is cut
  // and fills the field, so readers must pass the field size and not rely on a NUL.
  const std::size_t n = std::min(text.size(), sizeof button.label);
  std::memcpy(button.label, text.data(), n);
  if (n < sizeof button.label) button.label[n] = '\0';
}

// The record fields have 16 bits, so definition values must lie between -32768 and 32767 to arrive
// unchanged.
ButtonRecord MakeButtonRecord(const ButtonDef& def) {
  ButtonRecord button{};
  SetButtonLabel(button, def.label);
  button.kind = static_cast<std::int16_t>(def.kind);
  button.state = static_cast<std::int16_t>(def.state);
  button.column = static_cast<std::int16_t>(def.column);
  button.row = static_cast<std::int16_t>(def.row);
  button.width = static_cast<std::int16_t>(def.width);
  button.height = static_cast<std::int16_t>(def.height);
  return button;
}

void ReadDialog(Context& ctx, DefinitionReader& reader, std::vector<ButtonRecord>& buttons,
                std::string& title, int& width, int& height) {
  // Like READ: running out of items and an item of the wrong form are the
  // two ways a definition can fail.
  auto fail = [&](DefinitionReader& r) {
    // A failed read leaves the reader at the offending item, so atEnd can tell the two cases
    // apart: nothing left means out of data, something left means wrong form.
    ctx.pc.errors.raise(pc::PcError(r.atEnd() ? pc::kErrorOutOfData : pc::kErrorSyntax));
  };
  DialogDef dialog;
  if (!reader.readText(dialog.title) || !reader.readInteger(dialog.buttonCount) ||
      !reader.readInteger(dialog.width) || !reader.readInteger(dialog.height)) {
    fail(reader);
    return;
  }
  title = dialog.title;
  width = dialog.width;
  height = dialog.height;

  ButtonRecord blank{};
  SetButtonLabel(blank, "");
  // Old contents are dropped and one extra slot is made for the unused index 0. A negative count
  // gives just that slot, and the loop below does not run.
  buttons.assign(static_cast<std::size_t>(std::max(dialog.buttonCount, 0)) + 1, blank);
  for (int i = 1; i <= dialog.buttonCount; ++i) {
    ButtonDef def;
    if (!reader.readText(def.label) || !reader.readInteger(def.kind) ||
        !reader.readInteger(def.state) || !reader.readInteger(def.column) ||
        !reader.readInteger(def.row) || !reader.readInteger(def.width) ||
        !reader.readInteger(def.height)) {
      fail(reader);
      return;
    }
    buttons[static_cast<std::size_t>(i)] = MakeButtonRecord(def);
  }
}

void DrawButton(Context& ctx, int window, const ButtonRecord& button) {
  // The window id is used directly as the index, and at() throws when there is no such window.
  const WindowRecord& w = ctx.windows.windows.at(static_cast<std::size_t>(window));
  const int column = w.column + button.column;
  const int row = w.row + button.row;
  const std::string label = TrimField(std::string_view(button.label, sizeof button.label));
  const int text = ctx.colors.textColor;
  const int back = ctx.colors.windowColor;

  ctx.pc.console.locate(row, column);
  switch (button.kind) {
    case kPushButton:
      PrintHot(ctx, 0, 0, text, back, "< " + label + " >");
      break;
    case kFocusedButton:
      // The "&" before each bracket highlights it, which marks the focus while the button keeps
      // its width.
      PrintHot(ctx, 0, 0, text, back, "&< " + label + " &>");
      break;
    case kOptionButton:
      PrintHot(ctx, 0, 0, text, back, label + " (" + (button.state != 0 ? "X" : " ") + ")");
      break;
    case kKeyButton:
      // The frame reaches beyond the label on all sides; KeyButtonAt tests fixed distances from
      // the same column and row, so the two must be changed together.
      DrawBox(ctx, column - 1, row - 2, button.width + 2, button.height, back * 16 + text, 0, "");
      PrintHot(ctx, column + 2, row, text, back, label);
      break;
    default:
      break;
  }
}

char HotLetter(const ButtonRecord& button) {
  const std::string label = TrimField(std::string_view(button.label, sizeof button.label));
  const std::size_t amp = label.find('&');
  // An "&" at the very end has no letter behind it and counts as none.
  if (amp == std::string::npos || amp + 1 >= label.size()) return '\0';
  return pc::AsciiUpper(label[amp + 1]);
}

std::string DrawButtons(Context& ctx, int window, const std::vector<ButtonRecord>& buttons) {
  std::string hotKeys;
  // A button without a hot letter still adds its NUL, so character i - 1 of the string belongs to
  // button i.
  for (std::size_t i = 1; i < buttons.size(); ++i) {
    DrawButton(ctx, window, buttons[i]);
    hotKeys += HotLetter(buttons[i]);
  }
  return hotKeys;
}

// Comparison ignores case because both sides are upper-cased. With hot keys "YN", "n" is found at
// index 1 and gives button 2; if two buttons share a letter, the first is returned.
int HotKeyIndex(std::string_view hotKeys, std::string_view key) {
  if (key.empty() || key.front() == '\0') return 0;
  std::string upper(key);
  for (char& c : upper) c = pc::AsciiUpper(c);
  const std::size_t at = hotKeys.find(upper);
  return at == std::string_view::npos ? 0 : static_cast<int>(at) + 1;
}

// The definition is read first because the window needs its title and size. The buttons are not
// drawn here; the caller does that with DrawButtons.
void OpenDialog(Context& ctx, DefinitionReader& reader, std::vector<ButtonRecord>& buttons,
                int column, int row) {
  std::string title;
  int width = 0, height = 0;
  ReadDialog(ctx, reader, buttons, title, width, height);
  OpenWindow(ctx, 1, title, column, row, width, height, kWindowModal, 1);
  ActivateWindow(ctx, 1);
}

std::string KeyLabel(const ButtonRecord& button) {
  std::string label = TrimField(std::string_view(button.label, sizeof button.label));
  std::erase(label, '&');
  return label;
}

// The range first..last must lie inside buttons, as the index is not checked. For a window at
// column 10, row 5 and a key at column 3, row 4, the hit area is columns 13 to 17 and rows 8 to
// 10.
int KeyButtonAt(const Context& ctx, const std::vector<ButtonRecord>& buttons, int first, int last,
                int column, int row) {
  for (int i = first; i <= last; ++i) {
    const ButtonRecord& key = buttons[i];
    if (ctx.mouseColumn >= column + key.column && ctx.mouseColumn <= column + key.column + 4 &&
        ctx.mouseRow >= row + key.row - 1 && ctx.mouseRow <= row + key.row + 1)
      return i;
  }
  return 0;
}

int PressedButton(const Context& ctx, const std::vector<ButtonRecord>& buttons,
                  std::string_view hotKeys, int first, int last, int column, int row) {
  // Only the mouse is limited to first..last; a hot letter can return a button outside that range.
  if (ctx.mouseButtons == 0) return HotKeyIndex(hotKeys, ctx.lastKey);
  if (ctx.mouseButtons == 1) return KeyButtonAt(ctx, buttons, first, last, column, row);
  return 0;
}

std::string PushButtonKey(Context& ctx, std::vector<ButtonRecord>& buttons, std::string_view hotKeys) {
  // Exchanging the two kinds moves the focus correctly when the dialog has two push buttons and
  // one of them starts focused. Option and key buttons are left as they are.
  if (ctx.lastKey == "\t") {
    for (std::size_t i = 1; i < buttons.size(); ++i) {
      if (buttons[i].kind == kFocusedButton)
        buttons[i].kind = kPushButton;
      else if (buttons[i].kind == kPushButton)
        buttons[i].kind = kFocusedButton;
    }
    MouseCursor(ctx, 0);
    DrawButtons(ctx, 1, buttons);
    MouseCursor(ctx, 1);
    return {};
  }
  if (ctx.lastKey == "\r") {
    for (std::size_t i = 1; i < buttons.size(); ++i)
      if (buttons[i].kind == kFocusedButton) return KeyLabel(buttons[i]);
    return {};
  }
  // An extended key or a mouse click is not a hot letter and is left to the caller.
  if (ctx.lastScan != 0 || ctx.mouseButtons != 0) return {};
  const int hit = HotKeyIndex(hotKeys, ctx.lastKey);
  return hit != 0 ? KeyLabel(buttons[static_cast<std::size_t>(hit)]) : "";
}

// The cursor is hidden before saving so that it does not become part of the saved picture, and it
// stays hidden: the tool shows it once its window is drawn. The row count is stored so that
// closing puts back as many rows as were saved.
ToolScreen::ToolScreen(Context& ctx, int helpContext)
    : ctx_(ctx), lines_(ctx.screenLines), unwinding_(std::uncaught_exceptions()) {
  ctx_.helpContext = helpContext;
  MouseCursor(ctx_, 0);
  screen_.resize(static_cast<std::size_t>(lines_) * 80);
  SaveRegion(ctx_, 0, 0, 80, lines_, screen_.data());
}

ToolScreen::~ToolScreen() {
  // Comparing with the count taken at the start, rather than with zero, detects only an exception
  // that is leaving this tool. A tool opened while another exception is already being handled
  // still closes normally.
  if (std::uncaught_exceptions() > unwinding_) return;
  MouseCursor(ctx_, 0);
  // The window is closed before the screen is put back, so that anything drawn by closing it is
  // covered.
  CloseWindow(ctx_, 1);
  RestoreRegion(ctx_, 0, 0, 80, lines_, screen_.data());
  MouseCursor(ctx_, 1);
  ctx_.helpContext = topics::kQuorbitHelp;
}

}  // namespace quorbit
