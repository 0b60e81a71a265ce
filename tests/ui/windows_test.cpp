/*
 * Takes windows through their life and checks the window table along with the screen. OpenWindow
 * only reserves a slot, ActivateWindow draws the window and puts it on top of the stack,
 * HideWindow takes it off but keeps the slot, and CloseWindow frees the slot. Calls that draw or
 * may wait for input are made inside m.run, while the hit test and the overlap test are called
 * directly. Window columns and rows count from 1, as in the reading helpers. The last tests cover
 * the desktop beneath the windows and its complete redraw.
 */
#include "ui/windows.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/harness.h"
#include "support/screen_reader.h"
#include "ui/menus.h"
#include "ui/screen.h"

namespace quorbit::test {
namespace {

// While the current window has this flag, HitTestWindows reports no press on another window. Tests
// with overlapping windows mostly pass 0.
constexpr int kModal = 512;
// With the colours 7, 1, 1, 4: frame W x 16 + T, titles T + 8 or T on W.
constexpr std::uint8_t kFrame = 0x17, kActiveTitle = 0x1F, kInactiveTitle = 0x17;

class WindowsTest : public ::testing::Test {
 protected:
  WindowsTest() {
    m.useDefaults();
  }
  void FillPattern() {
    // The attribute 0x4E is none of the window colours, so a cell that a window has drawn can be
    // told from the pattern by its colour alone.
    for (int r = 0; r < 25; ++r)
      for (int c = 0; c < 80; ++c)
        m.pc.video.setCell(0, c, r, pc::MakeCell(static_cast<std::uint8_t>('a' + (r + c) % 26), 0x4E));
  }
  std::vector<std::uint16_t> Page() const {
    return {m.pc.video.page(0), m.pc.video.page(0) + pc::kPageCells};
  }
  int Open(int id, std::string_view title, int column, int row, int width, int height,
           int flags = kModal) {
    // -1 is neither a usable slot number nor the 0 of a refusal, so a call that never came back
    // cannot pass for a result. An EXPECT is used below because gtest's ASSERT macros work only in
    // functions that return void.
    int result = -1;
    EXPECT_EQ(m.run([&] { result = OpenWindow(m.ctx, id, title, column, row, width, height, flags, 1); }),
              Outcome::Returned);
    return result;
  }
  const WindowRecord& W(int id) const { return m.ctx.windows.windows[id]; }
  const pc::Video& video() const { return m.pc.video; }
  Machine m;
};

TEST_F(WindowsTest, OpenReservesWithoutDrawingAndCentres) {
  struct Case {
    int column, row, width, height;
    int wantColumn, wantRow;
  };
  // A 0 asks for centring on that axis alone, with exact halves going to the even number: width 43
  // gives (82 - 43) / 2 = 19.5, so column 20, had it been centred; height 20 gives (25 - 20 + 2) /
  // 2 = 3.5, so row 4.
  const Case cases[] = {
      {26, 5, 25, 15, 26, 5},
      {0, 0, 25, 15, 28, 6},  // (82 - 25) / 2 = 28.5 -> 28; (25 - 15 + 2) / 2 = 6
      {0, 0, 24, 14, 29, 6},  // 29; 6.5 -> 6
      {0, 0, 23, 12, 30, 8},  // 29.5 -> 30; 7.5 -> 8
      {0, 7, 43, 13, 20, 7},
      {3, 0, 55, 20, 3, 4},   // 3.5 -> 4
  };
  int id = 1;
  for (const Case& k : cases) {
    SCOPED_TRACE(id);
    FillPattern();
    const auto before = Page();
    ASSERT_EQ(Open(id, "Title", k.column, k.row, k.width, k.height), id);
    EXPECT_EQ(Page(), before);
    EXPECT_EQ(W(id).column, k.wantColumn);
    EXPECT_EQ(W(id).row, k.wantRow);
    EXPECT_EQ(W(id).width, k.width);
    EXPECT_EQ(W(id).height, k.height);
    // -1 means that the slot is taken but the window is not on the screen. A free slot has 0, and
    // a window that has been activated has 2. Neither the count nor the stack changes until then.
    EXPECT_EQ(W(id).state, -1);
    EXPECT_EQ(W(id).flags, kModal);
    EXPECT_EQ(W(id).style, 1);
    ++id;
  }
  EXPECT_EQ(m.ctx.windows.windowCount, 0);
  EXPECT_EQ(m.ctx.windows.currentWindow, 0);
}

TEST_F(WindowsTest, OpenRejectsIdsOutsideTheTable) {
  for (int id : {9, 12, 0, -1}) {
    SCOPED_TRACE(id);
    // The device counts beeps over its whole life, so each refused number is compared with the
    // count just before it.
    const int beeps = m.device.beeps();
    EXPECT_EQ(Open(id, "x", 1, 2, 10, 5), 0);
    EXPECT_EQ(m.device.beeps(), beeps + 1);
  }
  for (int id = 1; id <= 8; ++id) EXPECT_EQ(W(id).state, 0);
}

TEST_F(WindowsTest, SecondOpenOfASlotInUseSaysSoAndWaits) {
  ASSERT_EQ(Open(1, "Calculator", 2, 3, 55, 20), 1);
  FillPattern();
  const auto before = Page();
  std::string shown;
  // The time at the end lets the box see the button state after the key.
  m.device.then([&] { shown = RowText(video(), 12, 27, 54); }).key('x').elapse(10000);
  // The message box waits for a key, so the script has to be queued before the call. The key is
  // used up by the box and must not turn up in lastKey afterwards.
  int result = -1;
  EXPECT_EQ(m.run([&] { result = OpenWindow(m.ctx, 1, "Other", 5, 5, 10, 10, kModal, 1); }),
            Outcome::Returned);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(m.device.beeps(), 1);
  // A centred box: 28 characters from column 27 of row 12.
  EXPECT_EQ(shown, "Error: Window 1 Still Active");
  EXPECT_TRUE(m.ctx.lastKey.empty());
  EXPECT_EQ(Page(), before);
  // The window in use keeps its record.
  EXPECT_EQ(TrimField(W(1).title), "Calculator");
  EXPECT_EQ(W(1).column, 2);
  EXPECT_EQ(W(1).width, 55);
  EXPECT_EQ(W(1).state, -1);
}

// The title with its brackets has 15 characters, so it starts (25 - 15) / 2 = 5 columns in, at 31,
// and ends at 45. Height 15 from row 5 puts the bottom line on row 19 and leaves rows 6 to 18 as
// the interior.
TEST_F(WindowsTest, ActivateDrawsFrameTitleAndClearedInterior) {
  FillPattern();
  ASSERT_EQ(Open(1, "Mouse Speed", 26, 5, 25, 15), 1);
  ASSERT_EQ(m.run([&] { ActivateWindow(m.ctx, 1); }), Outcome::Returned);
  EXPECT_EQ(m.ctx.windows.currentWindow, 1);
  EXPECT_EQ(m.ctx.windows.windowCount, 1);
  // The stack is filled from index 1 upwards, with the window on top at index windowCount.
  EXPECT_EQ(m.ctx.windows.windowStack[1], 1);
  EXPECT_EQ(W(1).state, 2);
  EXPECT_EQ(RowText(video(), 5, 26, 30), "\xDA\xC4\xC4\xC4\xC4");
  EXPECT_EQ(RowText(video(), 5, 31, 45), "< Mouse Speed >");
  EXPECT_EQ(RowText(video(), 5, 46, 50), "\xC4\xC4\xC4\xC4\xBF");
  for (int c = 31; c <= 45; ++c) EXPECT_EQ(AttrAt(video(), 5, c), kActiveTitle) << c;
  EXPECT_EQ(RowText(video(), 19, 26, 50), "\xC0" + std::string(23, '\xC4') + "\xD9");
  for (int r = 6; r <= 18; ++r) {
    EXPECT_EQ(RowText(video(), r, 26, 50), "\xB3" + std::string(23, ' ') + "\xB3") << r;
    for (int c = 26; c <= 50; ++c) EXPECT_EQ(AttrAt(video(), r, c), kFrame) << r << "," << c;
  }
  // Nothing outside the window changes.
  EXPECT_EQ(CharAt(video(), 5, 25), 'a' + (4 + 24) % 26);
  EXPECT_EQ(CharAt(video(), 20, 26), 'a' + (19 + 25) % 26);
  EXPECT_EQ(CharAt(video(), 12, 51), 'a' + (11 + 50) % 26);
  // The text colour is back on the background colour.
  EXPECT_EQ(m.pc.console.attribute(), 0x17);
}

TEST_F(WindowsTest, TitlesLongerThanTheWindowAreCut) {
  struct Case {
    const char* title;
    int width;
    const char* shown;
    int at;  // 1-based column of "<"
  };
  // A title may have width - 7 characters, 13 for a width of 20. A longer one keeps 12 and gets a
  // full stop, so it still takes 13 + 4 = 17 columns and starts INT((20 - 17) / 2) = 1 column in,
  // at 11.
  const Case cases[] = {
      {"Calculator of many bases", 20, "< Calculator o. >", 11},  // 13 allowed, cut to 12 + "."
      {"Exactly13chrs", 20, "< Exactly13chrs >", 11},
      {"Exactly14chars", 20, "< Exactly14cha. >", 11},
      {"Odd", 20, "< Odd >", 16},  // INT((20 - 7) / 2) = 6
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.title);
    ASSERT_EQ(Open(1, k.title, 10, 4, k.width, 6), 1);
    ASSERT_EQ(m.run([&] {
                ActivateWindow(m.ctx, 1);
                // Read before CloseWindow, which shades the whole rectangle. The close is needed
                // in the loop because each case opens slot 1 again.
                EXPECT_EQ(RowText(video(), 4, k.at, k.at + static_cast<int>(std::string(k.shown).size()) - 1),
                          k.shown);
                CloseWindow(m.ctx, 1);
              }),
              Outcome::Returned);
  }
}

TEST_F(WindowsTest, EmptyTitleKeepsTheSlotsTitle) {
  ASSERT_EQ(Open(2, "Scan Codes", 10, 4, 30, 8), 2);
  // Closing works on a window that was only reserved. It frees the slot but leaves the title in
  // the record, and the empty title in the next call relies on that.
  ASSERT_EQ(m.run([&] { CloseWindow(m.ctx, 2); }), Outcome::Returned);
  ASSERT_EQ(Open(2, "", 10, 4, 30, 8), 2);
  EXPECT_EQ(TrimField(W(2).title), "Scan Codes");
}

TEST_F(WindowsTest, TooTallWindowsAreMovedUpAndShortened) {
  struct Case {
    int lines, row, height;
    int wantRow, wantHeight;
  };
  // The lowest row allowed is lines - 1. Row 10 with height 20 would end on row 29, so the window
  // moves to 25 - 20 = 5 and ends on 24. If that gives less than row 2, the row becomes 2 and the
  // height lines - 2.
  const Case cases[] = {
      {25, 3, 30, 2, 23},  // row 25 - 30 < 2: row 2, height 23
      {25, 10, 20, 5, 20},
      {25, 4, 21, 4, 21},  // ends on row 24: stays
      {50, 40, 30, 20, 30},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.height);
    m.ctx.screenLines = k.lines;
    m.pc.video.setLines(k.lines);
    ASSERT_EQ(Open(1, "Tall", 10, k.row, 30, k.height), 1);
    ASSERT_EQ(m.run([&] { ActivateWindow(m.ctx, 1); }), Outcome::Returned);
    EXPECT_EQ(W(1).row, k.wantRow);
    EXPECT_EQ(W(1).height, k.wantHeight);
    const int bottom = k.wantRow + k.wantHeight - 1;
    EXPECT_EQ(CharAt(video(), k.wantRow, 10), 0xDA);
    EXPECT_EQ(CharAt(video(), bottom, 10), 0xC0);
    EXPECT_EQ(CharAt(video(), bottom, 39), 0xD9);
    EXPECT_NE(CharAt(video(), bottom + 1, 10), 0xB3);
    ASSERT_EQ(m.run([&] { CloseWindow(m.ctx, 1); }), Outcome::Returned);
  }
}

TEST_F(WindowsTest, ActivatingTheLowerOfTwoOverlappingWindowsRedrawsIt) {
  // Window 1 covers columns 10-39, rows 5-14; window 2 columns 25-64, rows
  // 8-17, its title on row 8 from column 41, outside window 1.
  ASSERT_EQ(Open(1, "One", 10, 5, 30, 10, 0), 1);
  ASSERT_EQ(Open(2, "Two", 25, 8, 40, 10, 0), 2);
  ASSERT_EQ(m.run([&] {
              ActivateWindow(m.ctx, 1);
              ActivateWindow(m.ctx, 2);
            }),
            Outcome::Returned);
  // Column 39 is window 1's right side, now under the blank interior of window 2. Later the same
  // cell must show the side again, which a mere change of title colours could not bring about.
  EXPECT_EQ(CharAt(video(), 10, 39), ' ');
  EXPECT_EQ(CharAt(video(), 8, 25), 0xDA);
  EXPECT_EQ(AttrAt(video(), 5, 23), kInactiveTitle);
  EXPECT_EQ(AttrAt(video(), 8, 43), kActiveTitle);

  ASSERT_EQ(m.run([&] { ActivateWindow(m.ctx, 1); }), Outcome::Returned);
  EXPECT_EQ(m.ctx.windows.currentWindow, 1);
  // The activated window moves to the top and the other drops below it; the count stays at two,
  // with no second entry for window 1.
  EXPECT_EQ(m.ctx.windows.windowStack[1], 2);
  EXPECT_EQ(m.ctx.windows.windowStack[2], 1);
  // Window 1 is complete again, on top of window 2.
  EXPECT_EQ(CharAt(video(), 10, 39), 0xB3);
  EXPECT_EQ(CharAt(video(), 14, 39), 0xD9);
  EXPECT_EQ(CharAt(video(), 8, 25), ' ');
  EXPECT_EQ(RowText(video(), 5, 21, 27), "< One >");
  EXPECT_EQ(AttrAt(video(), 5, 23), kActiveTitle);
  // Window 2 keeps its visible part, its title now inactive.
  EXPECT_EQ(RowText(video(), 8, 41, 47), "< Two >");
  EXPECT_EQ(AttrAt(video(), 8, 43), kInactiveTitle);
  EXPECT_EQ(CharAt(video(), 8, 64), 0xBF);
  EXPECT_EQ(CharAt(video(), 17, 40), 0xC4);
}

TEST_F(WindowsTest, ActivatingAWindowNothingOverlapsOnlyRecolorsTitles) {
  ASSERT_EQ(Open(1, "Left", 2, 3, 20, 8, 0), 1);
  ASSERT_EQ(Open(2, "Right", 40, 3, 20, 8, 0), 2);
  ASSERT_EQ(m.run([&] {
              ActivateWindow(m.ctx, 1);
              ActivateWindow(m.ctx, 2);
            }),
            Outcome::Returned);
  // Something drawn inside window 1 meanwhile stays: no complete redraw.
  m.pc.video.setCell(0, 5, 5, pc::MakeCell('#', 0x4E));
  ASSERT_EQ(m.run([&] { ActivateWindow(m.ctx, 1); }), Outcome::Returned);
  // This is the cell set above, as setCell counts from 0 and CharAt from 1. It lies inside window
  // 1, so a redraw of the interior would have wiped it out.
  EXPECT_EQ(CharAt(video(), 6, 6), '#');
  EXPECT_EQ(AttrAt(video(), 3, 9), kActiveTitle);
  EXPECT_EQ(AttrAt(video(), 3, 47), kInactiveTitle);
  EXPECT_EQ(m.ctx.windows.currentWindow, 1);
  // Activating the current window or a free slot does nothing.
  const auto before = Page();
  ASSERT_EQ(m.run([&] {
              ActivateWindow(m.ctx, 1);
              ActivateWindow(m.ctx, 5);
            }),
            Outcome::Returned);
  EXPECT_EQ(Page(), before);
  EXPECT_EQ(m.ctx.windows.windowCount, 2);
}

TEST_F(WindowsTest, ClosingTheOnlyWindowShadesItAndLeavesTheMouseHidden) {
  // The pattern under the window is not brought back: closing paints the rectangle, columns 20 to
  // 62 and rows 4 to 16, with the shade character, and the row below keeps its attribute.
  FillPattern();
  ASSERT_EQ(Open(1, "Byte Coder", 20, 4, 43, 13), 1);
  ASSERT_EQ(m.run([&] {
              MouseCursor(m.ctx, 1);
              ActivateWindow(m.ctx, 1);
            }),
            Outcome::Returned);
  ASSERT_TRUE(m.pc.mouse.cursorShown());
  ASSERT_EQ(m.run([&] { CloseWindow(m.ctx, 1); }), Outcome::Returned);
  EXPECT_EQ(m.ctx.windows.currentWindow, 0);
  EXPECT_EQ(m.ctx.windows.windowCount, 0);
  EXPECT_EQ(W(1).state, 0);
  // With no window left, nothing shows the cursor again after the close, so the caller has to do
  // it. In the next test the window below does so.
  EXPECT_FALSE(m.pc.mouse.cursorShown());
  for (int r = 4; r <= 16; ++r)
    for (int c = 20; c <= 62; ++c) {
      EXPECT_EQ(CharAt(video(), r, c), 0xB1) << r << "," << c;
      EXPECT_EQ(AttrAt(video(), r, c), 0x17) << r << "," << c;  // B x 16 + T
    }
  EXPECT_EQ(AttrAt(video(), 17, 20), 0x4E);
  // The slot is free again.
  EXPECT_EQ(Open(1, "Byte Coder", 20, 4, 43, 13), 1);
}

TEST_F(WindowsTest, HidingTheTopWindowRedrawsTheOneBelow) {
  ASSERT_EQ(Open(1, "One", 10, 5, 30, 10, 0), 1);
  ASSERT_EQ(Open(2, "Two", 20, 8, 30, 10, 0), 2);
  ASSERT_EQ(m.run([&] {
              ActivateWindow(m.ctx, 1);
              ActivateWindow(m.ctx, 2);
              // Hiding returns the state to -1, the same as after OpenWindow, so the window can be
              // activated again without a new open and keeps its title and place.
              HideWindow(m.ctx, 2);
            }),
            Outcome::Returned);
  EXPECT_EQ(W(2).state, -1);
  EXPECT_EQ(m.ctx.windows.windowCount, 1);
  EXPECT_EQ(m.ctx.windows.currentWindow, 1);
  // Window 1's side and corner, which window 2 had covered, are back.
  EXPECT_EQ(CharAt(video(), 10, 39), 0xB3);
  EXPECT_EQ(CharAt(video(), 14, 39), 0xD9);
  EXPECT_EQ(AttrAt(video(), 5, 23), kActiveTitle);
  // Window 2's rectangle outside window 1 is shaded.
  EXPECT_EQ(CharAt(video(), 16, 45), 0xB1);
  // The new current window's title brings the mouse cursor back.
  EXPECT_TRUE(m.pc.mouse.cursorShown());
  // A hidden window can come back.
  ASSERT_EQ(m.run([&] { ActivateWindow(m.ctx, 2); }), Outcome::Returned);
  EXPECT_EQ(m.ctx.windows.windowStack[2], 2);
  EXPECT_EQ(RowText(video(), 8, 31, 37), "< Two >");
}

// Only a window on the screen is drawn: drawing a reserved or free slot
// would mark it shown without a place on the stack, and activating it then
// took the place of the window on top.
TEST_F(WindowsTest, DrawingAWindowNotOnTheScreenChangesNothing) {
  FillPattern();
  ASSERT_EQ(Open(1, "One", 5, 3, 20, 8), 1);
  ASSERT_EQ(m.run([&] { ActivateWindow(m.ctx, 1); }), Outcome::Returned);
  ASSERT_EQ(Open(2, "Two", 40, 10, 20, 8), 2);
  const auto before = Page();
  // Both calls must be refused on the state alone, since both numbers are within the table. The
  // activation further down then shows that window 2 gets its own place above window 1.
  ASSERT_EQ(m.run([&] {
              DrawWindow(m.ctx, 2, 0);  // reserved
              DrawWindow(m.ctx, 3, 0);  // free
            }),
            Outcome::Returned);
  EXPECT_EQ(W(2).state, -1);
  EXPECT_EQ(W(3).state, 0);
  EXPECT_EQ(Page(), before) << ScreenDump(video());

  ASSERT_EQ(m.run([&] { ActivateWindow(m.ctx, 2); }), Outcome::Returned);
  const auto& table = m.ctx.windows;
  EXPECT_EQ(table.windowCount, 2);
  EXPECT_EQ(table.windowStack[1], 1);
  EXPECT_EQ(table.windowStack[2], 2);
  EXPECT_EQ(table.currentWindow, 2);
  EXPECT_EQ(RowText(video(), 3, 11, 17), "< One >");
  EXPECT_EQ(AttrAt(video(), 3, 11), kInactiveTitle);
  EXPECT_EQ(RowText(video(), 10, 46, 52), "< Two >");
  EXPECT_EQ(AttrAt(video(), 10, 46), kActiveTitle);
}

TEST_F(WindowsTest, HitTestFindsTheTopWindowAndHonoursModality) {
  ASSERT_EQ(Open(1, "One", 10, 5, 30, 10, 0), 1);
  ASSERT_EQ(Open(2, "Two", 20, 8, 30, 10, 0), 2);
  ASSERT_EQ(m.run([&] {
              ActivateWindow(m.ctx, 1);
              ActivateWindow(m.ctx, 2);
            }),
            Outcome::Returned);
  struct Case {
    int column, row;
    int kind, window, area;
  };
  // The area is 256 in the interior and 0 on the frame. Window 2 covers columns 20 to 49, so
  // column 49 is its side and column 50 is outside. A miss gives 0 in the three fields.
  const Case nonModal[] = {
      {25, 10, 1, 2, 256},  // where both lie: the top one
      {12, 6, 1, 1, 256},
      {10, 5, 1, 1, 0},    // on window 1's frame
      {49, 12, 1, 2, 0},   // on window 2's right side
      {50, 12, 0, 0, 0},   // just outside
      {5, 20, 0, 0, 0},
  };
  for (const Case& k : nonModal) {
    SCOPED_TRACE(std::to_string(k.column) + "," + std::to_string(k.row));
    m.ctx.mouseColumn = k.column;
    m.ctx.mouseRow = k.row;
    // Stale values go in first, so a field that the hit test failed to set would show.
    m.ctx.currentEvent.kindField = 7;
    m.ctx.currentEvent.hotKeyField = 'Q';
    HitTestWindows(m.ctx);
    EXPECT_EQ(+m.ctx.currentEvent.kindField, k.kind);
    EXPECT_EQ(+m.ctx.currentEvent.windowField, k.window);
    EXPECT_EQ(+m.ctx.currentEvent.areaField, k.area);
    EXPECT_EQ(+m.ctx.currentEvent.hotKeyField, ' ');
  }
  // With a modal current window, presses over the other window are not reported.
  m.ctx.windows.windows[2].flags = kModal;
  m.ctx.mouseColumn = 12;
  m.ctx.mouseRow = 6;
  // Column 12, row 6 belongs to window 1 alone and gave a hit above; the flag on window 2 now
  // turns the same press into a miss.
  HitTestWindows(m.ctx);
  EXPECT_EQ(+m.ctx.currentEvent.kindField, 0);
  EXPECT_EQ(+m.ctx.currentEvent.windowField, 0);
  m.ctx.mouseColumn = 30;
  m.ctx.mouseRow = 12;
  HitTestWindows(m.ctx);
  EXPECT_EQ(+m.ctx.currentEvent.kindField, 1);
  EXPECT_EQ(+m.ctx.currentEvent.windowField, 2);
}

TEST(PointInRectTest, HalfOpenRectangle) {
  // The left and top edges belong to the rectangle, but left + width and top + height do not: 10 +
  // 4 = 14 is already outside. A width of 0 therefore contains no point, not even its own corner.
  struct Case {
    int x, y;
    bool inside;
  };
  // left 10, top 5, width 4, height 3: columns 10-13, rows 5-7.
  const Case cases[] = {{10, 5, true}, {13, 7, true}, {14, 5, false}, {10, 8, false},
                        {9, 6, false},  {12, 4, false}, {11, 6, true}};
  for (const Case& k : cases) EXPECT_EQ(PointInRect(k.x, k.y, 10, 5, 4, 3), k.inside) << k.x << "," << k.y;
  EXPECT_FALSE(PointInRect(10, 5, 10, 5, 0, 3));
}

TEST_F(WindowsTest, OverlapNeedsACornerInsideTheOther) {
  struct Case {
    const char* name;
    int a[4], b[4];  // column, row, width, height
    bool overlap;
  };
  // A shared cell is enough: the first window of "touching corner" ends at column 19, row 9, where
  // the second starts. "side by side" ends at column 19 and goes on at 20, so they share nothing.
  // "a inside b" needs the corners of both windows to be tried.
  const Case cases[] = {
      {"corner inside", {10, 5, 30, 10}, {20, 8, 30, 10}, true},
      {"b inside a", {10, 5, 30, 10}, {15, 7, 5, 3}, true},
      {"a inside b", {15, 7, 5, 3}, {10, 5, 30, 10}, true},
      {"touching corner", {10, 5, 10, 5}, {19, 9, 5, 5}, true},
      {"side by side", {10, 5, 10, 5}, {20, 5, 10, 5}, false},
      {"apart", {2, 3, 20, 8}, {40, 3, 20, 8}, false},
      // A cross: each pierces the other, no corner inside.
      {"cross", {10, 8, 30, 4}, {20, 5, 6, 12}, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // The records are written straight into the table, since only position and size matter here.
    // The fields after the title are column, row, width, height, flags, state and style.
    m.ctx.windows.windows[3] = {"a", k.a[0], k.a[1], k.a[2], k.a[3], 0, -1, 1};
    m.ctx.windows.windows[4] = {"b", k.b[0], k.b[1], k.b[2], k.b[3], 0, -1, 1};
    EXPECT_EQ(WindowsOverlap(m.ctx, 3, 4), k.overlap);
    EXPECT_EQ(WindowsOverlap(m.ctx, 4, 3), k.overlap);
  }
}

class DesktopTest : public ::testing::TestWithParam<int> {};

TEST_P(DesktopTest, LayoutForEachLineCount) {
  const int lines = GetParam();
  Machine m;
  m.useDefaults();
  // Only the context is given the line count; DrawDesktop must set the video to match. ReadMenus
  // runs before it because the bars get their titles from the menu table.
  m.ctx.screenLines = lines;
  ASSERT_EQ(m.run([&] {
              ReadMenus(m.ctx);
              DrawDesktop(m.ctx, 3, 0xB0);
            }),
            Outcome::Returned);
  const pc::Video& v = m.pc.video;
  EXPECT_EQ(v.lines(), lines);
  EXPECT_EQ(RowText(v, 2), "\xD5" + std::string(78, '\xCD') + "\xB8");
  // The menu bar takes row 1, the bottom bar row lines - 1 and the message line the last row. With
  // 25 lines the frame runs from row 2 to 23 and the fill from 3 to 22.
  for (int r = 3; r <= lines - 3; ++r)
    ASSERT_EQ(RowText(v, r), "\xB3" + std::string(78, '\xB0') + "\xB3") << r << "\n" << ScreenDump(v);
  EXPECT_EQ(RowText(v, lines - 2), "\xD4" + std::string(78, '\xCD') + "\xBE");
  for (int r = 2; r <= lines - 2; ++r)
    for (int c : {1, 2, 40, 80}) EXPECT_EQ(AttrAt(v, r, c), 0x17) << r << "," << c;
  // The menu bar and the bottom bar in T on B, the message line blank.
  EXPECT_NE(RowText(v, 1), std::string(80, ' '));
  EXPECT_NE(RowText(v, lines - 1), std::string(80, ' '));
  EXPECT_EQ(AttrAt(v, 1, 1), 0x17);
  EXPECT_EQ(AttrAt(v, lines - 1, 1), 0x17);
  EXPECT_EQ(RowText(v, lines), std::string(80, ' '));
  for (int c : {1, 40, 80}) EXPECT_EQ(AttrAt(v, lines, c), 0x17);
  EXPECT_FALSE(v.cursorVisible());
  // The mouse is limited to the screen's rows and shown.
  EXPECT_EQ(m.pc.mouse.minY(), 0);
  // The mouse counts 8 units to a text row, so 25 lines give 24 x 8 = 192, the top of the last
  // row.
  EXPECT_EQ(m.pc.mouse.maxY(), (lines - 1) * 8);
  EXPECT_TRUE(m.pc.mouse.cursorShown());
}

INSTANTIATE_TEST_SUITE_P(Lines, DesktopTest, ::testing::Values(25, 43, 50));

TEST_F(WindowsTest, DesktopFillAndStyleAreTheCallers) {
  ASSERT_EQ(m.run([&] {
              ReadMenus(m.ctx);
              DrawDesktop(m.ctx, 0, ' ');
            }),
            Outcome::Returned);
  EXPECT_EQ(RowText(video(), 2, 1, 2), "\xDA\xC4");
  EXPECT_EQ(RowText(video(), 10, 1, 3), "\xB3  ");
}

TEST_F(WindowsTest, RedrawAllPaintsTheDesktopAndEveryWindowOnTheStack) {
  ASSERT_EQ(Open(1, "One", 10, 5, 30, 10, 0), 1);
  ASSERT_EQ(Open(2, "Two", 20, 8, 30, 10, 0), 2);
  ASSERT_EQ(m.run([&] {
              ReadMenus(m.ctx);
              DrawDesktop(m.ctx, 3, 0xB0);
              ActivateWindow(m.ctx, 2);
              ActivateWindow(m.ctx, 1);
            }),
            Outcome::Returned);
  const auto drawn = Page();
  FillPattern();
  m.pc.mouse.hide();
  // RedrawAll is given no style or fill, so the page matches only if it uses those of the last
  // DrawDesktop, 3 and 0xB0. The windows overlap, so it must also draw from the bottom of the
  // stack up: window 2 first, then window 1 over it.
  ASSERT_EQ(m.run([&] { RedrawAll(m.ctx); }), Outcome::Returned);
  EXPECT_EQ(Page(), drawn) << ScreenDump(video());
}

}  // namespace
}  // namespace quorbit::test
