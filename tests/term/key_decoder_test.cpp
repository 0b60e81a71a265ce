#include "term/key_decoder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace quorbit::term {
namespace {

// Records what the decoder hands over, and plays the program's side: a
// BIOS buffer it can read and shift flags it can read (and count).
class FakeSink : public pc::InputSink {
 public:
  void keystroke(std::uint8_t character, std::uint8_t scan) override {
    buffer.push_back({character, scan});
    log += "K" + std::to_string(character) + ":" + std::to_string(scan) + " ";
  }
  void shiftFlags(int value) override {
    flags = value;
    log += "F" + std::to_string(value) + " ";
  }
  void mouseMoved(int column, int row) override {
    log += "M" + std::to_string(column) + "," + std::to_string(row) + " ";
  }
  void mouseButton(int button, bool down) override {
    log += "B" + std::to_string(button) + (down ? "v " : "^ ");
  }
  void mouseWheel(int steps) override { log += "W" + std::to_string(steps) + " "; }
  bool keystrokesPending() const override { return !buffer.empty(); }
  bool keystrokeRoom() const override { return buffer.size() < capacity; }
  std::uint64_t shiftFlagReads() const override { return reads; }
  std::uint64_t mouseStatusReads() const override { return mouseReads; }

  int readFlags() {
    ++reads;
    return flags;
  }
  std::optional<Keystroke> readKey() {
    if (buffer.empty()) return std::nullopt;
    const Keystroke k = buffer.front();
    buffer.pop_front();
    return k;
  }

  std::string log;
  std::deque<Keystroke> buffer;
  std::size_t capacity = 15;  // as the BIOS buffer
  int flags = 0;
  std::uint64_t reads = 0;
  std::uint64_t mouseReads = 0;
};

// A program that polls its shift flags and keyboard every millisecond and
// takes every keystroke at once, until the decoder is idle. Returns what
// was handed over, without the trailing space.
std::string Run(KeyDecoder& decoder, FakeSink& sink, std::int64_t& now) {
  for (int i = 0; i < 5000 && !decoder.idle(); ++i) {
    ++now;
    decoder.service(now, sink);
    sink.readFlags();
    while (sink.readKey()) {
    }
  }
  EXPECT_TRUE(decoder.idle());
  std::string log = sink.log;
  if (!log.empty()) log.pop_back();
  return log;
}

std::string Decode(std::string_view bytes, bool kitty = false) {
  KeyDecoder decoder;
  decoder.setKittyActive(kitty);
  FakeSink sink;
  std::int64_t now = 0;
  decoder.feed(bytes, now, sink);
  return Run(decoder, sink, now);
}

struct Case {
  const char* name;
  std::string bytes;
  std::string expected;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class LegacyKeys : public ::testing::TestWithParam<Case> {};

TEST_P(LegacyKeys, GiveTheBiosKeystrokes) {
  EXPECT_EQ(Decode(GetParam().bytes), GetParam().expected) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    Table, LegacyKeys,
    ::testing::Values(
        Case{"letter", "a", "K97:30"}, Case{"capital", "Q", "K81:16"},
        Case{"digit and symbol", "1!", "K49:2 K33:2"}, Case{"space", " ", "K32:57"},
        Case{"enter", "\r", "K13:28"}, Case{"line feed is enter", "\n", "K13:28"},
        Case{"backspace DEL", "\x7f", "K8:14"}, Case{"backspace BS", "\b", "K8:14"},
        Case{"tab", "\t", "K9:15"}, Case{"ctrl+a", "\x01", "K1:30"},
        Case{"ctrl+u ctrl+y", "\x15\x19", "K21:22 K25:21"},
        Case{"ctrl+space", std::string(1, '\0'), "K0:3"},
        Case{"F1 SS3", "\x1bOP", "K0:59"}, Case{"F2 SS3", "\x1bOQ", "K0:60"},
        Case{"F1 rxvt", "\x1b[11~", "K0:59"}, Case{"F1 linux", "\x1b[[A", "K0:59"},
        Case{"F5 linux", "\x1b[[E", "K0:63"}, Case{"F5", "\x1b[15~", "K0:63"},
        Case{"F10", "\x1b[21~", "K0:68"}, Case{"F11", "\x1b[23~", "K0:133"},
        Case{"F12", "\x1b[24~", "K0:134"},
        Case{"arrows", "\x1b[A\x1b[B\x1b[D\x1b[C", "K0:72 K0:80 K0:75 K0:77"},
        Case{"arrows SS3", "\x1bOA\x1bOB\x1bOD\x1bOC", "K0:72 K0:80 K0:75 K0:77"},
        Case{"home end", "\x1b[H\x1b[F\x1b[1~\x1b[4~\x1b[7~\x1b[8~\x1bOH\x1bOF",
             "K0:71 K0:79 K0:71 K0:79 K0:71 K0:79 K0:71 K0:79"},
        Case{"pages ins del", "\x1b[5~\x1b[6~\x1b[2~\x1b[3~", "K0:73 K0:81 K0:82 K0:83"},
        Case{"shift+tab", "\x1b[Z", "K0:15"},
        Case{"ctrl+left/right xterm", "\x1b[1;5D\x1b[1;5C", "K0:115 K0:116"},
        Case{"ctrl+left/right rxvt", "\x1bOd\x1bOc", "K0:115 K0:116"},
        Case{"ctrl+left old xterm", "\x1bO5D", "K0:115"},
        Case{"shift+arrow keeps its code", "\x1b[1;2A\x1b[a", "K0:72 K0:72"},
        Case{"shift+F1", "\x1b[1;2P", "K0:84"}, Case{"ctrl+F5", "\x1b[15;5~", "K0:98"},
        Case{"ctrl and shift function keys", "\x1b[21;5~\x1b[21;2~\x1b[24;5~\x1b[23;2~",
             "K0:103 K0:93 K0:138 K0:135"},
        Case{"ctrl with the editing keys", "\x1b[5;5~\x1b[6;5~\x1b[1;5H\x1b[1;5F\x1b[1;5A\x1b[3;5~",
             "K0:132 K0:118 K0:119 K0:117 K0:141 K0:147"},
        Case{"alt+F12", "\x1b[24;3~", "F8 K0:140 F0"},
        Case{"ctrl+home rxvt", "\x1b[7^", "K0:119"}, Case{"shift+del rxvt", "\x1b[3$", "K0:83"},
        Case{"keypad application mode", "\x1bOp\x1bOk\x1bOM", "K48:11 K43:13 K13:28"},
        Case{"modifyOtherKeys", "\x1b[27;5;97~\x1b[27;2;65~\x1b[27;5;13~", "K1:30 K65:30 K10:28"},
        Case{"utf-8 to code page 437", "\xc3\xa4\xc3\xa9", "K132:0 K130:0"},
        Case{"utf-8 without a glyph", "\xe2\x82\xac", ""},
        // Alt arrives as Esc + key: held around its keystroke.
        Case{"alt+g", "\x1bg", "F8 K0:34 F0"}, Case{"alt+c alt+s", "\x1b" "c\x1bs", "F8 K0:46 F0 F8 K0:31 F0"},
        Case{"alt+shift+q", "\x1bQ", "F10 K0:16 F0"},
        Case{"alt+digits", "\x1b" "1\x1b" "0", "F8 K0:120 F0 F8 K0:129 F0"},
        Case{"alt+minus", "\x1b-", "F8 K0:130 F0"},
        Case{"alt+backspace", "\x1b\x7f", "F8 K0:14 F0"},
        Case{"alt+F1 xterm", "\x1b[1;3P", "F8 K0:104 F0"},
        Case{"alt+F10 xterm", "\x1b[21;3~", "F8 K0:113 F0"},
        Case{"alt+up xterm", "\x1b[1;3A", "F8 K0:152 F0"},
        Case{"alt+umlaut", "\x1b\xc3\xbc", "F8 K0:26 F0"},
        Case{"alt+[ alone", "\x1b[", "F8 K0:26 F0"},
        Case{"esc esc", "\x1b\x1b", "K27:1 K27:1"},
        Case{"esc three times", "\x1b\x1b\x1b", "K27:1 K27:1 K27:1"},
        // rxvt: Alt with a cursor or function key is Esc before its sequence.
        Case{"alt+up rxvt", "\x1b\x1b[A", "F8 K0:152 F0"},
        Case{"alt+F4 rxvt", "\x1b\x1b[14~", "F8 K0:107 F0"},
        Case{"alt+shift+up rxvt", "\x1b\x1b[a", "F10 K0:152 F0"},
        Case{"esc before alt and a key", "\x1b\x1bx", "K27:1 F8 K0:45 F0"},
        Case{"esc before a reply or a click", "\x1b\x1b[?62c\x1b\x1b[<0;2;2M", "K27:1 K27:1 M1,1 B0v"},
        Case{"esc before a paste", "\x1b\x1b[200~a\x1b\x1b[201~", "K27:1 K97:30"},
        // Replies, strings and junk give nothing and block nothing.
        Case{"kitty flags reply", "\x1b[?15ua", "K97:30"},
        Case{"device attributes", "\x1b[?62;22cb", "K98:48"},
        Case{"title report", "\x1b]l title\x1b\\c", "K99:46"},
        Case{"osc with bel", "\x1b]11;rgb:0000/0000/0000\x07" "d", "K100:32"},
        Case{"dcs reply", "\x1bP1+r544e\x1b\\e", "K101:18"},
        Case{"cursor report", "\x1b[12;40Rf", "K102:33"},
        Case{"unknown csi", "\x1b[99x\x1b[1;2;3;4;5;6;7zg", "K103:34"},
        Case{"unknown ss3", "\x1bO~h", "K104:35"},
        Case{"huge parameters", "\x1b[99999999999999999999;99999999999~i", "K105:23"},
        Case{"over-long sequence",
             "\x1b[" + std::string(500, '1') + "Aj", "K106:36"},
        Case{"sequence broken by a control byte", "\x1b[1;\x01", "K1:30"},
        Case{"broken by esc", "\x1b[1;5\x1b[A", "K0:72"},
        Case{"invalid utf-8", "\xff\xc3(\xed\xa0\x80k", "K40:10 K107:37"},
        Case{"focus events", "\x1b[I\x1b[Ol", "K108:38"},
        Case{"bracketed paste",
             "\x1b[200~ab\r\nc\nd\x1b[A\x1bx\x1b\x01\x1b[201~e",
             "K97:30 K98:48 K13:28 K99:46 K13:28 K100:32 K120:45 K101:18"},
        Case{"paste without its end", "\x1b[200~xy", "K120:45 K121:21"}));

// A character the PC's code page has none for gives no keystroke, and is
// counted, so that the device can beep for it.
TEST(KeyDecoderRefused, CharactersWithoutACodePageByteAreCounted) {
  const struct {
    std::string bytes;
    std::uint64_t refused;
  } cases[] = {
      {"\xe2\x82\xac", 1},                  // the euro sign
      {"\xe6\x97\xa5\xe6\x9c\xac", 2},   // two CJK ideographs
      {"\x1b\xe2\x82\xac", 1},             // Alt + euro
      {"\x1b[8364u", 1},                   // the euro as a kitty key
      {"\x1b[200~\xe2\x82\xac\x1b[201~", 1},  // pasted
      {"caf\xc3\xa9 \xc3\xbc\xc3\x9f", 0},    // all in code page 437
      {"\x1b[99x\x01\x1b[1;5A", 0},          // no characters at all
  };
  for (const auto& c : cases) {
    KeyDecoder decoder;
    FakeSink sink;
    decoder.feed(c.bytes, 0, sink);
    std::int64_t now = 0;
    term::Run(decoder, sink, now);
    EXPECT_EQ(decoder.refused(), c.refused) << testing::PrintToString(c.bytes);
  }
}

TEST(BiosKeystrokes, LettersAndDigitsSitOnTheUsKeyboard) {
  const struct {
    std::string_view row;
    int firstScan;
  } rows[] = {{"qwertyuiop", 16}, {"asdfghjkl", 30}, {"zxcvbnm", 44}, {"1234567890", 2}};
  for (const auto& row : rows) {
    for (std::size_t i = 0; i < row.row.size(); ++i) {
      const char c = row.row[i];
      const auto scan = static_cast<std::uint8_t>(row.firstScan + i);
      EXPECT_EQ(BiosChar(c, 0), (Keystroke{static_cast<std::uint8_t>(c), scan})) << c;
      EXPECT_EQ(BiosChar(ShiftedUs(c), kModShift), (Keystroke{static_cast<std::uint8_t>(ShiftedUs(c)), scan})) << c;
      if (c >= 'a') {
        EXPECT_EQ(BiosChar(c, kModAlt), (Keystroke{0, scan})) << c;
        EXPECT_EQ(BiosChar(c, kModCtrl), (Keystroke{static_cast<std::uint8_t>(c - 'a' + 1), scan})) << c;
      } else {
        // Alt + 1 ... Alt + 0 have codes of their own.
        EXPECT_EQ(BiosChar(c, kModAlt), (Keystroke{0, static_cast<std::uint8_t>(120 + i)})) << c;
      }
    }
  }
}

class KittyKeys : public ::testing::TestWithParam<Case> {};

TEST_P(KittyKeys, GiveKeystrokesAndTrueShiftFlags) {
  EXPECT_EQ(Decode(GetParam().bytes, true), GetParam().expected) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    Table, KittyKeys,
    ::testing::Values(
        Case{"left alt alone", "\x1b[57443u\x1b[57443;3:3u", "F8 F0"},
        Case{"right alt", "\x1b[57449;3u\x1b[57449;1:3u", "F8 F0"},
        Case{"shifts and ctrl", "\x1b[57441u\x1b[57447;2u\x1b[57442;6u\x1b[57441;6:3u\x1b[57447;5:3u\x1b[57442;1:3u",
             "F2 F3 F7 F5 F4 F0"},
        Case{"alt+g", "\x1b[57443u\x1b[103;3u\x1b[103;3:3u\x1b[57443;1:3u", "F8 K0:34 F0"},
        Case{"alt+1 repeated", "\x1b[57443u\x1b[49;3u\x1b[49;3:2u\x1b[49;3:3u\x1b[57443;1:3u",
             "F8 K0:120 K0:120 F0"},
        Case{"release gives no key", "\x1b[97;1:3u", ""},
        Case{"press and repeat", "\x1b[97u\x1b[97;1:2u\x1b[97;1:1u", "K97:30 K97:30 K97:30"},
        Case{"ctrl+letter", "\x1b[57442u\x1b[97;5u\x1b[97;5:3u\x1b[57442;1:3u", "F4 K1:30 F0"},
        Case{"shift+digit", "\x1b[57441u\x1b[49;2u\x1b[57441;1:3u", "F2 K33:2 F0"},
        Case{"reported shifted key", "\x1b[57441u\x1b[55:47;2u\x1b[57441;1:3u", "F2 K47:53 F0"},
        Case{"caps lock", "\x1b[97;65u", "K65:30"},
        Case{"F1", "\x1b[P\x1b[1;1:3P", "K0:59"}, Case{"F3", "\x1b[13~\x1b[13;1:3~", "K0:61"},
        Case{"F10", "\x1b[21~\x1b[21;1:3~", "K0:68"},
        Case{"alt+F1", "\x1b[57443u\x1b[1;3P\x1b[1;3:3P\x1b[57443;1:3u", "F8 K0:104 F0"},
        Case{"arrow release", "\x1b[1;1:1A\x1b[1;1:3A", "K0:72"},
        Case{"enter esc tab backspace", "\x1b[13u\x1b[27u\x1b[9u\x1b[127u", "K13:28 K27:1 K9:15 K8:14"},
        Case{"keypad", "\x1b[57400;129u\x1b[57400u\x1b[57414u", "K49:79 K0:79 K13:28"},
        Case{"lock keys", "\x1b[57358u\x1b[57358;65:3u", ""},
        // A press or release that never came is mended by the next key.
        Case{"missed ctrl release", "\x1b[97;5u\x1b[98u", "F4 K1:30 F0 K98:48"},
        Case{"focus lost while held", "\x1b[57443u\x1b[O", "F8 F0"}));

TEST(KeyDecoderAlt, FlagFirstThenKeyAfterAShiftReadThenReleaseAfterTheKeyWasRead) {
  KeyDecoder decoder;
  FakeSink sink;
  decoder.feed("\x1bg", 0, sink);
  EXPECT_EQ(sink.log, "F8 ");
  EXPECT_EQ(decoder.delivered(), 1u);
  decoder.service(1, sink);
  decoder.service(2, sink);
  EXPECT_EQ(sink.log, "F8 ") << "the keystroke must wait for the program to see Alt";
  EXPECT_EQ(sink.readFlags(), 8);
  decoder.service(3, sink);
  EXPECT_EQ(sink.log, "F8 K0:34 ");
  // Held while the keystroke waits in the buffer.
  decoder.service(100, sink);
  EXPECT_EQ(sink.flags, 8);
  EXPECT_EQ(decoder.delivered(), 2u);
  ASSERT_TRUE(sink.readKey());
  decoder.service(201, sink);
  // Still held just after: the program tests Alt right after the key.
  EXPECT_EQ(sink.readFlags(), 8);
  ASSERT_TRUE(decoder.deadline());
  EXPECT_EQ(*decoder.deadline(), 201 + KeyDecoder::kShiftReleaseMs);
  decoder.service(201 + KeyDecoder::kShiftReleaseMs, sink);
  EXPECT_EQ(sink.log, "F8 K0:34 F0 ");
  EXPECT_TRUE(decoder.idle());
}

// The desktop's poll order: clock, mouse, keyboard, then the shift flags;
// Alt alone sends it to the menu code, which polls while Alt is held and
// stops at the first extended keystroke. Every poll pumps the device first.
// Alt + G must reach that code as Alt held, then scan 34 - wherever in the
// loop the terminal's bytes arrive.
TEST(KeyDecoderAlt, DesktopLoopSeesAltAloneAndThenItsKeystroke) {
  for (int arrival = 0; arrival < 4; ++arrival) {
    KeyDecoder decoder;
    FakeSink sink;
    std::int64_t now = 0;
    bool fed = false;
    int step = 0;
    const auto poll = [&] {
      if (!fed && step++ == arrival + 4) {
        decoder.feed("\x1bg", now, sink);
        fed = true;
      }
      decoder.service(now, sink);
    };
    std::optional<int> menuScan;
    bool keyBeforeMenu = false;
    for (int pass = 0; pass < 100 && !menuScan; ++pass) {
      ++now;
      poll();  // clock
      poll();  // mouse
      poll();
      if (sink.readKey()) keyBeforeMenu = true;
      poll();
      if (sink.readFlags() == 8) {
        while (true) {
          ++now;
          poll();
          poll();
          const auto k = sink.readKey();
          if (k && k->character == 0) {
            menuScan = k->scan;
            break;
          }
          poll();
          if (sink.readFlags() != 8) break;
        }
      }
    }
    EXPECT_FALSE(keyBeforeMenu) << "arrival " << arrival;
    ASSERT_TRUE(menuScan) << "arrival " << arrival;
    EXPECT_EQ(*menuScan, 34);
    EXPECT_EQ(sink.flags, 8) << "Alt is still held when the menu code has its key";
  }
}

TEST(KeyDecoderAlt, KeyFollowsAfterTheLeadTimeWhenFlagsAreNotRead) {
  KeyDecoder decoder;
  FakeSink sink;
  decoder.feed("\x1b" "1", 0, sink);
  ASSERT_TRUE(decoder.deadline());
  EXPECT_EQ(*decoder.deadline(), KeyDecoder::kShiftLeadMs);
  decoder.service(KeyDecoder::kShiftLeadMs - 1, sink);
  EXPECT_EQ(sink.log, "F8 ");
  decoder.service(KeyDecoder::kShiftLeadMs, sink);
  EXPECT_EQ(sink.log, "F8 K0:120 ");
}

TEST(KeyDecoderAlt, ReleasedEvenIfTheKeystrokeIsNeverRead) {
  KeyDecoder decoder;
  FakeSink sink;
  decoder.feed("\x1bx", 0, sink);
  sink.readFlags();
  decoder.service(1, sink);
  ASSERT_EQ(sink.log, "F8 K0:45 ");
  decoder.service(1 + KeyDecoder::kShiftHoldMaxMs, sink);
  EXPECT_EQ(sink.log, "F8 K0:45 F0 ");
}

// The program waits for Alt to go up (after a command) with the keystroke
// of the next chord already in its buffer: Alt goes up, and is down again
// when the program takes the keystroke at last, as if the hand had waited.
// The key typed after the chord waits for that.
TEST(KeyDecoderAlt, AKeystrokeTakenAfterAltWentUpIsTakenWithAltDownAgain) {
  KeyDecoder decoder;
  FakeSink sink;
  decoder.feed("\x1bsx", 0, sink);
  std::int64_t now = 0;
  for (; now < 1000; ++now) {
    decoder.service(now, sink);
    if (sink.readFlags() == 0 && !sink.buffer.empty()) break;  // up, the keystroke unread
  }
  EXPECT_EQ(sink.log, "F8 K0:31 F0 ");
  EXPECT_GE(now, KeyDecoder::kShiftHoldMaxMs);
  decoder.service(now + 100, sink);
  EXPECT_EQ(sink.buffer.size(), 1u) << "x waits behind the chord";
  ASSERT_TRUE(sink.readKey());
  decoder.service(now + 101, sink);
  EXPECT_EQ(sink.readFlags(), 8) << "the program's next look at Alt after the keystroke";
  decoder.service(now + 102, sink);
  EXPECT_EQ(sink.flags, 0);
  EXPECT_EQ(term::Run(decoder, sink, now), "F8 K0:31 F0 F8 F0 K120:45");
}

TEST(KeyDecoderAlt, TwoQuickChordsAreEachSeenWithAltAndAReleaseBetween) {
  KeyDecoder decoder;
  FakeSink sink;
  decoder.feed("\x1bg\x1b" "c", 0, sink);
  // The program: polls flags, then keys; notes the flags each key came with.
  std::vector<std::pair<int, int>> keysWithFlags;
  std::vector<int> flagReads;
  for (std::int64_t now = 1; now < 1000 && !decoder.idle(); ++now) {
    decoder.service(now, sink);
    flagReads.push_back(sink.readFlags());
    decoder.service(now, sink);
    if (const auto k = sink.readKey()) keysWithFlags.push_back({k->scan, sink.readFlags()});
  }
  EXPECT_TRUE(decoder.idle());
  ASSERT_EQ(keysWithFlags.size(), 2u);
  EXPECT_EQ(keysWithFlags[0], (std::pair{34, 8}));
  EXPECT_EQ(keysWithFlags[1], (std::pair{46, 8}));
  // Alt went up between them, and the program saw it.
  EXPECT_EQ(sink.log, "F8 K0:34 F0 F8 K0:46 F0 ");
  bool sawReleaseBetween = false;
  int altPresses = 0;
  for (std::size_t i = 1; i < flagReads.size(); ++i) {
    if (flagReads[i] == 8 && flagReads[i - 1] == 0) ++altPresses;
    if (altPresses == 1 && flagReads[i] == 0) sawReleaseBetween = true;
  }
  EXPECT_TRUE(sawReleaseBetween);
}

TEST(KeyDecoderAlt, AFloodOfChordsKeepsEachChordWholeAndEndsWithAltUp) {
  KeyDecoder decoder;
  FakeSink sink;
  std::string flood;
  for (int i = 0; i < 3000; ++i) flood += "\x1bx";
  decoder.feed(flood, 0, sink);
  std::int64_t now = 0;
  for (int i = 0; i < 100000 && !decoder.idle(); ++i) {
    now += 50;
    decoder.service(now, sink);
    sink.readFlags();
    sink.readKey();
  }
  EXPECT_TRUE(decoder.idle());
  EXPECT_EQ(sink.flags, 0);
  // Some chords were dropped whole, none in part.
  const auto count = [&](std::string_view what) {
    std::size_t n = 0;
    for (std::size_t at = sink.log.find(what); at != std::string::npos; at = sink.log.find(what, at + 1)) ++n;
    return n;
  };
  EXPECT_GT(count("K0:45"), 100u);
  EXPECT_LT(count("K0:45"), 3000u);
  EXPECT_EQ(count("F8 K0:45 F0 "), count("K0:45"));
  EXPECT_EQ(count("F8 F0"), 0u);
}

TEST(KeyDecoderAlt, KittyAltKeyWaitsForTheFlagToBeSeen) {
  KeyDecoder decoder;
  decoder.setKittyActive(true);
  FakeSink sink;
  decoder.feed("\x1b[57443u\x1b[103;3u", 0, sink);
  EXPECT_EQ(sink.log, "F8 ");
  sink.readFlags();
  decoder.service(1, sink);
  EXPECT_EQ(sink.log, "F8 K0:34 ");
  // The release waits until the program has the keystroke.
  decoder.feed("\x1b[57443;1:3u", 2, sink);
  decoder.service(100, sink);
  EXPECT_EQ(sink.flags, 8);
  sink.readKey();
  decoder.service(101, sink);
  EXPECT_EQ(sink.flags, 8);
  decoder.service(101 + KeyDecoder::kShiftReleaseMs, sink);
  EXPECT_EQ(sink.log, "F8 K0:34 F0 ");
}

TEST(KeyDecoderEscape, LoneEscAfterTheTimeout) {
  KeyDecoder decoder;
  FakeSink sink;
  decoder.feed("\x1b", 0, sink);
  ASSERT_TRUE(decoder.deadline());
  EXPECT_EQ(*decoder.deadline(), KeyDecoder::kEscTimeoutMs);
  decoder.service(KeyDecoder::kEscTimeoutMs - 1, sink);
  EXPECT_EQ(sink.log, "");
  EXPECT_FALSE(decoder.idle());
  decoder.service(KeyDecoder::kEscTimeoutMs, sink);
  EXPECT_EQ(sink.log, "K27:1 ");
  EXPECT_TRUE(decoder.idle());
  EXPECT_FALSE(decoder.deadline());
}

TEST(KeyDecoderEscape, ArrowSplitAcrossTwoFeeds) {
  KeyDecoder decoder;
  FakeSink sink;
  decoder.feed("\x1b", 0, sink);
  decoder.service(5, sink);
  decoder.feed("[", 6, sink);
  decoder.service(10, sink);
  decoder.feed("A", 11, sink);
  EXPECT_EQ(sink.log, "K0:72 ");
  EXPECT_TRUE(decoder.idle());
}

TEST(KeyDecoderEscape, EscThenAKeyAfterTheTimeoutAreTwoKeys) {
  // No service ran in between: the late byte still shows the Esc was alone.
  KeyDecoder decoder;
  FakeSink sink;
  decoder.feed("\x1b", 0, sink);
  decoder.feed("x", 50, sink);
  EXPECT_EQ(sink.log, "K27:1 K120:45 ");
}

TEST(KeyDecoderEscape, PartialSequenceIsDroppedAfterItsTimeout) {
  KeyDecoder decoder;
  FakeSink sink;
  decoder.feed("\x1b[1;5", 0, sink);
  decoder.service(KeyDecoder::kEscTimeoutMs, sink);
  EXPECT_FALSE(decoder.idle()) << "a started sequence gets longer than a lone Esc";
  decoder.service(KeyDecoder::kSequenceTimeoutMs, sink);
  EXPECT_TRUE(decoder.idle());
  decoder.feed("C", 200, sink);
  EXPECT_EQ(sink.log, "K67:46 ");
}

TEST(KeyDecoderReplies, AreRecordedAndNeverKeys) {
  KeyDecoder decoder;
  FakeSink sink;
  EXPECT_FALSE(decoder.kittyFlags());
  EXPECT_FALSE(decoder.deviceAttributesSeen());
  decoder.feed("\x1b[?0u", 0, sink);
  ASSERT_TRUE(decoder.kittyFlags());
  EXPECT_EQ(*decoder.kittyFlags(), 0);
  decoder.feed("\x1b[?31u\x1b[?62;4;22c", 1, sink);
  EXPECT_EQ(*decoder.kittyFlags(), 31);
  EXPECT_TRUE(decoder.deviceAttributesSeen());
  // The cursor style: only a whole, valid answer counts.
  decoder.feed("\x1bP0$r\x1b\\\x1bP1$r q\x1b\\\x1bP1$r2 m\x1b\\\x1bP1$rx q\x1b\\", 2, sink);
  EXPECT_FALSE(decoder.cursorStyle());
  decoder.feed("\x1bP1$r2 q\x1b\\", 3, sink);
  EXPECT_EQ(decoder.cursorStyle(), 2);
  EXPECT_EQ(sink.log, "");
  EXPECT_TRUE(decoder.idle());
}

TEST(KeyDecoderMouse, PressDragReleaseAndMotion) {
  const Case cases[] = {
      {"press left", "\x1b[<0;10;5M", "M9,4 B0v"},
      // Moves read in one go come to their last position, as the driver's would.
      {"drag", "\x1b[<0;10;5M\x1b[<32;11;5M\x1b[<32;12;6M", "M9,4 B0v M11,5"},
      {"release where pressed", "\x1b[<0;10;5M\x1b[<0;10;5m", "M9,4 B0v B0^"},
      {"motion without buttons", "\x1b[<35;1;1M\x1b[<35;80;25M", "M79,24"},
      {"right and middle", "\x1b[<2;3;3M\x1b[<2;3;3m\x1b[<1;3;3M", "M2,2 B1v B1^ B2v"},
      // Notches read in one go add up; a turn back in between stays apart.
      {"wheel", "\x1b[<64;5;5M\x1b[<64;5;5M\x1b[<65;6;5M", "M4,4 W-2 M5,4 W1"},
      {"wheel in the old encoding", "\x1b[Ma!!\x1b[M`!!", "M0,0 W1 W-1"},
      {"tilt and side buttons are not the driver's", "\x1b[<66;5;5M\x1b[<67;5;5M\x1b[<128;5;5M", ""},
      {"with modifiers", "\x1b[<16;2;2M", "M1,1 B0v"},
      {"old encoding", "\x1b[M !!\x1b[M#!!", "M0,0 B0v B0^"},
      {"malformed", "\x1b[<0;5M\x1b[<;;M\x1b[<0;1;1 M\x1b[<0;1;1x", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Decode(c.bytes), c.expected) << c.name;
}

TEST(KeyDecoderPaste, IsHandedOverOneKeystrokeAtATime) {
  KeyDecoder decoder;
  FakeSink sink;
  decoder.feed("\x1b[200~abc\x1b[201~", 0, sink);
  EXPECT_EQ(sink.log, "K97:30 ");
  decoder.service(1, sink);
  EXPECT_EQ(sink.log, "K97:30 ") << "the buffer is not empty yet";
  sink.readKey();
  decoder.service(2, sink);
  sink.readKey();
  decoder.service(3, sink);
  EXPECT_EQ(sink.log, "K97:30 K98:48 K99:46 ");
  sink.readKey();
  decoder.service(4, sink);
  EXPECT_TRUE(decoder.idle());
}

// ------------------------------------------------------------ bursts

// Every keystroke of `bytes`, read into the program one at a time at its
// own pace, with what came between them as the log shows it.
std::string ReadSlowly(KeyDecoder& decoder, FakeSink& sink, std::int64_t& now, std::string& keys) {
  for (int i = 0; i < 100000 && !(decoder.idle() && sink.buffer.empty()); ++i) {
    now += 3;
    decoder.service(now, sink);
    sink.readFlags();
    if (const auto k = sink.readKey()) keys += static_cast<char>(k->character ? k->character : '#');
  }
  EXPECT_TRUE(decoder.idle());
  return sink.log;
}

TEST(KeyDecoderBurst, KeysBeyondTheBiosBufferWaitForRoomAndNoneIsLost) {
  KeyDecoder decoder;
  FakeSink sink;
  std::string burst;
  for (int i = 0; i < 200; ++i) burst += static_cast<char>('a' + i % 26);
  decoder.feed(burst, 0, sink);
  EXPECT_EQ(sink.buffer.size(), 15u);
  // Waiting for the program, not for the clock: a wait may sleep.
  EXPECT_FALSE(decoder.deadline());
  decoder.service(5000, sink);
  EXPECT_EQ(sink.buffer.size(), 15u);
  std::int64_t now = 5000;
  std::string keys;
  ReadSlowly(decoder, sink, now, keys);
  EXPECT_EQ(keys, burst);
}

TEST(KeyDecoderBurst, AnAltChordWaitsForTheKeysTypedBeforeIt) {
  KeyDecoder decoder;
  FakeSink sink;
  decoder.feed("ab\x1bx", 0, sink);
  // The program looks at the shift flags without taking a key: Alt stays up
  // while a and b wait, as they were typed before it.
  for (std::int64_t t = 1; t < 100; ++t) {
    decoder.service(t, sink);
    ASSERT_EQ(sink.readFlags(), 0) << t;
  }
  std::int64_t now = 100;
  std::string keys;
  EXPECT_EQ(ReadSlowly(decoder, sink, now, keys), "K97:30 K98:48 F8 K0:45 F0 ");
  EXPECT_EQ(keys, "ab#");
}

TEST(KeyDecoderBurst, APasteAndTypedKeysInOneReadArriveInOrder) {
  KeyDecoder decoder;
  FakeSink sink;
  std::string typed(100, '1'), pasted(100, '2');
  decoder.feed(typed + "\x1b[200~" + pasted + "\x1b[201~" + typed, 0, sink);
  std::int64_t now = 0;
  std::string keys;
  ReadSlowly(decoder, sink, now, keys);
  EXPECT_EQ(keys, typed + pasted + typed);
}

// A program that waits for a release reads the mouse or the shift flags and
// never the keyboard: what it waits for must reach it while the keys typed
// meanwhile wait for room, and those keys still come, in order, once it reads
// them.
TEST(KeyDecoderBurst, AReleaseWaitedForPassesTheKeysThatWaitForRoom) {
  const std::string keys20 = "12345678901234567890";
  std::string altG20;
  for (int i = 0; i < 20; ++i) altG20 += "\x1b[103;3u";
  const struct {
    const char* name;
    bool kitty;
    std::string bytes;
    std::string awaited;  // what the waiting program must see
    std::size_t keys;     // the keystrokes that follow
  } cases[] = {
      {"button released", false, "\x1b[<0;6;11M" + keys20 + "\x1b[<0;6;11m", "B0^ ", 20},
      {"pointer moved with the button held", false, "\x1b[<0;6;11M" + keys20 + "\x1b[<32;9;11M", "M8,10 ", 20},
      {"alt key released", true, "\x1b[57443u" + altG20 + "\x1b[57443;1:3u", "F0 ", 20},
      // A key reported with shift where Alt was held: Alt let go, shift down.
      {"alt let go as shift goes down", true, "\x1b[57443u" + altG20 + "\x1b[97;2u", "F0 ", 21},
      // ... and behind the press of a shift key, which waits for those keys.
      {"alt let go after shift went down", true, altG20 + "\x1b[57447;2u\x1b[97;2u", "F0 ", 21},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    KeyDecoder decoder;
    decoder.setKittyActive(c.kitty);
    FakeSink sink;
    decoder.feed(c.bytes, 0, sink);
    std::int64_t now = 0;
    while (now < 2000 && sink.log.find(c.awaited) == std::string::npos) {
      now += 5;
      ++sink.mouseReads;
      sink.readFlags();
      decoder.service(now, sink);
    }
    EXPECT_NE(sink.log.find(c.awaited), std::string::npos) << sink.log;
    EXPECT_EQ(sink.buffer.size(), 15u);
    std::string keys;
    ReadSlowly(decoder, sink, now, keys);
    EXPECT_EQ(keys.size(), c.keys) << keys;
  }
}

// Whatever a program waits for may follow any number of keystrokes: while
// it waits with keystrokes waiting for room, the device reads on.
TEST(KeyDecoderBurst, ReadsOnWhileTheProgramWaitsBehindKeysWaitingForRoom) {
  KeyDecoder decoder;
  FakeSink sink;
  decoder.feed(std::string(KeyDecoder::kReadAhead + 15, 'z'), 0, sink);
  EXPECT_EQ(decoder.readLimit(true), KeyDecoder::kReadChunk);
  EXPECT_EQ(decoder.readLimit(false), 0u) << "a program that takes keys reads them first";
}

TEST(KeyDecoderBurst, ReadsWhileLittleWaitsAndFinishesAUnitBegun) {
  KeyDecoder decoder;
  FakeSink sink;
  EXPECT_EQ(decoder.readLimit(), KeyDecoder::kReadChunk);
  decoder.feed(std::string(KeyDecoder::kReadAhead + 15, 'z'), 0, sink);
  EXPECT_EQ(decoder.readLimit(), 0u) << "the rest stays in the terminal";
  decoder.feed("\x1b[1;", 1, sink);
  EXPECT_EQ(decoder.readLimit(), KeyDecoder::kFinishChunk) << "a sequence begun is read to its end";
}

// The device feeds the rest of a long paste only as the program takes it:
// the paste goes on meanwhile, however long the program takes.
TEST(KeyDecoderBurst, APasteLastsWhileItsKeysWaitForTheProgram) {
  KeyDecoder decoder;
  FakeSink sink;
  decoder.feed("\x1b[200~" + std::string(300, 'p'), 0, sink);
  for (std::int64_t t = 0; t <= 2000; t += 100) decoder.service(t, sink);
  std::int64_t now = 2000;
  std::string keys;
  while (!sink.buffer.empty() || !decoder.idle()) {
    now += 3;
    decoder.service(now, sink);
    if (const auto k = sink.readKey()) keys += static_cast<char>(k->character);
    if (keys.size() == 200) decoder.feed("q\x1b[A\x1b[201~", now, sink);
    if (now > 100000) break;
  }
  EXPECT_EQ(keys, std::string(300, 'p') + "q");
}

TEST(KeyDecoderMouse, ADragReadInOneGoShowsItsPressThenItsPathThenItsRelease) {
  KeyDecoder decoder;
  FakeSink sink;
  decoder.feed("\x1b[<0;12;1M\x1b[<32;12;3M\x1b[<32;12;6M\x1b[<0;12;6m", 0, sink);
  EXPECT_EQ(sink.log, "M11,0 B0v ");
  ++sink.mouseReads;
  decoder.service(1, sink);
  EXPECT_EQ(sink.log, "M11,0 B0v M11,5 ") << "held: the release waits for the next read";
  ++sink.mouseReads;
  decoder.service(2, sink);
  EXPECT_EQ(sink.log, "M11,0 B0v M11,5 ") << "and comes no sooner than a finger lifts";
  decoder.service(KeyDecoder::kButtonGapMs, sink);
  EXPECT_EQ(sink.log, "M11,0 B0v M11,5 B0^ ");
}

TEST(KeyDecoderMouse, AClickReadInOneGoShowsItsPressBeforeItsRelease) {
  KeyDecoder decoder;
  FakeSink sink;
  decoder.feed("\x1b[<0;10;5M\x1b[<0;10;5m\x1b[<2;10;5M", 0, sink);
  EXPECT_EQ(sink.log, "M9,4 B0v ");
  ++sink.mouseReads;
  decoder.service(KeyDecoder::kButtonGapMs - 1, sink);
  EXPECT_EQ(sink.log, "M9,4 B0v ") << "a click is held for a few of the program's passes";
  decoder.service(KeyDecoder::kButtonGapMs, sink);
  EXPECT_EQ(sink.log, "M9,4 B0v B0^ ");
  // A program that never reads the mouse still gets the rest in time.
  decoder.service(KeyDecoder::kButtonGapMs + KeyDecoder::kButtonHoldMs, sink);
  EXPECT_EQ(sink.log, "M9,4 B0v B0^ B1v ");
  EXPECT_TRUE(decoder.idle());
}

TEST(KeyDecoderTerminfo, AddsTheTerminalsOwnSequences) {
  const char* old = std::getenv("TERM");
  const std::string saved = old ? old : "";
  ::setenv("TERM", "linux", 1);
  const KeyTable linux = KeyTable::FromTerminfo();
  ::setenv("TERM", "xterm-256color", 1);
  const KeyTable xterm = KeyTable::FromTerminfo();
  if (old) {
    ::setenv("TERM", saved.c_str(), 1);
  } else {
    ::unsetenv("TERM");
  }
  // Linux sends Shift+Tab as Esc Tab, which elsewhere is Alt+Tab.
  const KeyTable::Binding* backTab = linux.find("\x1b\t");
  ASSERT_NE(backTab, nullptr);
  EXPECT_EQ(backTab->key, Key::BackTab);
  KeyDecoder onLinux(linux);
  FakeSink sink;
  onLinux.feed("\x1b\t", 0, sink);
  EXPECT_EQ(sink.log, "K0:15 ");

  const KeyTable::Binding* ctrlUp = xterm.find("\x1b[1;5A");
  ASSERT_NE(ctrlUp, nullptr);
  EXPECT_EQ(ctrlUp->key, Key::Up);
  EXPECT_EQ(ctrlUp->modifiers, kModCtrl);
  EXPECT_NE(xterm.find("\x1bOP"), nullptr);
  EXPECT_GT(xterm.size(), KeyTable::Xterm().size());
}

}  // namespace
}  // namespace quorbit::term
