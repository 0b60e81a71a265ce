// The help viewer on the scripted machine: documents made by hand, keys and
// mouse in, the screen, the text cursor and the result code out.
#include "help/viewer.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "document/hand_document.h"
#include "help/help.h"
#include "help/viewer_screen.h"
#include "pc/scan_codes.h"
#include "support/harness.h"
#include "support/screen_reader.h"
#include "support/work_dir.h"

namespace quorbit::test {
namespace {

// Runs ShowHelp on a simulated machine and checks what a reader of the help would see and get
// back. A test writes a hand-made QUORBIT.HYP, queues keys, mouse actions and checks on script(),
// and then calls show(). The queued steps are played while show() runs, so they must be queued
// before it, and what their lambdas capture by reference must live until it returns. The fixture's
// use() sets up a patterned program screen and keeps a copy, against which the screen is compared
// once help has closed.
constexpr char kEsc = 27, kEnter = 13, kTab = 9;
constexpr std::uint8_t kLinkAttr = 0x9D, kSelectedAttr = 0x5B, kProgramAttr = 0x1E;

std::string Pair(int attribute) { return std::string{'\0', static_cast<char>(attribute)}; }

// A line holding one link text in the document's way: its pair before, the
// text's pair behind. The link covers " name " from column `before + 1`.
HandLine LinkLine(const std::string& before, const std::string& name) {
  // With two blanks before, "Help Index" and its own blanks lie on columns 3 to 14. The closing
  // pair returns to the text colour, so the rest of the row is not painted as link.
  return {before + Pair(kLinkAttr) + " " + name + " " + Pair(0x9B), 0};
}
// targetIndex counts from 1 in the document's list of targets. The name's length plus 1 is the
// distance from the blank before it to the blank behind it: "First" gives 6, for the seven cells 1
// to 7.
HandLink LinkOn(int line, int column, const std::string& name, int targetIndex) {
  return {line, column, targetIndex, static_cast<int>(name.size()) + 1, name[0]};
}

// n plain lines "Line 1", "Line 2", ...
std::vector<HandLine> NumberedLines(int n) {
  std::vector<HandLine> lines;
  for (int k = 1; k <= n; ++k) lines.push_back({"Line " + std::to_string(k), 0});
  return lines;
}

// left and top are the frame's corner, so the text starts one column and one row further in. The
// one text line is the name; a test with other text replaces lines afterwards.
HandTopic Window(const std::string& name, int left, int top, int width, int height) {
  HandTopic t;
  t.name = name;
  t.left = left;
  t.top = top;
  t.width = width;
  t.height = height;
  t.lines = {{name, 0}};
  return t;
}

class ViewerTest : public ::testing::Test {
 protected:
  ViewerTest() { use({}); }

  // Starts over with a fresh machine, so it has to come before the first script() step of a test:
  // steps queued earlier would go with the old device. before_ is copied last, when the screen
  // holds what help must put back.
  void use(ScriptedDevice::Options options, int lines = 25) {
    m_ = std::make_unique<Machine>(options);
    m_->ctx.screenLines = lines;
    m_->ctx.colors = {7, 1, 1, 4};
    m_->pc.video.setLines(lines);
    // The program's trap: it must never hear of help's failures.
    m_->pc.errors.install([this](const pc::PcError& e) {
      trapped_.push_back(e.number);
      return pc::ErrorAction::Ignore;
    });
    // A row has 80 cells and 80 mod 26 is 2, so row 1 starts with a and row 2 with c. A cell put
    // back one row or column off is therefore noticed.
    for (int i = 0; i < lines * 80; ++i)
      m_->pc.video.page(0)[i] = pc::MakeCell(static_cast<std::uint8_t>('a' + i % 26), kProgramAttr);
    m_->pc.video.setCursorPosition(9, 4);
    m_->pc.video.setCursorShape(0, 7);
    m_->pc.video.setCursorVisible(true);
    before_.assign(m_->pc.video.page(0), m_->pc.video.page(0) + lines * 80);
  }

  Machine& m() { return *m_; }
  pc::Video& video() { return m_->pc.video; }
  ScriptedDevice& script() { return m_->device; }

  void write(const HandDocument& doc) { dir_.write("QUORBIT.HYP", doc.bytes()); }

  // Plays the queued script and returns the result code. resultIn is what the variable holds
  // before the call, to show that ShowHelp overwrites it. On each way out, error codes included,
  // the document must be closed and the program's trap must not have been called.
  int show(int topic, int resultIn = 0) {
    int result = resultIn;
    EXPECT_EQ(m().run([&] { ShowHelp(m().ctx, "QUORBIT.HYP", topic, result); }), Outcome::Returned);
    EXPECT_EQ(m().pc.dos.openFiles(), 0);
    EXPECT_TRUE(trapped_.empty());
    return result;
  }

  // The cells of the program's screen as they were, and the text cursor.
  void expectProgramScreen(int rows) const {
    const std::vector<std::uint16_t> now(m_->pc.video.page(0), m_->pc.video.page(0) + rows * 80);
    for (int i = 0; i < rows * 80; ++i)
      ASSERT_EQ(now[i], before_[i]) << "row " << i / 80 + 1 << ", column " << i % 80 + 1 << "\n"
                                    << ScreenDump(m_->pc.video);
  }
  void expectProgramCursor() const {
    EXPECT_EQ(m_->pc.video.cursorRow(), 9);
    EXPECT_EQ(m_->pc.video.cursorColumn(), 4);
    EXPECT_EQ(m_->pc.video.cursorStart(), 0);
    EXPECT_EQ(m_->pc.video.cursorEnd(), 7);
    EXPECT_TRUE(m_->pc.video.cursorVisible());
  }

  // The text of window row k (1-based) of a window at left, top, width.
  std::string windowRow(const HandTopic& t, int k) const {
    return RowText(m_->pc.video, t.top + k, t.left + 1, t.left + t.width);
  }
  // Whether the link's cells are painted selected and the text cursor is
  // on its second cell.
  bool selectedAt(int row, int column, int cells) const {
    // A count below the link's width checks only its first cells. row and column count from 1 and
    // the video cursor from 0, so cursorColumn() == column is the second cell: for a link at row
    // 4, column 3 the cursor is at row 3, column 3, counted from 0.
    for (int c = column; c < column + cells; ++c)
      if (AttrAt(m_->pc.video, row, c) != kSelectedAttr) return false;
    const auto& v = m_->pc.video;
    return v.cursorVisible() && v.cursorRow() == row - 1 && v.cursorColumn() == column;
  }

  WorkDir dir_;
  std::unique_ptr<Machine> m_;
  std::vector<int> trapped_;
  std::vector<std::uint16_t> before_;
};

// ------------------------------------------------------------ scroll bar

struct ScrollBarCase {
  const char* name;
  int lines, height;
  bool bar;
};
void PrintTo(const ScrollBarCase& c, std::ostream* os) { *os << c.name; }

class ScrollBarRules : public ViewerTest, public ::testing::WithParamInterface<ScrollBarCase> {};

TEST_P(ScrollBarRules, BarThumbAndTheLastFullPage) {
  const ScrollBarCase c = GetParam();
  HandTopic t = Window("LONG", 2, 2, 20, c.height);
  t.lines = NumberedLines(c.lines);
  write({{t}});
  const int right = t.left + t.width + 1, bottom = t.top + c.height;
  std::vector<std::function<void()>> checks;
  script()
      .then([&] {
        EXPECT_EQ(windowRow(t, 1), "Line 1" + std::string(14, ' '));
        if (!c.bar) {
          for (int row = t.top + 1; row <= bottom; ++row) EXPECT_EQ(CharAt(video(), row, right), 179);
          return;
        }
        EXPECT_EQ(CharAt(video(), t.top + 1, right), viewer::kUpArrow);
        EXPECT_EQ(AttrAt(video(), t.top + 1, right), 0x49);
        EXPECT_EQ(CharAt(video(), bottom, right), viewer::kDownArrow);
        EXPECT_EQ(AttrAt(video(), bottom, right), 0x49);
        EXPECT_EQ(CharAt(video(), t.top + 2, right), viewer::kThumb);
        for (int row = t.top + 3; row < bottom; ++row) EXPECT_EQ(CharAt(video(), row, right), viewer::kTrack);
        EXPECT_EQ(AttrAt(video(), t.top + 2, right), 0x9C);
      })
      .scan(pc::kScanPageDown)
      .scan(pc::kScanPageDown)
      .scan(pc::kScanPageDown)
      .then([&] {
        // The last full page, not a partly empty one; the thumb on the
        // row above the down arrow.
        const int first = c.lines - c.height + 1;
        EXPECT_EQ(windowRow(t, 1).substr(0, 8), ("Line " + std::to_string(first) + "   ").substr(0, 8));
        EXPECT_EQ(windowRow(t, c.height).substr(0, 7), ("Line " + std::to_string(c.lines) + " ").substr(0, 7));
        if (c.bar) {
          EXPECT_EQ(CharAt(video(), bottom - 1, right), viewer::kThumb);
          EXPECT_EQ(CharAt(video(), t.top + 2, right), viewer::kTrack);
        }
      })
      .key(kEsc);
  EXPECT_EQ(show(1), 0);
  expectProgramScreen(25);
}

// The cases put the limit for the bar between 5 and 6 rows: 7 lines fit neither window, yet only
// the taller one gets a bar.
INSTANTIATE_TEST_SUITE_P(Viewer, ScrollBarRules,
                         ::testing::Values(ScrollBarCase{"Lines38In20Rows", 38, 20, true},
                                           ScrollBarCase{"Lines7In6Rows", 7, 6, true},
                                           ScrollBarCase{"Lines7In5Rows", 7, 5, false}),
                         [](const auto& param) { return std::string(param.param.name); });

// A page is the window's height, 20 lines. From 4 it would lead to 24 and is held at 38 - 20 + 1 =
// 19; from 19 upward it would lead to -1 and is held at 1.
TEST_F(ViewerTest, PageDownNearTheEndShowsTheLastFullPage) {
  HandTopic t = Window("LONG", 2, 2, 20, 20);
  t.lines = NumberedLines(38);
  write({{t}});
  std::vector<std::string> firstRows;
  auto firstRow = [&] { firstRows.push_back(windowRow(t, 1).substr(0, 7)); };
  script()
      .scan(pc::kScanDown).scan(pc::kScanDown).scan(pc::kScanDown)  // lines 4 to 23
      .then(firstRow)
      .scan(pc::kScanPageDown)  // 24 would leave rows empty
      .then(firstRow)
      .then([&] { EXPECT_EQ(windowRow(t, 20).substr(0, 7), "Line 38"); })
      .scan(pc::kScanPageUp)
      .then(firstRow)
      .key(kEsc);
  EXPECT_EQ(show(1), 0);
  EXPECT_EQ(firstRows, (std::vector<std::string>{"Line 4 ", "Line 19", "Line 1 "}));
}

// ----------------------------------------------------------------- links

// Links on lines 2 and 15 of a 30-line topic shown 10 lines at a time.
HandDocument TwoLinksApart(HandTopic& t) {
  // Hands the window back through t, as the checks need its place on the screen. Both links use
  // target 1, which is topic 2.
  t = Window("APART", 2, 2, 30, 10);
  t.lines = NumberedLines(30);
  t.lines[1] = LinkLine("", "First");
  t.lines[14] = LinkLine("", "Second");
  t.links = {LinkOn(2, 1, "First", 1), LinkOn(15, 1, "Second", 1)};
  HandTopic other = Window("OTHER", 40, 5, 20, 3);
  return {{t, other}, {{2, "Other"}}};
}

TEST_F(ViewerTest, TabTowardALinkOutOfViewKeepsTheSelectionAndDownScrollsUntilItShows) {
  HandTopic t;
  write(TwoLinksApart(t));
  // Link 1: row top + 2, columns 3 to 9 (" First ").
  script()
      .then([&] { EXPECT_TRUE(selectedAt(t.top + 2, t.left + 1, 7)); })
      .key(kTab)
      .then([&] {
        EXPECT_TRUE(selectedAt(t.top + 2, t.left + 1, 7));
        EXPECT_EQ(windowRow(t, 1).substr(0, 6), "Line 1");
      })
      .scan(pc::kScanDown).scan(pc::kScanDown).scan(pc::kScanDown).scan(pc::kScanDown)
      .then([&] {
        // Lines 5 to 14: neither link in view, no cursor.
        EXPECT_EQ(windowRow(t, 1).substr(0, 6), "Line 5");
        EXPECT_FALSE(video().cursorVisible());
      })
      .scan(pc::kScanDown)
      .then([&] {
        EXPECT_EQ(windowRow(t, 10), " Second " + std::string(22, ' '));
        EXPECT_TRUE(selectedAt(t.top + 10, t.left + 1, 8));
      })
      .key(kEsc);
  EXPECT_EQ(show(1), 0);
}

// The entry topic's four links, one per line, chosen by their letters.
HandDocument EntryTopic(HandTopic& t) {
  // Two blanks stand before each name, so the links start in window column 3, which is screen
  // column left + 3. The four links share target 1, topic 2.
  t = Window("QUORBIT HELP", 2, 7, 40, 6);
  t.lines = {{"Quorbit HyperText Help", 0},
             LinkLine("  ", "Help Index"),
             LinkLine("  ", "Menu Index"),
             LinkLine("  ", "Subject Index"),
             LinkLine("  ", "About Quorbit")};
  t.links = {LinkOn(2, 3, "Help Index", 1), LinkOn(3, 3, "Menu Index", 1), LinkOn(4, 3, "Subject Index", 1),
             LinkOn(5, 3, "About Quorbit", 1)};
  return {{t, Window("HELP INDEX", 30, 3, 20, 3)}, {{2, "Help Index"}}};
}

TEST_F(ViewerTest, KeysMoveTheSelection) {
  HandTopic t;
  write(EntryTopic(t));
  // line is captured by value, because the check runs inside show(), after selected() has
  // returned. Four cells are enough to tell a link, whatever the length of its name.
  auto selected = [&](int line) {
    return [&, line] {
      EXPECT_TRUE(selectedAt(t.top + line, t.left + 3, 4)) << "line " << line << "\n" << ScreenDump(video());
    };
  };
  script()
      .then(selected(2))
      .key('s').then(selected(4))
      .key('S').then(selected(4))  // no other link has that letter
      .key('h').then(selected(2))
      .scan(pc::kScanDown).then(selected(3))
      .key(' ').then(selected(4))
      .scan(pc::kScanRight).then(selected(5))
      .key(kTab).then(selected(5))  // no wrap
      .scan(pc::kScanShiftTab).then(selected(4))
      .scan(pc::kScanLeft).then(selected(3))
      .scan(pc::kScanUp).then(selected(2))
      .scan(pc::kScanUp).then(selected(2))
      .key(kEsc);
  EXPECT_EQ(show(1), 0);
}

TEST_F(ViewerTest, PressDragReleaseFollowsTheLinkUnderThePointerOnly) {
  HandTopic t;
  HandDocument doc = EntryTopic(t);
  // The second link leads elsewhere.
  doc.topics[0].links[1].targetIndex = 2;
  doc.topics.push_back(Window("MENU INDEX", 50, 15, 20, 3));
  doc.targets.push_back({3, "Menu Index"});
  write(doc);
  const int row1 = t.top + 2, row2 = t.top + 3, column = t.left + 5;
  script()
      .mouseMove(column, row1)
      .press()
      .then([&] { EXPECT_TRUE(selectedAt(row1, t.left + 3, 4)); })
      .mouseMove(column, row2)
      .then([&] { EXPECT_TRUE(selectedAt(row2, t.left + 3, 4)); })
      .release()
      .elapse(300)  // the flash
      .then([&] { EXPECT_EQ(RowText(video(), 16, 51, 60), "MENU INDEX"); })
      .scan(pc::kScanPageUp)  // back
      // Pressed on a link, released beside the window: nothing followed.
      .mouseMove(column, row1)
      .press()
      .mouseMove(70, 20)
      .release()
      .elapse(300)
      .then([&] {
        EXPECT_EQ(windowRow(t, 1).substr(0, 7), "Quorbit");
        EXPECT_TRUE(selectedAt(row1, t.left + 3, 4));
      })
      .key(kEsc);
  EXPECT_EQ(show(1), 0);
  expectProgramScreen(25);
}

TEST_F(ViewerTest, ALinkToTheTopicShownDoesNothing) {
  HandTopic t = Window("SELF", 2, 2, 30, 5);
  t.lines = NumberedLines(12);
  t.lines[0] = LinkLine("", "Self");
  t.links = {LinkOn(1, 1, "Self", 1)};
  write({{t}, {{1, "Self"}}});
  const int right = t.left + t.width + 1;
  script()
      .then([&] {
        // A mark the window does not hold: a reload would wipe it.
        viewer::PutCell(video(), t.left + 10, t.top + 3, '#', 0x9B);
      })
      .key(kEnter)
      .elapse(300)
      .then([&] {
        EXPECT_EQ(CharAt(video(), t.top + 3, t.left + 10), '#');
        EXPECT_EQ(RowText(video(), t.top, right - 4, right - 2), "\xC4\xC4\xC4");  // no back mark
        EXPECT_TRUE(selectedAt(t.top + 1, t.left + 1, 6));
      })
      .scan(pc::kScanPageUp)  // and nothing to go back to
      .then([&] { EXPECT_EQ(CharAt(video(), t.top + 3, t.left + 10), '#'); })
      .key(kEsc);
  EXPECT_EQ(show(1), 0);
  expectProgramScreen(25);
}

// --------------------------------------------------------------- history

TEST_F(ViewerTest, The65thStepDropsTheOldestAndHomeGoesToTheSecond) {
  HandDocument doc;
  // Sixty-six topics are needed for 65 steps, and the one target serves them all: -1 leads to the
  // topic after the one shown.
  for (int n = 1; n <= 66; ++n) {
    HandTopic t = Window("TOPIC " + std::to_string(n), 2, 2, 30, 3);
    t.lines.push_back(LinkLine("", "Next"));
    t.links = {LinkOn(2, 1, "Next", 1)};
    doc.topics.push_back(t);
  }
  doc.targets = {{-1, "Next"}};
  write(doc);
  const int right = 2 + 30 + 1;
  auto title = [&] { return RowText(video(), 3, 3, 10); };
  script().then([&] { EXPECT_EQ(CharAt(video(), 2, right - 3), 0xC4); });
  // Leaving topics 1 to 65 makes 65 entries, one more than the history keeps. Topic 1 drops out,
  // so Home, which goes to the oldest entry, ends at topic 2.
  for (int step = 0; step < 65; ++step) script().key(kEnter).elapse(300);
  script()
      .then([&] {
        EXPECT_EQ(title(), "TOPIC 66");
        EXPECT_EQ(CharAt(video(), 2, right - 3), viewer::kBackMark);
      })
      .scan(pc::kScanHome)
      .then([&] {
        EXPECT_EQ(title(), "TOPIC 2 ");
        // The history is empty now: no back mark, and Home does nothing.
        EXPECT_EQ(CharAt(video(), 2, right - 3), 0xC4);
      })
      .scan(pc::kScanHome)
      .then([&] { EXPECT_EQ(title(), "TOPIC 2 "); })
      .key(kEsc);
  EXPECT_EQ(show(1), 0);
}

TEST_F(ViewerTest, AClickOnTheBackMarkStepsBackAsItWasLeft) {
  HandTopic first = Window("FIRST", 2, 2, 30, 5);
  first.lines = NumberedLines(20);
  first.lines[9] = LinkLine("", "Second");
  first.links = {LinkOn(10, 1, "Second", 1)};
  HandTopic second = Window("SECOND", 10, 12, 30, 3);
  write({{first, second}, {{2, "Second"}}});
  const int right = second.left + second.width + 1;
  script()
      .key('S')  // scrolls line 10 into the last row
      .key(kEnter)
      .elapse(300)
      .then([&] { EXPECT_EQ(CharAt(video(), second.top, right - 3), viewer::kBackMark); })
      .click(right - 3, second.top)
      .then([&] {
        EXPECT_EQ(windowRow(first, 1).substr(0, 6), "Line 6");
        EXPECT_TRUE(selectedAt(first.top + 5, first.left + 1, 8));
        // The second window is gone: the program's screen is back there.
        EXPECT_EQ(AttrAt(video(), second.top + 1, second.left + 1), kProgramAttr);
      })
      .key(kEsc);
  EXPECT_EQ(show(1), 0);
}

// ----------------------------------------------------------------- mouse

TEST_F(ViewerTest, UpArrowClickScrollsOneLineAndAHeldButtonGoesOn) {
  HandTopic t = Window("LONG", 2, 2, 20, 20);
  t.lines = NumberedLines(38);
  write({{t}});
  const int right = t.left + t.width + 1;
  std::vector<std::string> firstRows;
  auto firstRow = [&] { firstRows.push_back(windowRow(t, 1).substr(0, 7)); };
  script()
      .scan(pc::kScanPageDown)  // lines 19 to 38
      .click(right, t.top + 1)  // the up arrow
      .then(firstRow)
      .mouseMove(10, t.top)  // the top frame row, held for a while
      .press()
      .elapse(200)
      .then(firstRow)
      .elapse(2000)
      .release()
      .then(firstRow)
      .click(right, t.top + 15)  // the track below the thumb: a page down
      .then(firstRow)
      .mouseMove(10, t.top + t.height + 1)  // the bottom frame row: down
      .press()
      .release()
      .then(firstRow)
      .key(kEsc);
  EXPECT_EQ(show(1), 0);
  ASSERT_EQ(firstRows.size(), 5u);
  EXPECT_EQ(firstRows[0], "Line 18");
  // A held button scrolls a line a tick: some lines after 200 ms, the
  // top long before 2 s.
  EXPECT_NE(firstRows[1], "Line 17");
  EXPECT_NE(firstRows[1], "Line 1 ");
  EXPECT_EQ(firstRows[2], "Line 1 ");
  EXPECT_EQ(firstRows[3], "Line 19");
  EXPECT_EQ(firstRows[4], "Line 19");  // already the last full page
}

TEST_F(ViewerTest, TheWheelScrollsThreeLinesANotchToTheEndsAndTheThumbFollows) {
  HandTopic t = Window("LONG", 2, 2, 20, 20);
  t.lines = NumberedLines(38);
  write({{t}});
  const int right = t.left + t.width + 1;
  // Notches turned in the program, before help opened, are not help's.
  m().pc.sink().mouseWheel(4);
  struct Step {
    int notches;
    int firstLine;
    int thumbRow;  // top + 2 + (firstLine - 1) * 17 div 18
  };
  // Steps build on one another: a notch is three lines, so 1 + 3 = 4, then 4 + 6 = 10; five
  // notches would lead to 25 and stop at 19.
  const Step steps[] = {
      {1, 4, t.top + 4},      {2, 10, t.top + 10},  {5, 19, t.top + 19},  // stops at the last full page
      {1, 19, t.top + 19},    {-1, 16, t.top + 16}, {-10, 1, t.top + 2},  // and at the top
  };
  std::vector<std::string> seen;
  script().then([&] { seen.push_back(windowRow(t, 1).substr(0, 7)); });
  for (const Step& step : steps) {
    script().wheel(step.notches).then([&, step] {
      EXPECT_EQ(windowRow(t, 1).substr(0, 7), ("Line " + std::to_string(step.firstLine) + "  ").substr(0, 7))
          << "after " << step.notches;
      for (int row = t.top + 2; row < t.top + t.height; ++row)
        EXPECT_EQ(CharAt(video(), row, right), row == step.thumbRow ? viewer::kThumb : viewer::kTrack)
            << "row " << row << " after " << step.notches;
    });
  }
  script().key(kEsc);
  EXPECT_EQ(show(1), 0);
  EXPECT_EQ(seen, std::vector<std::string>{"Line 1 "});
  expectProgramScreen(25);
}

TEST_F(ViewerTest, RightClickLeavesHelpOnceTheButtonIsUp) {
  HandTopic t;
  write(EntryTopic(t));
  // The pointer is outside the window, which ends at column 43 and row 14, so the right button
  // closes help without being on it. Help waits for the release; otherwise the program would go on
  // with a button still down.
  script()
      .mouseMove(60, 20)
      .press(1)
      .then([&] {
        // Still held: help is still open.
        EXPECT_EQ(AttrAt(video(), t.top, t.left), 0x9C);
        EXPECT_EQ(m().pc.mouse.buttons(), 2);
      })
      .release(1);
  EXPECT_EQ(show(1), 0);
  EXPECT_EQ(m().pc.mouse.buttons(), 0);
  expectProgramScreen(25);
  expectProgramCursor();
}

TEST_F(ViewerTest, WithoutAMouseTheKeyboardDoesEverything) {
  use({.mouse = false});
  HandTopic t;
  write(EntryTopic(t));
  script()
      .scan(pc::kScanDown)
      .key(kEnter)
      .elapse(300)
      .then([&] { EXPECT_EQ(RowText(video(), 4, 31, 40), "HELP INDEX"); })
      .scan(pc::kScanPageUp)
      .then([&] { EXPECT_TRUE(selectedAt(t.top + 3, t.left + 3, 4)); })
      .key(kEsc);
  EXPECT_EQ(show(1), 0);
  EXPECT_EQ(m().pc.mouse.resets(), 0u);
  expectProgramScreen(25);
  expectProgramCursor();
}

// ---------------------------------------------------------------- pop-ups

TEST_F(ViewerTest, APopUpIsDrawnOverTheTopicAndAWindowOverTheProgramScreen) {
  HandTopic base = Window("BASE", 2, 2, 40, 5);
  base.lines = {LinkLine("", "Pop")};
  base.links = {LinkOn(1, 1, "Pop", 1)};
  HandTopic pop = Window("POP", 20, 5, 30, 4);
  // Kind 1 makes the topic a pop-up, drawn over what is there. The base covers columns 2 to 43 and
  // rows 2 to 8, the pop-up columns 20 to 51 and rows 5 to 10, so they overlap and each also has
  // cells of its own.
  pop.kind = 1;
  pop.lines = {LinkLine("", "Far")};
  pop.links = {LinkOn(1, 1, "Far", 2)};
  HandTopic far = Window("FAR", 50, 15, 20, 3);
  write({{base, pop, far}, {{2, "Pop"}, {3, "Far"}}});
  script()
      .key(kEnter)
      .elapse(300)
      .then([&] {
        // The base window still shows around the pop-up.
        EXPECT_EQ(CharAt(video(), 2, 2), 0xDA);
        EXPECT_EQ(CharAt(video(), 5, 2), 0xB3);
        EXPECT_EQ(RowText(video(), 6, 21, 25), " Far ");
      })
      .scan(pc::kScanPageUp)
      .then([&] {
        // Back in the base window: the pop-up's cells beyond it are the
        // program's again.
        EXPECT_EQ(RowText(video(), 3, 3, 7), " Pop ");
        EXPECT_EQ(AttrAt(video(), 10, 48), kProgramAttr);
        EXPECT_EQ(AttrAt(video(), 7, 30), 0x9B);
      })
      .key(kEnter)
      .elapse(300)
      .key(kEnter)  // from the pop-up to a window: the base goes
      .elapse(300)
      .then([&] {
        EXPECT_EQ(AttrAt(video(), 2, 2), kProgramAttr);
        EXPECT_EQ(RowText(video(), 16, 51, 53), "FAR");
      })
      .key(kEsc);
  EXPECT_EQ(show(1), 0);
  expectProgramScreen(25);
}

// ------------------------------------------------------- screen and cursor

TEST_F(ViewerTest, On50LinesOnlyTheTop25RowsAreHelpsAndAllComesBack) {
  use({}, 50);
  HandTopic low = Window("LOW", 2, 20, 60, 3);  // frame to row 24, shadow on 25
  low.frameStyle = -2;
  low.lines = {LinkLine("", "Tall")};
  low.links = {LinkOn(1, 1, "Tall", 1)};
  HandTopic tall = Window("TALL", 5, 15, 60, 12);  // runs off row 25
  tall.lines = NumberedLines(20);
  write({{low, tall}, {{2, "Tall"}}});
  auto lowerHalfUntouched = [&] {
    for (int row = 26; row <= 50; ++row)
      for (int column = 1; column <= 80; ++column)
        ASSERT_EQ(video().cell(0, column - 1, row - 1), before_[(row - 1) * 80 + column - 1]) << row;
  };
  script()
      .then([&] {
        EXPECT_EQ(AttrAt(video(), 25, 10), viewer::kShadowAttribute);
        lowerHalfUntouched();
      })
      .key(kEnter)
      .elapse(300)
      .then([&] {
        EXPECT_EQ(RowText(video(), 25, 6, 12), "Line 10");
        lowerHalfUntouched();
      })
      .scan(pc::kScanDown)
      .scan(pc::kScanDown)
      .then([&] {
        EXPECT_EQ(RowText(video(), 25, 6, 12), "Line 12");
        lowerHalfUntouched();
      })
      .key(kEsc);
  EXPECT_EQ(show(1), 0);
  expectProgramScreen(50);
  expectProgramCursor();
}

TEST_F(ViewerTest, IdleHelpSleepsAndEscPutsBackTheScreenAndTheCursor) {
  HandTopic t;
  write(EntryTopic(t));
  int waits = 0;
  script()
      .then([&] {
        EXPECT_EQ(AttrAt(video(), t.top, t.left), 0x9C);
        EXPECT_EQ(video().cursorStart(), 0);  // the cursor keeps its shape on the link
        // Counted from here so that the waits of opening help are left out. Ten seconds with one
        // wake-up a second make 10; the limit of 12 leaves two to spare.
        waits = script().waits();
      })
      .elapse(10000)
      // Asleep between the seconds, not polling through them.
      .then([&] { EXPECT_LE(script().waits() - waits, 12); })
      .key(kEsc);
  EXPECT_EQ(show(1), 0);
  expectProgramScreen(25);
  expectProgramCursor();
}

// ---------------------------------------------------------------- results

TEST_F(ViewerTest, ResultCodesAndNothingDrawn) {
  HandTopic t = Window("ONLY", 2, 2, 20, 3);
  HandTopic kind2 = Window("KIND", 2, 2, 20, 3);
  kind2.kind = 2;
  write({{t, kind2}});
  // The document has topics 1 and 2, so 0 and 3 lie just outside on either side; topic 2 exists
  // but has a kind that is refused. No script is queued, because help must return without waiting
  // for input.
  EXPECT_EQ(show(0), -2);
  EXPECT_EQ(show(3), -2);
  EXPECT_EQ(show(2), -4);
  HandDocument old{{t}};
  old.version = 199;
  write(old);
  EXPECT_EQ(show(1), -1);
  EXPECT_EQ(show(1, -99), -1);
  std::filesystem::remove(dir_.file("QUORBIT.HYP"));
  // With the file gone the result is the file error itself, 53, file not found, a positive number
  // unlike the negative codes above.
  EXPECT_EQ(show(1), 53);
  expectProgramScreen(25);
  expectProgramCursor();
}

TEST_F(ViewerTest, AFailingDiskWhileHelpIsOpenEndsItWithItsCode) {
  HandTopic t;
  write(EntryTopic(t));
  // The fault begins only once help is open, so the failing read is that of the linked topic.
  // There is no Esc in the script: help has to end by itself and still restore the screen.
  script()
      .then([&] { m().pc.dos.injectFault({.deviceErrorCode = 2, .persistent = true}); })
      .key(kEnter)
      .elapse(300);
  EXPECT_EQ(show(1), 71);  // drive not ready
  m().pc.dos.clearFault();
  expectProgramScreen(25);
  expectProgramCursor();
}

TEST_F(ViewerTest, TheMouseDriverIsResetOnceARunAndOldPressesAreNotHelps) {
  HandTopic t;
  write(EntryTopic(t));
  script().key(kEsc);
  EXPECT_EQ(show(1), 0);
  // Kept in the program's context, so the second run finds it set and leaves the driver alone.
  EXPECT_TRUE(m().ctx.helpViewer.mouseReady);
  EXPECT_EQ(m().pc.mouse.resets(), 1u);
  EXPECT_TRUE(m().pc.mouse.cursorShown());
  // A right click in the program, long before help opens again.
  m().pc.sink().mouseButton(1, true);
  m().pc.sink().mouseButton(1, false);
  script().then([&] { EXPECT_EQ(AttrAt(video(), t.top, t.left), 0x9C); }).key(kEsc);
  EXPECT_EQ(show(1), 0);
  EXPECT_EQ(m().pc.mouse.resets(), 1u);
  // Had help closed on the old click, the frame check and Esc would still be queued here.
  EXPECT_TRUE(script().scriptDone());
}

}  // namespace
}  // namespace quorbit::test
