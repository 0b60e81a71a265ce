/*
 * Holds the reference text of the help source language as one constant. The main function of
 * quorbit-author prints it directly behind its own usage text for --help, so this wording is what
 * a writer of help sources reads. The text states the rules and enforces none of them, so a change
 * to the language needs a matching change here. The include matters beyond the type: its extern
 * declaration gives the constant external linkage, which a const at namespace scope would
 * otherwise lack, and other files could not link to it.
 */
#include "authoring/compiler.h"

namespace quorbit {

// A raw string: backslashes and quotes stand as they are shown, so \{ and \xHH need no doubling,
// and each blank and line break is printed as typed. The literal ends at the first closing
// parenthesis directly followed by a double quote, so that pair must not occur in the text. The
// first line starts right behind the opening parenthesis because a line break there would print an
// empty line. The view points into the literal, which lives as long as the program, so copies of
// the view stay valid.
const std::string_view kSourceLanguage = R"(A help source is UTF-8 text, read line by line. Blank lines, and lines whose
first character other than a blank is '#', are skipped. Words are separated
by blanks; attributes are two hexadecimal digits (9C or 0x9C), other numbers
decimal.

Colour sets, used by topics anywhere in the sources:
  color-set NAME frame HH text HH link HH selected HH [OTHER HH ...]
      the four attributes of a window: its frame, its text, a link and the
      selected link; further names (title, ...) are attributes that text
      lines switch to by name.

Topics:
  topic [NUMBER] "NAME"   the next topic. NUMBER, when given, must be the
                          next number (1 for the first). NAME is upper case
                          and names no other topic.
  topic keys              the stand-alone viewer's key help, and
  topic about             its about page: written only behind a program.
A topic holds, in any order, up to the next topic:
  window COLUMN ROW WIDTH HEIGHT
                          the frame's top-left corner on the 80 x 25 screen,
                          then the text columns and rows inside the frame;
                          frame and shadow must stay on the screen
  frame STYLE [shadow]    single, double, double-horizontal, double-vertical,
                          blank, or a number: 1 to 4, or any other character
                          code for all of the frame; a negative number casts
                          a shadow as well
  colors SET [NAME HH ...]
                          the colour set, with any of its attributes replaced
  kind window|popup|N     a window over the program's screen (the default),
                          a pop-up over the topic shown, or kind N (0-255)
  continued               PgDn at the end opens the next topic
  history this|none|previous
                          what leaving the topic records in the back history:
                          this topic (the default), nothing, or the topic
                          before it (for a topic that continues that one)
  initial-link N          the link selected when the topic opens (default 1)
  |TEXT                   a line of text: everything after the '|'

In a line of text:
  {NAME} or {HH}          the following text in an attribute of the topic's
                          colours (text, frame, link, selected, title, ...)
                          or in the attribute HH
  [VISIBLE]               a link to the topic named VISIBLE (without the
                          blanks at its ends, in upper case), shown as VISIBLE
                          in the link attribute and followed by the text
                          attribute; its text (in the link history) is
                          VISIBLE without the blanks, its key the first
                          letter or digit of that text
  [VISIBLE|DESTINATION]   a link to DESTINATION: a topic name, #NUMBER,
                          #next (the topic after the one shown) or #back
                          (back through the history)
  [VISIBLE|DESTINATION|TEXT]
                          the same with a text of its own
  \{ \} \[ \] \| \\       the character itself
  \xHH                    the byte HH
  Any other character stands for the code page 437 byte that shows it: box
  drawing, arrows, accented letters.

The menu of the self-displaying form (the stand-alone viewer's menu when
none is given):
  menu width N labels HH hot HH selection HH
  menu-item KEY TEXT      ten of them, in order; KEY chooses the item
)";

}  // namespace quorbit
