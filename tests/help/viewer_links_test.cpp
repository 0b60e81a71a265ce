// Moving the selection among links: the nearest link a line down or up,
// ties and where the search stops, and the hot letters.
#include "help/viewer_links.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorbit::viewer {
namespace {

LinkRecord At(int line, int column, char hot = 'X') { return {line, column, 1, 3, hot}; }

struct NearestCase {
  const char* name;
  std::vector<LinkRecord> links;
  int selected, direction, expected;
};
void PrintTo(const NearestCase& c, std::ostream* os) { *os << c.name; }

class NearestLinkCases : public ::testing::TestWithParam<NearestCase> {};

TEST_P(NearestLinkCases, PicksTheLinkNearestToTheLineBelowOrAbove) {
  const NearestCase& c = GetParam();
  EXPECT_EQ(NearestLink(c.links, c.selected, c.direction), c.expected);
}

// Three columns of links, as a menu tree: 1 2 3 on line 2, 4 5 on line 3,
// 6 on line 4.
const std::vector<LinkRecord> kTree = {At(2, 5), At(2, 30), At(2, 55), At(3, 5), At(3, 30), At(4, 5)};

INSTANTIATE_TEST_SUITE_P(
    Viewer, NearestLinkCases,
    ::testing::Values(NearestCase{"DownToTheSameColumn", kTree, 1, 1, 4},
                      NearestCase{"DownFromTheMiddleColumn", kTree, 2, 1, 5},
                      NearestCase{"DownFromTheRightColumnToTheNearest", kTree, 3, 1, 5},
                      NearestCase{"UpToTheSameColumn", kTree, 5, -1, 2},
                      NearestCase{"UpFromTheLastLine", kTree, 6, -1, 4},
                      NearestCase{"AnEarlierLinkWinsATie", {At(1, 10), At(2, 5), At(2, 15)}, 1, 1, 2},
                      // Stops at the first link farther than the best: the
                      // closer one behind it is not seen.
                      NearestCase{"TheSearchStopsWhenTheDistanceGrows",
                                  {At(1, 10), At(2, 20), At(5, 1), At(2, 11)}, 1, 1, 2},
                      NearestCase{"TheLastLinkStaysOnDown", kTree, 6, 1, 6},
                      NearestCase{"TheFirstLinkStaysOnUp", kTree, 1, -1, 1},
                      NearestCase{"NoneSelectedIsTheFirst", kTree, 0, -1, 1},
                      NearestCase{"NoLinks", {}, 0, 1, 0}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(NextHotLink, SearchesOnFromTheSelectionAndWraps) {
  const std::vector<LinkRecord> links = {At(1, 1, 'H'), At(2, 1, 'M'), At(3, 1, 'S'), At(4, 1, 'H')};
  EXPECT_EQ(NextHotLink(links, 1, 'H'), 4);
  EXPECT_EQ(NextHotLink(links, 4, 'H'), 1);  // on from link 1 after the last
  EXPECT_EQ(NextHotLink(links, 3, 'S'), 3);  // the only one: it stays
  EXPECT_EQ(NextHotLink(links, 2, 'Q'), 2);  // none: the selection stays
  EXPECT_EQ(NextHotLink(links, 0, 'M'), 2);
}

TEST(KeyCode, CharactersExtendedKeysAndNothing) {
  EXPECT_EQ(KeyCode(""), 0);
  EXPECT_EQ(KeyCode("s"), 'S');
  EXPECT_EQ(KeyCode("7"), '7');
  EXPECT_EQ(KeyCode("\x1B"), 27);
  EXPECT_EQ(KeyCode("\x81"), 0x81);  // not a letter to upper-case
  EXPECT_EQ(KeyCode(std::string("\0\x0F", 2)), -15);
  EXPECT_EQ(KeyCode(std::string("\0\x51", 2)), -81);
}

}  // namespace
}  // namespace quorbit::viewer
