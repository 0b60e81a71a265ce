#pragma once
// Dialogs described by definition lines: a DialogDef line
//   "title", buttonCount, width, height
// followed by one ButtonDef line per button
//   "label", kind, state, column, row, width, height
// read at run time into an array of 60-byte button records, and the drawing
// of one button inside its window.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "shared/context.h"

namespace quorbit {

// Button kinds.
inline constexpr int kPushButton = 1;
inline constexpr int kFocusedButton = 2;  // the push button that has the focus
inline constexpr int kOptionButton = 5;
inline constexpr int kKeyButton = 8;

#pragma pack(push, 1)
struct ButtonRecord {
  char label[48];        // the label, a NUL, then spaces; read with TrimField
  std::int16_t kind;     // 1, 2, 5 or 8
  std::int16_t state;    // option buttons: -1 selected, 0 not
  std::int16_t column;   // relative to the window's left frame column
  std::int16_t row;      // relative to the window's top frame row
  std::int16_t width;    // key buttons: label area; push buttons: click width
  std::int16_t height;   // key buttons: label rows; push buttons 1
};
#pragma pack(pop)
static_assert(sizeof(ButtonRecord) == 60);

// One DialogDef line and one ButtonDef line as read.
struct DialogDef {
  std::string title;
  int buttonCount = 0;
  int width = 0;
  int height = 0;
};
struct ButtonDef {
  std::string label;
  int kind = 0, state = 0, column = 0, row = 0, width = 0, height = 0;
};

// Definition lines as text. A line "Name:" labels the block that follows;
// every other non-blank line holds comma-separated items, a text in double
// quotes or an integer. Items are read one after the other across lines,
// label lines and blank lines being passed over.
class DefinitionReader {
 public:
  explicit DefinitionReader(std::string_view lines);

  // Positions the reader at the first item behind the label line "label:".
  // An unknown label leaves the reader at the end, so the next read fails.
  bool restore(std::string_view label);
  // Each read takes the next item; false (and nothing taken) when the items
  // ran out or the next item is not of the asked form.
  bool readText(std::string& text);
  bool readInteger(int& value);
  bool atEnd();

 private:
  bool skipToItem();
  bool finishItem();
  std::vector<std::string_view> lines_;
  std::size_t line_ = 0;
  std::size_t offset_ = 0;
};

// Stores text as a record's label: the text, one NUL, then spaces; 48 or more
// characters keep no NUL.
void SetButtonLabel(ButtonRecord& button, std::string_view text);
ButtonRecord MakeButtonRecord(const ButtonDef& def);

// Reads a DialogDef line and its ButtonDef lines from the reader's position;
// buttons gets indexes 1 to buttonCount (index 0 is unused). A definition that
// runs out is error 4, an item of the wrong form error 2, reported on the
// machine's error path.
void ReadDialog(Context& ctx, DefinitionReader& reader, std::vector<ButtonRecord>& buttons,
                std::string& title, int& width, int& height);

// The tools' dialog window: reads the dialog from the reader's position,
// opens it as window 1 at 1-based (column, row) and puts it on the screen.
void OpenDialog(Context& ctx, DefinitionReader& reader, std::vector<ButtonRecord>& buttons,
                int column, int row);

// The frame every tool runs in. Opening it sets the tool's help context,
// hides the mouse cursor and saves the whole screen; closing it (at the end
// of its scope) closes window 1, restores the screen, shows the mouse cursor
// and sets the help context back to 11. When the program ends inside the
// tool (the quit question, a fatal error) nothing is put back: the screen
// the program leaves is the one it ended on.
class ToolScreen {
 public:
  ToolScreen(Context& ctx, int helpContext);
  ~ToolScreen();
  ToolScreen(const ToolScreen&) = delete;
  ToolScreen& operator=(const ToolScreen&) = delete;

 private:
  Context& ctx_;
  int lines_;
  std::vector<std::uint16_t> screen_;
  int unwinding_;
};

// Draws one button inside window (a window id) at the window's position. Does
// not hide the mouse cursor.
void DrawButton(Context& ctx, int window, const ButtonRecord& button);

// The upper-cased character behind the label's "&", or NUL when it has none.
char HotLetter(const ButtonRecord& button);
// Draws buttons 1 to n and returns their hot letters in button order: the
// dialog's hot-key string.
std::string DrawButtons(Context& ctx, int window, const std::vector<ButtonRecord>& buttons);
// The 1-based position of the upper-cased key in the hot-key string, 0 when
// key is empty or not found. A NUL key (what help leaves behind) never
// matches the NUL of a label without a hot letter.
int HotKeyIndex(std::string_view hotKeys, std::string_view key);
// A key button's label as the user reads it: trimmed, without its "&".
std::string KeyLabel(const ButtonRecord& button);
// Which of buttons first..last, boxed keys of a window at 1-based (column,
// row), has the mouse inside its 5 x 3 frame; 0 for none.
int KeyButtonAt(const Context& ctx, const std::vector<ButtonRecord>& buttons, int first, int last,
                int column, int row);
// The push buttons of a dialog on the keyboard: Tab moves the focus to the
// other push button and draws them again, Enter presses the focused one, a
// hot letter its button. The pressed button's label, "" for none.
std::string PushButtonKey(Context& ctx, std::vector<ButtonRecord>& buttons, std::string_view hotKeys);

// The button the last event pressed: with no mouse button down, the one whose
// hot letter is lastKey (any button); with the left button alone, the boxed
// key first..last under the mouse (as KeyButtonAt). 0 for none.
int PressedButton(const Context& ctx, const std::vector<ButtonRecord>& buttons,
                  std::string_view hotKeys, int first, int last, int column, int row);

}  // namespace quorbit
