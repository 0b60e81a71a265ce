/*
 * Edits one line of text in a box and hands it back when Enter is pressed. EnterName works on a
 * copy of the caller's text, with a cursor kept between 0 and the copy's length, and redraws the
 * field after each editing key. An initial name starts out marked: typing replaces it, while any
 * other editing key removes the mark and keeps the text.
 */
#include "helpview/name_entry.h"

#include <algorithm>

#include "pc/ascii.h"
#include "pc/scan_codes.h"

namespace quorbit::helpview {

namespace {

// Extended keys are negative and control keys lie below 32, so both fall through to the editing
// branches.
bool Typable(int key) { return key >= 32 && key <= 254 && key != 127; }

// The marked text: the selection's halves swapped.
std::uint8_t Marked(std::uint8_t attribute) {
  // The default selection 0x0F becomes 0xF0.
  return static_cast<std::uint8_t>(((attribute & 0x0F) << 4) | (attribute >> 4));
}

}  // namespace

// Returns true with the trimmed name in text, or false with text as it was.
bool EnterName(pc::Pc& pc, const BoxLook& look, const std::string& title, const std::string& prompt,
               std::string& text, int maxLength) {
  const int fieldWidth = maxLength + 1;  // room for the cursor behind the last character
  // The 3 are single blanks before the prompt, behind it and after the field. A prompt of 5 and a
  // maxLength of 20 give 5 + 21 + 3 = 29 columns, with the field starting at left + 8.
  const Frame frame = CentredFrame(static_cast<int>(prompt.size()) + fieldWidth + 3, 1);
  const int row = frame.top + 1;
  const int fieldColumn = frame.left + 2 + static_cast<int>(prompt.size()) + 1;
  SavedArea beneath(pc, frame);

  std::string name = text.substr(0, static_cast<std::size_t>(maxLength));
  int cursor = static_cast<int>(name.size());
  bool fresh = !name.empty();
  auto draw = [&] {
    MouseHidden hidden(pc.mouse);
    // Covers the whole field, not just the name, so blanks overwrite characters that were deleted.
    for (int k = 0; k < fieldWidth; ++k) {
      const bool inText = k < static_cast<int>(name.size());
      const std::uint8_t c = inText ? static_cast<std::uint8_t>(name[static_cast<std::size_t>(k)]) : ' ';
      PutCell(pc.video, fieldColumn + k, row, c, inText && fresh ? Marked(look.selection) : look.selection);
    }
    // Box positions count from 1; the cursor call gets them less one.
    pc.video.setCursorPosition(row - 1, fieldColumn + cursor - 1);
    pc.video.setCursorVisible(true);
  };
  {
    MouseHidden hidden(pc.mouse);
    DrawBox(pc.video, frame, look.labels, title, "Enter done  Esc back");
    // Fills the row up to the frame, so it has to come before draw() puts the field there.
    DrawRow(pc.video, frame, row, prompt, look.labels);
  }
  draw();

  BoxInput input(pc);
  for (;;) {
    const BoxEvent event = input.next();
    if (event.kind == BoxEvent::RightClick) return false;
    if (event.kind == BoxEvent::LeftUp &&
        (event.column < frame.left || event.column > frame.right || event.row < frame.top || event.row > frame.bottom))
      return false;
    if (event.kind != BoxEvent::Key) continue;
    const int key = event.key;
    if (key == pc::kEsc) return false;
    if (key == pc::kEnter) {
      const std::string trimmed(pc::Trim(name, " "));
      // A name of blanks alone is refused with a beep and editing goes on; "  ab " is accepted as
      // "ab".
      if (trimmed.empty()) {
        pc.console.beep();
        continue;
      }
      text = trimmed;
      return true;
    }
    // The key code is the character in upper case for a to z: read the
    // character itself for the name.
    if (Typable(key)) {
      // The first character typed over a marked name clears it, which also makes room when that
      // name was at full length.
      if (fresh) {
        name.clear();
        cursor = 0;
        fresh = false;
      }
      if (static_cast<int>(name.size()) < maxLength) {
        // Inserts at the cursor and pushes the rest right: 'x' at 1 in "abc" gives "axbc" with the
        // cursor at 2.
        name.insert(static_cast<std::size_t>(cursor), 1, static_cast<char>(event.character));
        ++cursor;
      } else {
        pc.console.beep();
      }
    } else if (key == pc::kBackspace) {
      fresh = false;
      // Steps back first, then erases there: "abc" with the cursor at 2 becomes "ac" with the
      // cursor at 1.
      if (cursor > 0) name.erase(static_cast<std::size_t>(--cursor), 1);
    } else if (key == -pc::kScanDelete) {
      fresh = false;
      // Removes the character under the cursor, which stays put; behind the last character there
      // is none to remove.
      if (cursor < static_cast<int>(name.size())) name.erase(static_cast<std::size_t>(cursor), 1);
    } else if (key == -pc::kScanLeft) {
      fresh = false;
      cursor = std::max(cursor - 1, 0);
    } else if (key == -pc::kScanRight) {
      fresh = false;
      cursor = std::min(cursor + 1, static_cast<int>(name.size()));
    } else if (key == -pc::kScanHome) {
      fresh = false;
      cursor = 0;
    } else if (key == -pc::kScanEnd) {
      fresh = false;
      cursor = static_cast<int>(name.size());
    } else {
      // Other keys change nothing, so the marking stays and no redraw is needed.
      continue;
    }
    draw();
  }
}

}  // namespace quorbit::helpview
