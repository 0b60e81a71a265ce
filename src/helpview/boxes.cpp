/*
 * Draws framed boxes over the screen and turns mouse and keyboard into events for them. A frame is
 * worked out first; the cells beneath it and its shadow must be saved before anything is drawn,
 * and they go back when the SavedArea is restored or destroyed. Positions are 1-based and become
 * 0-based only at the video calls. BoxInput is polled: a call to next gives at most one event,
 * with the mouse's cell filled in whatever the kind.
 */
#include "helpview/boxes.h"

#include <algorithm>

#include "help/viewer_links.h"
#include "help/viewer_screen.h"

namespace quorbit::helpview {

namespace {

constexpr std::uint8_t kHorizontal = 196, kVertical = 179;
constexpr std::uint8_t kTopLeft = 218, kTopRight = 191, kBottomLeft = 192, kBottomRight = 217;
constexpr std::uint8_t kTeeRight = 195, kTeeLeft = 180;
constexpr int kLeftButton = 0, kRightButton = 1;

bool OnScreen(int column, int row) { return column >= 1 && column <= pc::kColumns && row >= 1 && row <= kRows; }

// Text centred on a frame row, with a space either side.
void CentreOnEdge(pc::Video& video, const Frame& frame, int row, std::string_view text, std::uint8_t attribute) {
  if (text.empty()) return;
  const std::string padded = " " + std::string(text) + " ";
  const int room = frame.innerWidth();
  const int length = std::min(static_cast<int>(padded.size()), room);
  // With an inner width of 20, the text Help takes 6 cells with its spaces and starts at left + 1
  // + 7, leaving 7 cells on either side; text longer than the room is cut at its end.
  const int from = frame.left + 1 + (room - length) / 2;
  PutText(video, from, row, std::string_view(padded).substr(0, static_cast<std::size_t>(length)), attribute);
}

}  // namespace

Frame CentredFrame(int innerWidth, int innerHeight) {
  // An inner 40 by 10 gives a 42 by 12 frame, columns 20 to 61 and rows 7 to 18 of an 80 by 25
  // screen; larger sizes are cut to the screen.
  const int width = std::min(innerWidth + 2, pc::kColumns);
  const int height = std::min(innerHeight + 2, kRows);
  Frame f;
  f.left = (pc::kColumns - width) / 2 + 1;
  f.top = (kRows - height) / 2 + 1;
  f.right = f.left + width - 1;
  f.bottom = f.top + height - 1;
  return f;
}

SavedArea::SavedArea(pc::Pc& pc, const Frame& frame)
    : pc_(pc),
      // The shadow reaches two columns right and one row down.
      left_(std::max(frame.left, 1)),
      top_(std::max(frame.top, 1)),
      right_(std::min(frame.right + 2, pc::kColumns)),
      bottom_(std::min(frame.bottom + 1, kRows)),
      cursorRow_(pc.video.cursorRow()),
      cursorColumn_(pc.video.cursorColumn()),
      cursorVisible_(pc.video.cursorVisible()) {
  // restore walks the same clipped bounds in the same order, so cells_ needs no positions.
  for (int row = top_; row <= bottom_; ++row)
    for (int column = left_; column <= right_; ++column) cells_.push_back(pc_.video.cell(0, column - 1, row - 1));
}

SavedArea::~SavedArea() { restore(); }

void SavedArea::restore() {
  if (restored_) return;
  // Set at once, so the destructor does nothing after an explicit restore and cannot wipe out what
  // was drawn since.
  restored_ = true;
  MouseHidden hidden(pc_.mouse);
  std::size_t i = 0;
  for (int row = top_; row <= bottom_; ++row)
    for (int column = left_; column <= right_; ++column) pc_.video.setCell(0, column - 1, row - 1, cells_[i++]);
  pc_.video.setCursorPosition(cursorRow_, cursorColumn_);
  pc_.video.setCursorVisible(cursorVisible_);
}

void PutCell(pc::Video& video, int column, int row, std::uint8_t character, std::uint8_t attribute) {
  if (OnScreen(column, row)) video.setCell(0, column - 1, row - 1, pc::MakeCell(character, attribute));
}

void PutText(pc::Video& video, int column, int row, std::string_view text, std::uint8_t attribute,
             int lastColumn) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const int c = column + static_cast<int>(i);
    // PutCell drops columns left of the screen, so text may begin outside it; only lastColumn ends
    // the loop early.
    if (c > lastColumn) break;
    PutCell(video, c, row, static_cast<std::uint8_t>(text[i]), attribute);
  }
}

void DrawBox(pc::Video& video, const Frame& f, std::uint8_t attribute, std::string_view title,
             std::string_view hint) {
  for (int row = f.top; row <= f.bottom; ++row)
    for (int column = f.left; column <= f.right; ++column) {
      std::uint8_t c = ' ';
      const bool top = row == f.top, bottom = row == f.bottom;
      const bool left = column == f.left, right = column == f.right;
      if ((top || bottom) && !left && !right) c = kHorizontal;
      else if ((left || right) && !top && !bottom) c = kVertical;
      else if (top && left) c = kTopLeft;
      else if (top && right) c = kTopRight;
      else if (bottom && left) c = kBottomLeft;
      else if (bottom && right) c = kBottomRight;
      PutCell(video, column, row, c, attribute);
    }
  CentreOnEdge(video, f, f.top, title, attribute);
  CentreOnEdge(video, f, f.bottom, hint, attribute);
  // As the help windows cast theirs: the characters kept, dark grey on black.
  for (int row = f.top + 1; row <= f.bottom + 1; ++row) viewer::PaintCells(video, f.right + 1, row, 2, viewer::kShadowAttribute);
  viewer::PaintCells(video, f.left + 2, f.bottom + 1, f.right - f.left + 1, viewer::kShadowAttribute);
}

void DrawSeparator(pc::Video& video, const Frame& f, int row, std::uint8_t attribute) {
  PutCell(video, f.left, row, kTeeRight, attribute);
  for (int column = f.left + 1; column < f.right; ++column) PutCell(video, column, row, kHorizontal, attribute);
  PutCell(video, f.right, row, kTeeLeft, attribute);
}

void DrawRow(pc::Video& video, const Frame& f, int row, std::string_view text, std::uint8_t attribute) {
  std::string line = " " + std::string(text);
  // Filling the whole inner width wipes what the row showed before; text that is too long is cut,
  // and the borders stay.
  line.resize(static_cast<std::size_t>(std::max(f.innerWidth(), 0)), ' ');
  PutText(video, f.left + 1, row, line, attribute, f.right - 1);
}

std::vector<std::string> WrapText(const std::vector<std::string>& paragraphs, int width) {
  std::vector<std::string> lines;
  width = std::max(width, 1);
  for (const std::string& paragraph : paragraphs) {
    std::string line;
    std::size_t i = 0;
    // An empty paragraph is kept as a blank line, while one of spaces alone adds none.
    if (paragraph.empty()) lines.emplace_back();
    while (i < paragraph.size()) {
      const std::size_t start = paragraph.find_first_not_of(' ', i);
      if (start == std::string::npos) break;
      std::size_t end = paragraph.find(' ', start);
      if (end == std::string::npos) end = paragraph.size();
      std::string word = paragraph.substr(start, end - start);
      i = end;
      // A word wider than the line is broken hard: 23 letters at width 10 give two lines of 10,
      // and the last 3 go on as a normal word that later ones can join.
      while (static_cast<int>(word.size()) > width) {
        if (!line.empty()) lines.push_back(line), line.clear();
        lines.push_back(word.substr(0, static_cast<std::size_t>(width)));
        word.erase(0, static_cast<std::size_t>(width));
      }
      if (word.empty()) continue;
      if (line.empty()) line = word;
      else if (static_cast<int>(line.size() + 1 + word.size()) <= width) line += " " + word;
      else lines.push_back(line), line = word;
    }
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

BoxInput::BoxInput(pc::Pc& pc) : pc_(pc) {
  // Presses and notches counted before the box opened are not the box's.
  pc_.mouse.pressInfo(kLeftButton);
  pc_.mouse.pressInfo(kRightButton);
  pc_.mouse.wheelSteps();
}

BoxEvent BoxInput::next() {
  BoxEvent event;
  // The presses first and the state after them, as the help viewer reads
  // them: a press counted with the button found up afterwards is a click.
  const bool rightPress = pc_.mouse.pressInfo(kRightButton).count > 0;
  const bool leftPress = pc_.mouse.pressInfo(kLeftButton).count > 0;
  const pc::MouseStatus status = pc_.mouse.status();
  // The mouse reports pixels, 8 to a text cell: x 0 to 7 is column 1, x 632 is column 80.
  event.column = status.x / 8 + 1;
  event.row = status.y / 8 + 1;
  if (rightPress) {
    // Let go before the box closes, so what lies beneath does not take the
    // same click.
    while (pc_.mouse.status().buttons & 7) {
    }
    // A left press still under way is forgotten, so no LeftUp follows the right click.
    pressed_ = false;
    event.kind = BoxEvent::RightClick;
    return event;
  }
  const bool held = (status.buttons & 1) != 0;
  // A press let go between two passes is down on this pass and up on the
  // next.
  if (leftPress || held) {
    // LeftDown comes on each pass while the button is held, not just once; LeftUp comes on the
    // first pass without it.
    pressed_ = true;
    event.kind = BoxEvent::LeftDown;
    return event;
  }
  if (pressed_) {
    pressed_ = false;
    event.kind = BoxEvent::LeftUp;
    return event;
  }
  // Wheel and keys are looked at only when the buttons had nothing to report, so a waiting
  // keystroke stays unread until then.
  if (const int steps = pc_.mouse.wheelSteps(); steps != 0) {
    event.kind = BoxEvent::Wheel;
    event.steps = steps;
    return event;
  }
  const std::string keystroke = pc_.keyboard.read();
  const int key = viewer::KeyCode(keystroke);
  if (key != 0) {
    event.kind = BoxEvent::Key;
    event.key = key;
    // key has letters a to z in upper case, character keeps them as typed: a gives key 65 and
    // character 97. An extended key is negative and leaves character alone.
    if (key > 0) event.character = static_cast<unsigned char>(keystroke[0]);
  }
  return event;
}

}  // namespace quorbit::helpview
