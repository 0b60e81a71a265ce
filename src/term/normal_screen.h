#pragma once
// What the program leaves on the terminal's normal screen, which the
// alternate screen hides while the program runs: the screen DOS hands a
// command, and at the end the program's last words, or, on a terminal
// without an alternate screen, the prompt's place below its screen.
#include <string>
#include <utility>

#include "pc/video.h"
#include "term/renderer.h"

namespace quorbit::term {

// What stays on the normal screen when the program ends: its last words
// (the rows of page 0 changed since they began, see pc::Video) from the
// first to the last that shows anything, as UTF-8 lines without trailing
// blanks, each ended by CR LF; a row between them that is none of them is
// an empty line.
std::string EndMessage(const pc::Video& video);

// Where the program's screen stays on a terminal without an alternate
// screen: the cursor to the start of the line below the last row that shows
// anything, the terminal's own colours, the rest of the screen cleared (or,
// below the terminal's last row, the screen scrolled up one line for it).
std::string PromptBelow(const pc::Video& video, int terminalRows);

// Page 0 as DOS leaves it to a command, drawn on the terminal's normal
// screen of columns x rows: the whole screen cleared in the colours of the
// cell under the text cursor, the rows that hold anything else written out,
// and the terminal's cursor and colours left where the PC's are, so that
// what the command prints carries on from there.
std::string DosScreen(const pc::Video& video, ColorMode mode, int columns, int rows);

// The first and last row (0-based) of the last words that show anything;
// -1 for both when none does.
std::pair<int, int> LastWordsRows(const pc::Video& video);

}  // namespace quorbit::term
