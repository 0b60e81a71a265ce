/*
 * Drives the menus with scripted keyboard and mouse input and compares video memory with the
 * expected cells. Each test that needs input queues its steps on m.device first; Desktop1 then
 * runs GetEvent, which plays them until a key or a command comes back. Lambdas queued with then
 * run in the middle of this and copy out what an open menu shows, since the screen is restored by
 * the time the checks run. Chosen commands arrive in the commands list through the runCommand
 * hook. A script that chooses no command needs a last key such as x to end the loop.
 */
#include "ui/menus.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "pc/scan_codes.h"
#include "support/harness.h"
#include "support/screen_reader.h"
#include "ui/events.h"

namespace quorbit::test {
namespace {

// Colours 7, 1, 1, 4: the bars T on B, an open title B on T, hot letters
// T + 8 on B, the selected item B on C.
constexpr std::uint8_t kBar = 0x17;
// Time for the program to take in the last input and come to rest.
constexpr int kSettle = 10000;
// A button held down this long is seen held before it is released.
constexpr int kHold = 1500;
// An attribute holds the background in its high four bits and the foreground in the low four. With
// T = 7, B = 1 and C = 4, the bar is 1 x 16 + 7 = 0x17, the open title 7 x 16 + 1 = 0x71 and a hot
// letter 1 x 16 + 15 = 0x1F.
constexpr std::uint8_t kOpenTitle = 0x71;
constexpr std::uint8_t kHot = 0x1F;
constexpr std::uint8_t kSelected = 0x41;
constexpr std::uint8_t kSelectedHot = 0x4F;

std::string Padded(std::string text, std::size_t width) {
  // resize cuts as well as pads, so a width below the text's length would drop its end without
  // notice; the widths used here, 67 and 79, exceed the messages.
  text.resize(width, ' ');
  return text;
}

class MenusTest : public ::testing::Test {
 protected:
  MenusTest() {
    // The order matters: the titles come from the table that ReadMenus fills, and the bars are
    // drawn last so that they lie on top of the backdrop.
    m.useDefaults();
    ReadMenus(m.ctx);
    // A desktop of distinct cells under the bars, so leftovers show.
    PaintBackdrop(m);
    DrawMenuBar(m.ctx, 0);
    m.ctx.hooks.runCommand = [this](Context&, const std::string& command) { commands.push_back(command); };
  }

  // Rows 2 to 25 and row 1 up to the clock.
  std::vector<std::uint16_t> Desktop() const {
    // cell() counts from 0, while Row and Attr count from 1. The top row gives 67 cells and the
    // other 24 rows give 80, so a snapshot has 1987 cells and two of them compare as whole
    // vectors.
    std::vector<std::uint16_t> cells;
    for (int r = 0; r < 25; ++r)
      for (int c = 0; c < (r == 0 ? 67 : 80); ++c) cells.push_back(m.pc.video.cell(0, c, r));
    return cells;
  }
  std::string Row(int row, int from, int to) const { return RowText(m.pc.video, row, from, to); }
  std::uint8_t Attr(int row, int column) const { return AttrAt(m.pc.video, row, column); }

  // The desktop's event loop until it hands back a key or a command.
  Outcome Desktop1() {
    m.device.elapse(kSettle);
    return m.run([&] { GetEvent(m.ctx, 1); });
  }

  Machine m;
  std::vector<std::string> commands;
};

TEST_F(MenusTest, ReadMenusFillsTheTablesFromTheDefinitionLines) {
  const MenuTable& t = m.ctx.menus;
  ASSERT_EQ(t.menuCount, 5);
  // Item 0 is the menu's title and the items proper count from 1. Menus 4 and 5 are the titles on
  // the bottom bar, which have neither items nor a hot letter.
  struct Entry {
    int menu, item;
    const char* text;
    const char* hot;
    const char* message;
  };
  const Entry entries[] = {
      {1, 0, "General", "G", "General Options"},
      {1, 1, "Help", "H", "Display Help Index"},
      {1, 2, "Calendar", "C", "Display 6 Month Calendar"},
      {1, 3, "dos-command Line", "L", "Execute DOS-Command"},
      {1, 4, "dos-Shell", "S", "Call COMMAND.COM"},
      {1, 5, "Quit", "Q", "End Program"},
      {2, 0, "Convert", "C", "Change Bases"},
      {2, 1, "Calculate base", "C", "Change Bases"},
      {2, 2, "Ascii list", "A", "ASCII Character Lists"},
      {2, 3, "Scan codes", "S", "Function Key Scan Codes"},
      {2, 4, "Byte coder", "B", "Code an Attribute Byte"},
      {3, 0, "Settings", "S", "Change Program Settings"},
      {3, 1, "Color scheme", "C", "Change Colors"},
      {3, 2, "Mouse speed", "M", "Select Mouse Speed"},
      {4, 0, "F1 Help", "", "Display Help Index"},
      {5, 0, "F2 Quit", "", "End Program"},
  };
  for (const Entry& e : entries) {
    EXPECT_EQ(t.menuText[e.menu][e.item], e.text) << e.menu << "," << e.item;
    EXPECT_EQ(t.menuHot[e.menu][e.item], e.hot) << e.menu << "," << e.item;
    EXPECT_EQ(t.menuMessage[e.menu][e.item], e.message) << e.menu << "," << e.item;
  }
  // Each menu ends at its empty line; nothing is read beyond the table.
  for (auto [menu, count] : {std::pair{1, 5}, {2, 4}, {3, 2}, {4, 0}, {5, 0}}) {
    EXPECT_FALSE(t.menuText[menu][count].empty()) << menu;
    EXPECT_TRUE(t.menuText[menu][count + 1].empty()) << menu;
  }
  EXPECT_TRUE(t.menuText[6][0].empty());
}

// Titles do not take part, capitals match like small letters, and a letter without an item comes
// back unchanged. So c gives Color scheme of menu 3 ahead of Calculate base and Calendar, s gives
// Scan codes although the title Settings has an S too, and g, the letter of the title General
// alone, gives g.
TEST_F(MenusTest, FindHotCommandSearchesTheMenusFromTheLast) {
  const std::pair<const char*, const char*> cases[] = {
      {"c", "Color scheme"}, {"s", "Scan codes"},  {"h", "Help"},        {"l", "dos-command Line"},
      {"q", "Quit"},         {"a", "Ascii list"},  {"b", "Byte coder"},  {"m", "Mouse speed"},
      {"C", "Color scheme"}, {"A", "Ascii list"},  {"z", "z"},           {"g", "g"},
      {"1", "1"},
  };
  for (auto [letter, label] : cases) EXPECT_EQ(FindHotCommand(m.ctx, letter), label) << letter;
}

TEST_F(MenusTest, DrawMenuBarPutsTheTitlesAtTheirBarColumns) {
  EXPECT_EQ(Row(1, 1, 30), "General  Convert  Settings    ");
  EXPECT_EQ(Row(24, 1, 20), "F1 Help  F2 Quit    ");
  EXPECT_EQ(Row(24, 21, 80), std::string(60, ' '));
  for (int c = 1; c <= 80; ++c) {
    EXPECT_EQ(Attr(1, c), kBar) << c;
    EXPECT_EQ(Attr(24, c), kBar) << c;
  }
  DrawMenuBar(m.ctx, 1);
  for (int c : {1, 10, 19}) EXPECT_EQ(Attr(1, c), kHot) << c;
  for (int c : {2, 11, 20}) EXPECT_EQ(Attr(1, c), kBar) << c;
  EXPECT_EQ(Attr(24, 1), kBar);  // the bottom titles have no hot letter
  EXPECT_EQ(Row(1, 1, 26), "General  Convert  Settings");
}

// Alt pressed and released alone, and F10, which stands in for it where the
// terminal cannot report a lone Alt.
TEST_F(MenusTest, AltOrF10AloneActivatesTheBarWithoutAPullDown) {
  for (bool f10 : {false, true}) {
    SCOPED_TRACE(f10 ? "F10" : "Alt");
    const auto before = Desktop();
    // The message fills columns 1 to 79 only, so the cell in column 80 must keep what it held
    // before the menu opened.
    const std::string lastCell = Row(25, 80, 80);
    std::string title, message, under;
    std::uint8_t titleAttr = 0, hotAttr = 0;
    auto look = [&] {
      title = Row(1, 1, 8);
      titleAttr = Attr(1, 1);
      hotAttr = Attr(1, 10);
      message = Row(25, 1, 80);
      under = Row(2, 1, 30);
    };
    if (f10) {
      m.device.scan(pc::kScanF10);
    } else {
      // 8 is the Alt bit of the BIOS shift state and 0 means that no shift key is down. A key
      // between the two would make this an Alt combination.
      m.device.shift(8).shift(0);
    }
    // Escape closes the menu but does not end the event loop, so x follows. Finding it in lastKey
    // afterwards proves that the menus no longer take the input.
    m.device.then(look).key('\x1b').key('x');
    ASSERT_EQ(Desktop1(), Outcome::Returned);
    EXPECT_EQ(title, "General ");
    EXPECT_EQ(titleAttr, kOpenTitle);
    EXPECT_EQ(hotAttr, kHot);  // the other titles show their hot letters
    EXPECT_EQ(message, Padded("General Options", 79) + lastCell);
    EXPECT_EQ(under, RowText(m.pc.video, 2, 1, 30));  // no pull-down
    EXPECT_EQ(m.ctx.lastKey, "x");
    EXPECT_TRUE(commands.empty());
    EXPECT_EQ(Desktop(), before) << ScreenDump(m.pc.video);
  }
}

TEST_F(MenusTest, DownOrEnterOpensTheActiveTitleWithItsFirstItem) {
  for (int key : {0, int{'\r'}}) {
    SCOPED_TRACE(key ? "Enter" : "Down");
    std::string first, second, message;
    std::uint8_t firstAttr = 0, hotAttr = 0;
    m.device.scan(pc::kScanF10);
    if (key) {
      m.device.key(static_cast<char>(key));
    } else {
      m.device.scan(pc::kScanDown);
    }
    m.device.then([&] {
      // The frame's top line is on row 2, so item n is on row n + 2. The pull-down is 20 columns
      // wide: 16 for its longest item, dos-command Line, plus a blank and a side at each end.
      // Column 3 holds the hot letter and column 4 shows the plain selection.
      first = Row(3, 1, 20);
      firstAttr = Attr(3, 4);
      hotAttr = Attr(3, 3);
      second = Row(4, 1, 20);
      message = Row(25, 1, 67);
    });
    m.device.key('\x1b').key('x');
    ASSERT_EQ(Desktop1(), Outcome::Returned);
    EXPECT_EQ(first, "\xB3 Help             \xB3");
    EXPECT_EQ(firstAttr, kSelected);
    EXPECT_EQ(hotAttr, kSelectedHot);
    EXPECT_EQ(second, "\xB3 Calendar         \xB3");
    EXPECT_EQ(message, Padded("Display Help Index", 67));
    EXPECT_TRUE(commands.empty());
  }
}

TEST_F(MenusTest, AltCThenAChoosesAsciiList) {
  std::string box[6], message;
  const auto before = Desktop();
  std::uint8_t selected = 0, hot = 0;
  m.device.altKey('c').then([&] {
    for (int r = 0; r < 6; ++r) box[r] = Row(2 + r, 10, 27);
    message = Row(25, 1, 67);
    selected = Attr(3, 12);
    hot = Attr(4, 12);
  });
  m.device.key('a');
  ASSERT_EQ(Desktop1(), Outcome::Returned);
  EXPECT_EQ(box[0], "\xDA" + std::string(16, '\xC4') + "\xBF");
  EXPECT_EQ(box[1], "\xB3 Calculate base \xB3");
  EXPECT_EQ(box[2], "\xB3 Ascii list     \xB3");
  EXPECT_EQ(box[3], "\xB3 Scan codes     \xB3");
  EXPECT_EQ(box[4], "\xB3 Byte coder     \xB3");
  EXPECT_EQ(box[5], "\xC0" + std::string(16, '\xC4') + "\xD9");
  EXPECT_EQ(message, Padded("Change Bases", 67));
  EXPECT_EQ(selected, kSelectedHot);  // the C of "Calculate base" on the selection
  EXPECT_EQ(hot, kHot);
  ASSERT_EQ(commands, std::vector<std::string>{"Ascii list"});
  EXPECT_EQ(CommandText(m.ctx), "Ascii list");
  // The unary plus hands the macro a promoted copy of the field, so a byte is printed as a number
  // in a failure message and not as a character.
  EXPECT_EQ(+m.ctx.currentEvent.kindField, 3);
  EXPECT_EQ(+m.ctx.currentEvent.hotKeyField, ' ');
  EXPECT_EQ(Desktop(), before) << ScreenDump(m.pc.video);
}

TEST_F(MenusTest, TheScreenIsAsBeforeWhenTheMenusClose) {
  const auto before = Desktop();
  m.device.altKey('c').scan(pc::kScanDown).scan(pc::kScanRight).key('\x1b').key('x');
  ASSERT_EQ(Desktop1(), Outcome::Returned);
  EXPECT_TRUE(commands.empty());
  EXPECT_EQ(Desktop(), before) << ScreenDump(m.pc.video);
}

TEST_F(MenusTest, LeftAndRightGoRoundTheTopMenusAndLimitTheItem) {
  std::string settingsItem, message;
  // This cell is inside General's pull-down but left of the one for Settings, which starts in
  // column 19, so it must show the backdrop again while Settings is open.
  const std::uint8_t underGeneral = CharAt(m.pc.video, 3, 2);
  std::uint8_t settingsAttr = 0, generalRow3 = 0;
  // Up from Help wraps to Quit (item 5); Left from General is Settings,
  // where item 5 becomes its last item, Mouse speed.
  m.device.altKey('g').scan(pc::kScanUp).scan(pc::kScanLeft).then([&] {
    settingsItem = Row(4, 20, 33);
    settingsAttr = Attr(4, 22);
    message = Row(25, 1, 67);
    generalRow3 = CharAt(m.pc.video, 3, 2);
  });
  m.device.key('\r');
  ASSERT_EQ(Desktop1(), Outcome::Returned);
  EXPECT_EQ(settingsItem, " Mouse speed  ");
  EXPECT_EQ(settingsAttr, kSelected);
  EXPECT_EQ(message, Padded("Select Mouse Speed", 67));
  EXPECT_EQ(generalRow3, underGeneral);  // General's pull-down is gone
  ASSERT_EQ(commands, std::vector<std::string>{"Mouse speed"});

  // Right from Settings goes round to General, keeping item 2.
  commands.clear();
  m.device.altKey('s').scan(pc::kScanDown).scan(pc::kScanRight).key('\r');
  ASSERT_EQ(Desktop1(), Outcome::Returned);
  ASSERT_EQ(commands, std::vector<std::string>{"Calendar"});
}

TEST_F(MenusTest, UpAndDownWrapRound) {
  // A menu opens on item 1. In Convert, Up goes to item 4 and a Down after it comes back to 1.
  // Five Downs through General's five items end where they began, and three through the two items
  // of Settings go 2, 1, 2 and stop at Mouse speed.
  struct Case {
    char menu;
    std::vector<int> scans;
    const char* chosen;
  };
  const Case cases[] = {
      {'c', {pc::kScanUp}, "Byte coder"},
      {'c', {pc::kScanUp, pc::kScanDown}, "Calculate base"},
      {'g', std::vector<int>(5, pc::kScanDown), "Help"},
      {'s', std::vector<int>(3, pc::kScanDown), "Mouse speed"},
  };
  for (const Case& c : cases) {
    commands.clear();
    m.device.altKey(c.menu);
    for (int s : c.scans) m.device.scan(s);
    m.device.key('\r');
    ASSERT_EQ(Desktop1(), Outcome::Returned);
    EXPECT_EQ(commands, std::vector<std::string>{c.chosen}) << c.menu << " " << c.scans.size();
  }
}

TEST_F(MenusTest, MessageLineLeavesNoRemainsOfALongerText) {
  std::vector<std::string> messages;
  std::vector<std::uint8_t> attributes;
  auto look = [&] {
    messages.push_back(Row(25, 1, 67));
    for (int c = 1; c <= 67; ++c) attributes.push_back(Attr(25, c));
  };
  // Help, Calendar, dos-command Line: 18, 24, then 19 characters.
  m.device.altKey('g').then(look).scan(pc::kScanDown).then(look).scan(pc::kScanDown).then(look);
  m.device.key('\x1b').key('x');
  ASSERT_EQ(Desktop1(), Outcome::Returned);
  ASSERT_EQ(messages.size(), 3u);
  EXPECT_EQ(messages[0], Padded("Display Help Index", 67));
  EXPECT_EQ(messages[1], Padded("Display 6 Month Calendar", 67));
  // The text before this one is five characters longer, so without clearing, "endar" would still
  // stand behind it.
  EXPECT_EQ(messages[2], Padded("Execute DOS-Command", 67));
  EXPECT_EQ(attributes, std::vector<std::uint8_t>(3 * 67, kBar));
}

TEST_F(MenusTest, ClickOnTheThirdTitlesAreaOpensSettings) {
  std::string title, first;
  std::uint8_t titleAttr = 0;
  // Settings ends in column 26, yet column 30 still opens it: the last title's area reaches beyond
  // its text. Column 40, in the next test, is outside.
  m.device.click(30, 1).then([&] {
    title = Row(1, 19, 27);
    titleAttr = Attr(1, 19);
    first = Row(3, 19, 34);
  });
  m.device.key('\x1b').key('x');
  ASSERT_EQ(Desktop1(), Outcome::Returned);
  EXPECT_EQ(title, "Settings ");
  EXPECT_EQ(titleAttr, kOpenTitle);
  EXPECT_EQ(first, "\xB3 Color scheme \xB3");
  EXPECT_TRUE(commands.empty());
}

TEST_F(MenusTest, ClickBeyondTheTitlesLeavesWithoutACommand) {
  const auto before = Desktop();
  m.device.click(40, 1).key('x');
  ASSERT_EQ(Desktop1(), Outcome::Returned);
  EXPECT_EQ(m.ctx.lastKey, "x");
  EXPECT_TRUE(commands.empty());
  EXPECT_EQ(Desktop(), before) << ScreenDump(m.pc.video);
}

TEST_F(MenusTest, ClickOutsideAnOpenPullDownClosesIt) {
  for (auto [column, row] : {std::pair{50, 12}, {30, 24}}) {
    const auto before = Desktop();
    m.device.altKey('g').click(column, row).key('x');
    ASSERT_EQ(Desktop1(), Outcome::Returned) << column << "," << row;
    EXPECT_EQ(m.ctx.lastKey, "x");
    EXPECT_TRUE(commands.empty());
    EXPECT_EQ(Desktop(), before) << ScreenDump(m.pc.video);
  }
}

TEST_F(MenusTest, PressOnConvertDragToByteCoderAndReleaseChoosesIt) {
  std::uint8_t duringDrag = 0;
  // The button is held a while on the title before the drag begins.
  m.device.mouseMove(12, 1).press().elapse(kHold).mouseMove(12, 4).mouseMove(13, 6).then([&] {
    // Row 4 is Ascii list and row 6 Byte coder, so the selection has to follow the pointer. Column
    // 14 is read because it holds neither the hot letter, in column 12, nor the pointer, in column
    // 13.
    duringDrag = Attr(6, 14);
  });
  m.device.release();
  ASSERT_EQ(Desktop1(), Outcome::Returned);
  EXPECT_EQ(duringDrag, kSelected);
  EXPECT_EQ(commands, std::vector<std::string>{"Byte coder"});
  EXPECT_EQ(+m.ctx.currentEvent.kindField, 3);
}

TEST_F(MenusTest, PressAndReleaseOnTheTitleOpensItAndWaits) {
  std::string first;
  std::uint8_t firstAttr = 0;
  m.device.mouseMove(12, 1).press().elapse(kHold).release().then([&] {
    first = Row(3, 10, 27);
    firstAttr = Attr(3, 13);
  });
  m.device.key('\x1b').key('x');
  ASSERT_EQ(Desktop1(), Outcome::Returned);
  EXPECT_EQ(first, "\xB3 Calculate base \xB3");
  EXPECT_EQ(firstAttr, kSelected);
  EXPECT_TRUE(commands.empty());
}

TEST_F(MenusTest, ClickOnAnItemChoosesIt) {
  m.device.click(3, 1).click(5, 5);
  ASSERT_EQ(Desktop1(), Outcome::Returned);
  EXPECT_EQ(commands, std::vector<std::string>{"dos-command Line"});
}

TEST_F(MenusTest, ClickOnF2QuitGivesThatCommandWithoutAPullDown) {
  const auto before = Desktop();
  std::vector<std::uint16_t> during;
  // Replaces the fixture's hook to take a snapshot at the moment the command runs: the screen must
  // be restored by then, not only once the loop returns. It refers to locals, so it must not be
  // called after this test body.
  m.ctx.hooks.runCommand = [&](Context&, const std::string& command) {
    commands.push_back(command);
    during = Desktop();
  };
  m.device.click(12, 24);
  ASSERT_EQ(Desktop1(), Outcome::Returned);
  EXPECT_EQ(commands, std::vector<std::string>{"F2 Quit"});
  EXPECT_EQ(CommandText(m.ctx), "F2 Quit");
  EXPECT_EQ(+m.ctx.currentEvent.kindField, 3);
  EXPECT_EQ(during, before) << ScreenDump(m.pc.video);
}

TEST_F(MenusTest, ClickOnTheBottomBarBeyondItsTitlesDoesNothing) {
  // F2 Quit fills columns 10 to 16, but its area takes in the two blanks behind it: column 18
  // still gives the command and column 19 does not.
  m.device.click(19, 24).key('x');
  ASSERT_EQ(Desktop1(), Outcome::Returned);
  EXPECT_TRUE(commands.empty());
  EXPECT_EQ(m.ctx.lastKey, "x");

  m.device.click(18, 24);
  ASSERT_EQ(Desktop1(), Outcome::Returned);
  EXPECT_EQ(commands, std::vector<std::string>{"F2 Quit"});
}

TEST_F(MenusTest, InsideTheMenusF10LeavesAsAltAgainDoes) {
  for (bool f10 : {false, true}) {
    SCOPED_TRACE(f10 ? "F10" : "Alt");
    m.device.altKey('c');
    if (f10) {
      m.device.scan(pc::kScanF10);
    } else {
      m.device.shift(8).shift(0);
    }
    // Inside the menus a letter that belongs to no item is ignored, as the next test shows with z,
    // so x reaches lastKey only if the menus were really left.
    m.device.key('x');
    ASSERT_EQ(Desktop1(), Outcome::Returned);
    EXPECT_EQ(m.ctx.lastKey, "x");
    EXPECT_TRUE(commands.empty());
  }
}

TEST_F(MenusTest, RightButtonLeavesAndUnknownKeysAreIgnored) {
  // Neither z nor F1 may close the menu or choose anything. The click with button 1 is on row 4,
  // the item Calendar, which a left click would choose; here it only leaves the menu.
  m.device.altKey('g').key('z').scan(pc::kScanF1).click(5, 4, 1).key('x');
  ASSERT_EQ(Desktop1(), Outcome::Returned);
  EXPECT_EQ(m.ctx.lastKey, "x");
  EXPECT_TRUE(commands.empty());
}

}  // namespace
}  // namespace quorbit::test
