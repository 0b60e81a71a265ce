#pragma once
// What the stand-alone viewer's menu, lists, name entry and messages share:
// boxes drawn straight into video page 0 in the menu's colours, the screen
// beneath a box kept and put back, and one pass of keyboard and mouse input.
// Positions are 1-based; the viewer's screen is 80 x 25.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pc/pc.h"

namespace quorbit::helpview {

inline constexpr int kRows = 25;

// The colours of the trailer: the labels (and every box's frame and text),
// a label's key letter, and the selection bar.
struct BoxLook {
  std::uint8_t labels = 0x17;
  std::uint8_t hot = 0x1C;
  std::uint8_t selection = 0x0F;
};

// A box: the frame's corners, inclusive.
struct Frame {
  int left = 1, top = 1, right = 1, bottom = 1;
  int innerWidth() const { return right - left - 1; }
};

// A box of innerWidth x innerHeight inside its frame, in the middle of the
// screen.
Frame CentredFrame(int innerWidth, int innerHeight);

// The cells of a frame and its shadow and the text cursor, put back when it
// goes (or by restore()).
class SavedArea {
 public:
  SavedArea(pc::Pc& pc, const Frame& frame);
  ~SavedArea();
  SavedArea(const SavedArea&) = delete;
  SavedArea& operator=(const SavedArea&) = delete;
  void restore();

 private:
  pc::Pc& pc_;
  int left_, top_, right_, bottom_;
  std::vector<std::uint16_t> cells_;
  int cursorRow_, cursorColumn_;
  bool cursorVisible_;
  bool restored_ = false;
};

using pc::MouseHidden;

void PutCell(pc::Video& video, int column, int row, std::uint8_t character, std::uint8_t attribute);
// text from column on, cut at lastColumn.
void PutText(pc::Video& video, int column, int row, std::string_view text, std::uint8_t attribute,
             int lastColumn = 80);
// Spaces inside, a single-line frame, a title centred on the top edge and a
// hint centred on the bottom edge (either may be empty), and the shadow.
void DrawBox(pc::Video& video, const Frame& frame, std::uint8_t attribute, std::string_view title = {},
             std::string_view hint = {});
// A line across the box at row, joined to its frame.
void DrawSeparator(pc::Video& video, const Frame& frame, int row, std::uint8_t attribute);
// A row inside the box: text after one space, filled up to the frame.
void DrawRow(pc::Video& video, const Frame& frame, int row, std::string_view text, std::uint8_t attribute);

// Lines of at most width characters, broken at blanks (a longer word is
// cut); an empty paragraph stays an empty line.
std::vector<std::string> WrapText(const std::vector<std::string>& paragraphs, int width);

// One pass of input in a box: the mouse first (its buttons, then its wheel),
// then one key.
struct BoxEvent {
  enum Kind {
    None,
    Key,         // key: a key code as the help viewer counts them
    LeftDown,    // a new press or the button held, at column, row
    LeftUp,      // the left button let go after a press, at column, row
    RightClick,  // pressed and let go again
    Wheel,       // steps: the wheel's notches, negative up
  };
  Kind kind = None;
  int key = 0;
  int steps = 0;
  int character = 0;  // a character key's own byte, its case kept; 0 for an extended key
  int column = 0, row = 0;
};

class BoxInput {
 public:
  explicit BoxInput(pc::Pc& pc);
  BoxEvent next();

 private:
  pc::Pc& pc_;
  bool pressed_ = false;
};

}  // namespace quorbit::helpview
