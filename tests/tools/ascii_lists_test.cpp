#include "tools/ascii_lists.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "pc/scan_codes.h"
#include "support/harness.h"
#include "support/screen_reader.h"
#include "tool_screens.h"

namespace quorbit::test {
namespace {

const std::string kPrompt1 = "PgDn/Left Mouse for codes 128-255, or Escape/Right Mouse to quit";
const std::string kPrompt2 = "PgUp/Left Mouse for codes 0-127, or Escape/Right Mouse to quit";

class AsciiListsTest : public ToolScenario {
 public:
  AsciiListsTest() : ToolScenario(ShowAsciiLists) {}
  std::string Prompt() { return RowText(m.pc.video, m.ctx.screenLines, 1, 80); }
  // 1 or 2 by the prompt, 0 for neither.
  int Page() {
    const std::string p = Prompt();
    if (p.starts_with(kPrompt1)) return 1;
    if (p.starts_with(kPrompt2)) return 2;
    return 0;
  }
  // After each step of the script, the page then shown.
  std::vector<int> pages;
  void Note() {
    script().then([this] { pages.push_back(Page()); });
  }
};

struct EntryCase {
  int page;
  int row, column;
  std::string text;  // from column on
};

TEST_F(AsciiListsTest, EntriesStandWhereTheyBelong) {
  const EntryCase cases[] = {
      {1, 4, 3, " 0   NUL"},
      {1, 13, 3, " 9   HT "},
      {1, 14, 3, " 10  LF "},
      {1, 4, 13, " 18  DC2"},
      {1, 18, 13, " 32  SPC"},
      {1, 19, 13, " 33  !"},
      {1, 21, 13, " 35  #"},
      {1, 4, 23, " 36  $"},
      {1, 4, 63, " 108 l"},  // one space only in this column
      {1, 21, 63, " 125 }"},
      {1, 4, 71, " 126  ~"},
      {1, 5, 71, " 127  \x7F"},
      {1, 6, 71, "       "},  // the last column has two codes only
      {2, 4, 3, " 128  \x80"},
      {2, 4, 63, " 236  \xEC"},
      {2, 21, 63, " 253  \xFD"},
      {2, 4, 71, " 254  \xFE"},
      {2, 5, 71, " 255  \xFF"},
  };
  for (const EntryCase& c : cases) {
    SCOPED_TRACE("page " + std::to_string(c.page) + " row " + std::to_string(c.row) +
                 " column " + std::to_string(c.column));
    Machine one;
    one.useDefaults();
    if (c.page == 2) one.device.scan(pc::kScanPageDown);
    EXPECT_EQ(one.run([&] { ShowAsciiLists(one.ctx); }), Outcome::OutOfScript);
    const int last = c.column + static_cast<int>(c.text.size()) - 1;
    EXPECT_EQ(RowText(one.pc.video, c.row, c.column, last), c.text) << ScreenDump(one.pc.video);
    EXPECT_EQ(AttrAt(one.pc.video, c.row, c.column + 1), 0x71);
  }
}

// No cell of the lists holds a control code: 0 to 32 are shown by name.
TEST_F(AsciiListsTest, NoControlCodeIsWrittenOnEitherPage) {
  std::vector<std::uint16_t> first;
  script().then([&] { first = Cells(m); }).scan(pc::kScanPageDown);
  EXPECT_EQ(Run(), Outcome::OutOfScript);
  for (const auto& page : {first, Cells(m)}) {
    ASSERT_FALSE(page.empty());
    for (int row = 3; row <= 22; ++row)
      for (int column = 2; column <= 79; ++column)
        EXPECT_GE(page[(row - 1) * 80 + column - 1] & 0xFF, 32)
            << "row " << row << " column " << column;
  }
}

TEST_F(AsciiListsTest, FrameAndPromptsInReversedColours) {
  m.ctx.colors = {3, 5, 1, 4};  // text cyan on magenta
  std::string prompt;
  script().then([&] { prompt = Prompt(); }).scan(pc::kScanPageDown);
  EXPECT_EQ(Run(), Outcome::OutOfScript);
  const pc::Video& v = m.pc.video;
  EXPECT_EQ(m.ctx.helpContext, 6);
  EXPECT_EQ(CharAt(v, 3, 2), 0xDA);
  EXPECT_EQ(CharAt(v, 22, 79), 0xD9);
  EXPECT_EQ(AttrAt(v, 3, 2), 0x35);
  EXPECT_EQ(AttrAt(v, 10, 78), 0x35);  // the interior
  EXPECT_EQ(prompt, kPrompt1 + std::string(16, ' '));
  EXPECT_EQ(Prompt(), kPrompt2 + std::string(18, ' '));
  EXPECT_EQ(AttrAt(v, 25, 1), 0x35);
  EXPECT_EQ(AttrAt(v, 25, 80) & 0xF0, 0x30);  // the rest of the line: spaces on cyan
  // Page 2 leaves nothing of page 1 behind.
  EXPECT_EQ(RowText(v, 6, 71, 78), std::string(8, ' '));
  EXPECT_EQ(RowText(v, 21, 71, 78), std::string(8, ' '));
}

struct TurnCase {
  const char* name;
  std::function<void(AsciiListsTest&)> script;
  std::vector<int> pages;  // the page after each step
};
void PrintTo(const TurnCase& c, std::ostream* os) { *os << c.name; }

class AsciiListsTurning : public AsciiListsTest, public ::testing::WithParamInterface<TurnCase> {};

TEST_P(AsciiListsTurning, TurnsPagesByKeyAndClick) {
  GetParam().script(*this);
  EXPECT_EQ(Run(), Outcome::OutOfScript);
  EXPECT_EQ(pages, GetParam().pages) << ScreenDump(m.pc.video);
}

// A step and then the page it leaves.
void Scan(AsciiListsTest& t, int code) {
  t.m.device.scan(code);
  t.Note();
}
void Click(AsciiListsTest& t, int column, int row) {
  t.m.device.click(column, row);
  t.Note();
}
void Key(AsciiListsTest& t, char key) {
  t.m.device.key(key);
  t.Note();
}

INSTANTIATE_TEST_SUITE_P(
    Steps, AsciiListsTurning,
    ::testing::Values(
        TurnCase{"PgDnPgUp",
                 [](AsciiListsTest& lists) {
                   Scan(lists, pc::kScanPageDown);
                   Scan(lists, pc::kScanPageUp);
                 },
                 {2, 1}},
        TurnCase{"PgUpOnPage1AndPgDnOnPage2DoNothing",
                 [](AsciiListsTest& lists) {
                   Scan(lists, pc::kScanPageUp);
                   Scan(lists, pc::kScanPageDown);
                   Scan(lists, pc::kScanPageDown);
                   Scan(lists, pc::kScanPageUp);
                 },
                 {1, 2, 2, 1}},
        TurnCase{"ClicksBothWays",
                 [](AsciiListsTest& lists) {
                   Click(lists, 40, 10);
                   Click(lists, 2, 2);
                   Click(lists, 79, 24);
                 },
                 {2, 1, 2}},
        // The button stays down over several passes: the page turns once.
        TurnCase{"HeldButtonTurnsOnePage",
                 [](AsciiListsTest& lists) {
                   lists.m.device.mouseMove(40, 10).press();
                   lists.Note();
                   lists.m.device.mouseMove(41, 10).elapse(500).mouseMove(42, 11);
                   lists.Note();
                   lists.m.device.release();
                   lists.Note();
                 },
                 {2, 2, 2}},
        // A turn towards the other page turns one, however many notches;
        // a turn the other way, or before the lists opened, does nothing.
        TurnCase{"Wheel",
                 [](AsciiListsTest& lists) {
                   lists.m.pc.sink().mouseWheel(2);
                   lists.Note();
                   for (int notches : {-1, 3, 2, -1, -4, -1}) {
                     lists.m.device.wheel(notches);
                     lists.Note();
                   }
                 },
                 {1, 1, 2, 2, 1, 1, 1}},
        TurnCase{"OtherKeysDoNothing",
                 [](AsciiListsTest& lists) {
                   for (char key : {'a', '\r', ' '}) Key(lists, key);
                   for (int scan : {pc::kScanDown, pc::kScanF2, pc::kScanF10}) Scan(lists, scan);
                 },
                 {1, 1, 1, 1, 1, 1}},
        // F1 opens help (nothing here without a document) and turns nothing;
        // so does a click on the bottom bar's "F1 Help".
        TurnCase{"F1",
                 [](AsciiListsTest& lists) {
                   Scan(lists, pc::kScanF1);
                   Scan(lists, pc::kScanPageDown);
                   Scan(lists, pc::kScanF1);
                   Click(lists, 3, 24);
                 },
                 {1, 2, 2, 2}}),
    [](const ::testing::TestParamInfo<TurnCase>& i) { return std::string(i.param.name); });

TEST_F(AsciiListsTest, PromptStandsOnTheLastLineOfATallScreen) {
  UseLines(50);
  EXPECT_EQ(Run(), Outcome::OutOfScript);
  EXPECT_EQ(Prompt(), kPrompt1 + std::string(16, ' '));
  // The lists keep their rows; what lies between them and the prompt stays.
  const std::vector<std::uint16_t> after = Cells(m);
  EXPECT_EQ(FirstDifference(std::vector<std::uint16_t>(before.begin() + 22 * 80, before.begin() + 49 * 80),
                            std::vector<std::uint16_t>(after.begin() + 22 * 80, after.begin() + 49 * 80)),
            "");
}

}  // namespace
}  // namespace quorbit::test
