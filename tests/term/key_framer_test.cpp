/*
 * Checks how a stream of terminal input bytes is cut into frames. One parameterised test feeds a
 * table row's bytes one at a time, writes each finished frame as short text and compares the
 * result with the row. It then moves the clock on and compares what the held bytes turn into.
 * Frame lengths are summed on the way, so that each byte must be accounted for. A separate test
 * gives the bytes different times to pin down the deadlines.
 */
#include "term/key_framer.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <string>

namespace quorbit::term {
namespace {

// Only Esc is rewritten. Other bytes, a tab for instance, pass through raw, so the expected texts
// hold them raw too.
std::string Shown(std::string_view bytes) {
  std::string s;
  for (const char c : bytes) s += c == '\x1b' ? std::string("^[") : std::string(1, c);
  return s;
}

// A frame as the table writes it: kind(length) and what it carries, and
// "after esc" when an Esc was held before it.
std::string Describe(const KeyFrame& f) {
  const std::string length = "(" + std::to_string(f.length) + ")";
  const std::string after = f.escBefore ? " after esc" : "";
  switch (f.kind) {
    // An unfinished frame never says "after esc": two Escs read "incomplete(2)" until the timeout
    // turns them into "esc(2) after esc".
    case KeyFrame::Kind::Incomplete: return "incomplete" + length;
    case KeyFrame::Kind::Dropped: return "drop" + length + after;
    case KeyFrame::Kind::Escape: return "esc" + length + after;
    case KeyFrame::Kind::Character: {
      char code[16];
      // Four digits are the minimum: U+0061 is padded, while U+1F600 keeps all five.
      std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(f.character));
      return "char" + length + (f.alt ? " alt " : " ") + code + after;
    }
    case KeyFrame::Kind::Sequence: return "seq" + length + " " + Shown(f.bytes) + after;
    case KeyFrame::Kind::Mouse: return "mouse" + length + after;
    case KeyFrame::Kind::Reply: return "reply" + length + " " + Shown(f.bytes) + after;
  }
  return "?";
}

struct Case {
  const char* name;
  std::string bytes;
  std::string framed;             // what the bytes come to, bytes still held last
  // Empty means that nothing is held at the end, so expire must return no frame.
  std::string timedOut = "";      // what the bytes held come to when no more come
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// GoogleTest allows no spaces or punctuation in a parameter's name and needs each name to be
// unique, so rows that differ only in those would collide. The cast is needed because isalnum is
// undefined for negative char values.
std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
  std::string name;
  for (const char* c = info.param.name; *c != 0; ++c) {
    if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
  }
  return name;
}

class Framer : public ::testing::TestWithParam<Case> {};

TEST_P(Framer, CutsBytesIntoTaggedFrames) {
  const Case& c = GetParam();
  KeyFramer framer;
  std::string framed;
  std::size_t covered = 0;
  const auto note = [&](const KeyFrame& f) {
    framed += (framed.empty() ? "" : " ") + Describe(f);
    covered += f.length;
  };
  KeyFrame last;
  for (const char byte : c.bytes) {
    // A byte that breaks off a frame is not part of it, and "again" asks for the same byte once
    // more. For Esc [ 1 ; 0x01 the last byte first yields drop(4) and then, taken again, char(1).
    // Without the loop it would be lost.
    do {
      last = framer.take(static_cast<std::uint8_t>(byte), 0);
      if (last.kind != KeyFrame::Kind::Incomplete) note(last);
    } while (last.again);
  }
  // This is the answer to the final byte, so Incomplete means that bytes are still held. Noting it
  // adds them to the sum, which would otherwise fall short.
  if (last.kind == KeyFrame::Kind::Incomplete) {
    EXPECT_FALSE(framer.idle());
    note(last);
  }
  EXPECT_EQ(framed, c.framed) << "bytes: " << Shown(c.bytes);
  EXPECT_EQ(covered, c.bytes.size()) << "every byte in exactly one frame: " << Shown(c.bytes);

  // Every byte was taken at time 0, so this is exactly the sequence timeout, and a lone Esc is
  // overdue as well. One call must leave the framer empty.
  const auto late = framer.expire(KeyFramer::kSequenceTimeoutMs);
  EXPECT_EQ(late ? Describe(*late) : "", c.timedOut) << "bytes: " << Shown(c.bytes);
  EXPECT_TRUE(framer.idle());
  EXPECT_FALSE(framer.deadline());
}

// A length also counts bytes that the text leaves out. Esc ]0;title BEL is reply(10), nine bytes
// shown and the terminator; Esc Esc [ A is seq(4), three shown and the Esc before. Split a literal
// where a hex escape meets a hex digit, as the last row does, since \x1bA would be read as one
// number.
INSTANTIATE_TEST_SUITE_P(
    Table, Framer,
    ::testing::Values(
        Case{"letter and control byte", "a\x01", "char(1) U+0061 char(1) U+0001"},
        Case{"utf-8", "\xc3\xa4\xf0\x9f\x98\x80", "char(2) U+00E4 char(4) U+1F600"},
        Case{"utf-8 cut short", "\xe2\x82", "incomplete(2)", "drop(2)"},
        Case{"utf-8 broken by ascii", "\xc3(", "drop(1) char(1) U+0028"},
        Case{"invalid utf-8", "\xc0\x80\xed\xa0\x80\xff", "drop(1) drop(1) drop(3) drop(1)"},
        Case{"lone esc", "\x1b", "incomplete(1)", "esc(1)"},
        // Esc Esc: the first waits for what follows the second.
        Case{"esc esc", "\x1b\x1b", "incomplete(2)", "esc(2) after esc"},
        Case{"esc three times", "\x1b\x1b\x1b", "esc(1) incomplete(2)", "esc(2) after esc"},
        Case{"esc before a key's sequence", "\x1b\x1b[A\x1b\x1b[14~\x1b\x1bOA",
             "seq(4) ^[[A after esc seq(6) ^[[14~ after esc seq(4) ^[OA after esc"},
        Case{"esc before alt and a key", "\x1b\x1bx", "seq(3) ^[x after esc"},
        Case{"esc before a broken sequence", "\x1b\x1b[1\x01", "drop(4) after esc char(1) U+0001"},
        Case{"esc before a string", "\x1b\x1b]0;t\x07", "reply(7) ^[]0;t after esc"},
        Case{"esc and a key", "\x1bx\x1b\t", "seq(2) ^[x seq(2) ^[\t"},
        Case{"esc and utf-8", "\x1b\xc3\xbc", "char(3) alt U+00FC"},
        Case{"esc and a stray byte", "\x1b\xff", "drop(2)"},
        Case{"esc and an introducer alone", "\x1b[", "incomplete(2)", "char(2) alt U+005B"},
        Case{"esc P alone is alt+P", "\x1bP", "incomplete(2)", "char(2) alt U+0050"},
        Case{"cursor keys", "\x1b[A\x1bOP\x1b[1;5C", "seq(3) ^[[A seq(3) ^[OP seq(6) ^[[1;5C"},
        Case{"half a sequence", "\x1b[1;5", "incomplete(5)", "drop(5)"},
        Case{"rxvt shift form and intermediates", "\x1b[3$\x1b[2 q", "seq(4) ^[[3$ seq(5) ^[[2 q"},
        Case{"linux function key", "\x1b[[A\x1b[[1", "seq(4) ^[[[A drop(3) char(1) U+0031"},
        Case{"broken by a control byte", "\x1b[1;\x01", "drop(4) char(1) U+0001"},
        Case{"broken by esc", "\x1b[1;5\x1b[A", "drop(5) seq(3) ^[[A"},
        Case{"too long", "\x1b[" + std::string(100, '1') + "A", "drop(103)"},
        Case{"too long and cut short", "\x1b[" + std::string(100, '1'), "incomplete(102)", "drop(102)"},
        Case{"sgr mouse", "\x1b[<0;10;5M\x1b[<35;80;25m", "seq(10) ^[[<0;10;5M seq(12) ^[[<35;80;25m"},
        Case{"old mouse report", "\x1b[M !!\x1b[M#", "mouse(6) incomplete(4)", "drop(4)"},
        Case{"kitty keys", "\x1b[103;3:3u\x1b[57443u", "seq(10) ^[[103;3:3u seq(8) ^[[57443u"},
        Case{"kitty flags reply", "\x1b[?15u", "seq(6) ^[[?15u"},
        Case{"bracketed paste markers", "\x1b[200~hi\x1b[201~",
             "seq(6) ^[[200~ char(1) U+0068 char(1) U+0069 seq(6) ^[[201~"},
        Case{"string replies", "\x1b]0;title\x07\x1bP1+r\x1b\\", "reply(10) ^[]0;title reply(7) ^[P1+r"},
        Case{"string too long", "\x1b]" + std::string(100, 'x') + "\x07", "drop(103)"},
        Case{"string cut short", "\x1b]11;rgb:0", "incomplete(10)", "drop(10)"},
        Case{"string broken by esc", "\x1b]x\x1b" "A", "drop(3) seq(2) ^[A"}),
    CaseName);

TEST(Framer, WaitsForMoreOfAnEscThanOfALongerSequence) {
  KeyFramer framer;
  EXPECT_FALSE(framer.deadline());
  framer.take(0x1b, 100);
  EXPECT_EQ(framer.deadline(), 100 + KeyFramer::kEscTimeoutMs);
  EXPECT_FALSE(framer.expire(100 + KeyFramer::kEscTimeoutMs - 1));
  framer.take('[', 105);
  framer.take('1', 110);
  // The wait restarts with each byte: it runs from the '1' at 110, not from the Esc at 100.
  EXPECT_EQ(framer.deadline(), 110 + KeyFramer::kSequenceTimeoutMs);
  // Long enough to settle a lone Esc, but not a sequence that has begun.
  EXPECT_FALSE(framer.expire(110 + KeyFramer::kEscTimeoutMs));
  const auto late = framer.expire(110 + KeyFramer::kSequenceTimeoutMs);
  ASSERT_TRUE(late);
  EXPECT_EQ(Describe(*late), "drop(3)");
}

}  // namespace
}  // namespace quorbit::term
