#pragma once
// A name typed into a box: the bookmark's name.
#include <string>

#include "helpview/boxes.h"

namespace quorbit::helpview {

// Asks for a name of up to maxLength characters: title on the box's frame,
// prompt before the field. The field starts with text, shown marked: the
// first character typed replaces it, an editing key keeps it. Left, Right,
// Home, End, Backspace and Del edit. Enter gives true and the name without
// blanks at either end (an empty one beeps and the entry goes on); Esc, a
// right click or a click outside the box give false and leave text as it
// was. The screen beneath and the text cursor are put back.
bool EnterName(pc::Pc& pc, const BoxLook& look, const std::string& title, const std::string& prompt,
               std::string& text, int maxLength);

}  // namespace quorbit::helpview
