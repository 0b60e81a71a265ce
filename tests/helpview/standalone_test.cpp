// The stand-alone viewer on the scripted machine: a copy of the test
// document behind the viewer in a directory of its own, keys and clicks in,
// the screen, the files and what the viewer ends with out.
#include "helpview/standalone.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include "document/document.h"
#include "helpview/bookmark_file.h"
#include "helpview/bookmarks.h"
#include "helpview/list_box.h"
#include "helpview/menu.h"
#include "helpview/printing.h"
#include "pc/pc_error.h"
#include "pc/scan_codes.h"
#include "support/file_contents.h"
#include "support/harness.h"
#include "support/processes.h"
#include "support/screen_reader.h"
#include "support/test_paths.h"
#include "support/work_dir.h"
#include "term/cp437.h"

namespace quorbit::helpview {
namespace {

using test::AttrAt;
using test::CharAt;
using test::Outcome;
using test::RowText;

constexpr char kEsc = 27, kEnter = 13, kTab = 9;
constexpr std::uint8_t kLabels = 0x17, kHot = 0x1C, kSelection = 0x0F;

using test::FileBytes;
using test::FileText;
using test::TestPath;

class StandAloneTest : public ::testing::Test {
 protected:
  StandAloneTest() {
    // The viewer handles its own failures: nothing reaches a trap.
    m.pc.errors.install([this](const pc::PcError& e) {
      trapped.push_back(e.number);
      return pc::ErrorAction::Ignore;
    });
    use(TestPath("QUORBIT_READER"), "READER.EXE");
    setup.glyph = [](std::uint8_t c) { return term::Cp437Utf8(c); };
    // The user's data directory, outside the document's.
    std::string pattern = (std::filesystem::temp_directory_path() / "quorbit-data-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "no temporary directory";
    home = pattern;
    setup.dataDirectory = home + "/share/quorbit";
  }
  // A copy of a document in the test's directory is the one shown.
  void use(const std::string& from, const std::string& name) {
    path = dir.file(name);
    std::filesystem::copy_file(from, path);
    ::chmod(path.c_str(), 0755);
    original = FileBytes(path);
    setup.documentPath = path;
    setup.title = name;
  }
  ~StandAloneTest() override {
    ::chmod(dir.path().c_str(), 0755);
    ::chmod(home.c_str(), 0755);
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
  }
  // Where the bookmarks of the document shown are kept when its file is not
  // the user's to write.
  std::string bookmarkFile() const { return BookmarkFilePath(setup.dataDirectory, setup.documentPath); }

  StandAloneEnd run(const std::string& topic = {}) {
    setup.topic = topic;
    HelpDocument doc(m.pc);
    EXPECT_EQ(OpenForViewing(doc, path), 0);
    StandAloneEnd end;
    EXPECT_EQ(m.run([&] { end = RunStandAlone(m.ctx, doc, setup); }), Outcome::Returned) << screen();
    CloseDocument(doc);
    EXPECT_EQ(m.pc.dos.openFiles(), 0);
    EXPECT_TRUE(m.device.scriptDone());
    EXPECT_TRUE(trapped.empty());
    return end;
  }

  test::ScriptedDevice& script() { return m.device; }
  pc::Video& video() { return m.pc.video; }
  std::string screen() const { return test::ScreenDump(m.pc.video); }
  bool shows(const std::string& text) const { return screen().find(text) != std::string::npos; }
  std::vector<std::uint16_t> cells() const { return {m.pc.video.page(0), m.pc.video.page(0) + 25 * 80}; }
  // Keeps the screen as it is at this point of the script.
  std::function<void()> keep(std::vector<std::uint16_t>& into) {
    return [this, &into] { into = cells(); };
  }
  std::function<void()> expectSame(const std::vector<std::uint16_t>& was) {
    return [this, &was] { EXPECT_TRUE(cells() == was) << screen(); };
  }
  // The menu and one of its labels by its key.
  void menu(char key) { script().key(kEsc).key(key); }
  // Alt+X as the keyboard BIOS gives it.
  void exitKey() { script().scan(pc::kScanAltHash + 2); }
  DocumentTrailer trailer() const {
    const std::vector<std::uint8_t> bytes = FileBytes(path);
    return ParseDocumentTrailer(bytes.data() + bytes.size() - kTrailerSize);
  }

  test::WorkDir dir;
  test::Machine m;
  std::string path;
  std::vector<std::uint8_t> original;
  std::string home;
  StandAloneSetup setup;
  std::vector<int> trapped;
};

// ------------------------------------------------------------- the screen

TEST_F(StandAloneTest, TheFirstTopicOverTheBottomRowThatNamesTheKeys) {
  script()
      .then([&] {
        EXPECT_EQ(RowText(video(), 4, 4, 20), " Test Contents   ");
        EXPECT_EQ(RowText(video(), 25), " Esc Menu   F1 Help   Alt+X Exit" + std::string(37, ' ') + "READER.EXE ");
        EXPECT_EQ(AttrAt(video(), 25, 2), kHot);  // "Esc"
        EXPECT_EQ(AttrAt(video(), 25, 6), kLabels);
        EXPECT_EQ(AttrAt(video(), 1, 1), 0x07);
        EXPECT_FALSE(video().blinking());
      });
  exitKey();
  const StandAloneEnd end = run();
  EXPECT_EQ(end.exitCode, 0);
  EXPECT_EQ(end.message, "");
  EXPECT_EQ(FileBytes(path), original);  // nothing changed, nothing written
  // Nothing of the viewer is left on the screen.
  EXPECT_EQ(RowText(video(), 4), std::string(80, ' '));
}

TEST_F(StandAloneTest, AnUnknownTopicIsSaidAndTheFirstIsShown) {
  script()
      .then([&] { EXPECT_TRUE(shows("No topic is named \"NOWHERE\". The first topic is shown.")) << screen(); })
      .key(' ')
      .then([&] {
        EXPECT_FALSE(shows("NOWHERE"));
        EXPECT_TRUE(shows(" Test Contents"));
      });
  exitKey();
  run("nowhere");
}

TEST_F(StandAloneTest, ATopicNamedOnTheCommandLine) {
  script().then([&] { EXPECT_TRUE(shows("The last name")) << screen(); });
  exitKey();
  run("zebra");
}

// ---------------------------------------------------------------- the menu

TEST_F(StandAloneTest, TheMenuAsTheTrailerDescribesIt) {
  const Frame f = MenuFrame(10, 24);
  const std::vector<std::string> labels = {"Return to Document...", "Link History...", "Set Bookmark...",
                                           "Use Bookmark...",       "Help...",         "About...",
                                           "Print Current Screen",  "Eject Page",      "DOS Shell",
                                           "Exit Document"};
  // Where each label's key letter stands in it.
  const int hot[] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
  std::vector<std::uint16_t> before;
  script()
      .then(keep(before))
      .key(kEsc)
      .then([&] {
        EXPECT_EQ(f.right - f.left - 1, 24);  // menuWidth
        EXPECT_EQ(CharAt(video(), f.top, f.left), 218);
        for (int i = 0; i < 10; ++i) {
          const int row = MenuRow(f, i);
          std::string text = " " + labels[static_cast<std::size_t>(i)];
          text.resize(24, ' ');
          EXPECT_EQ(RowText(video(), row, f.left + 1, f.right - 1), text) << i;
          const std::uint8_t label = i == 0 ? kSelection : kLabels;
          EXPECT_EQ(AttrAt(video(), row, f.left + 1), label) << i;
          EXPECT_EQ(AttrAt(video(), row, f.left + 2 + hot[i]), i == 0 ? kSelection : kHot) << i;
          EXPECT_EQ(AttrAt(video(), row, f.left + 3 + hot[i]), label) << i;
        }
        // Separators after the fourth and the eighth label.
        for (int row : {MenuRow(f, 3) + 1, MenuRow(f, 7) + 1}) {
          EXPECT_EQ(CharAt(video(), row, f.left), 195);
          EXPECT_EQ(CharAt(video(), row, f.left + 1), 196);
          EXPECT_EQ(CharAt(video(), row, f.right), 180);
        }
        EXPECT_EQ(MenuRow(f, 4), MenuRow(f, 3) + 2);
        EXPECT_EQ(MenuRow(f, 9), f.bottom - 1);
        EXPECT_FALSE(video().cursorVisible());
      })
      .scan(pc::kScanDown)
      .then([&] {
        EXPECT_EQ(AttrAt(video(), MenuRow(f, 0), f.left + 2), kHot);
        EXPECT_EQ(AttrAt(video(), MenuRow(f, 1), f.left + 5), kSelection);
      })
      .key(kEnter)  // Link History: none yet
      .then([&] { EXPECT_TRUE(shows("No link has been followed yet.")); })
      .key(' ')
      .then(expectSame(before))
      .key(kEsc)
      .key('R')  // Return to Document
      .then(expectSame(before))
      .key(kEsc)
      .key(kEsc)  // Esc leaves the menu as well
      .then(expectSame(before))
      .key(kEsc)
      .key('X');  // the key of "Exit Document", in either case
  run();
}

// What the bottom row offers works over the menu too: F1 the viewer's keys,
// Alt+X the end.
TEST_F(StandAloneTest, F1AndAltXWorkInTheMenu) {
  std::vector<std::uint16_t> before;
  script()
      .then(keep(before))
      .key(kEsc)
      .scan(pc::kScanF1)
      .then([&] {
        EXPECT_TRUE(shows("Keys of the test viewer")) << screen();
        EXPECT_FALSE(shows("Return to Document..."));
      })
      .key(kEsc)
      .then(expectSame(before))
      .key(kEsc);
  exitKey();
  EXPECT_EQ(run().exitCode, 0);
}

TEST_F(StandAloneTest, TheMouseOpensAndChoosesFromTheMenu) {
  const Frame f = MenuFrame(10, 24);
  std::vector<std::uint16_t> before;
  script()
      .then(keep(before))
      .click(3, 25)  // "Esc Menu" on the bottom row
      .then([&] { EXPECT_TRUE(shows("Return to Document...")); })
      .click(f.right + 5, f.top)  // outside: the menu closes
      .then(expectSame(before))
      .click(10, 20, 1)  // the right button opens it too
      .then([&] { EXPECT_TRUE(shows("Return to Document...")); })
      .click(f.left + 4, MenuRow(f, 5))  // About...
      .then([&] { EXPECT_TRUE(shows("About the test viewer")) << screen(); })
      .click(40, 20, 1)  // a right click ends the about page
      .then(expectSame(before))
      .click(14, 25)  // "F1 Help"
      .then([&] { EXPECT_TRUE(shows("Keys of the test viewer")) << screen(); })
      .key(kEsc)
      .then(expectSame(before))
      .click(25, 25);  // "Alt+X Exit"
  EXPECT_EQ(run().exitCode, 0);
}

// --------------------------------------------------------- the menu entries

TEST_F(StandAloneTest, KeyHelpAndAboutArePagesOverTheDocument) {
  std::vector<std::uint16_t> before;
  script()
      .then(keep(before))
      .scan(pc::kScanF1)
      .then([&] {
        EXPECT_TRUE(shows("Keys of the test viewer"));
        EXPECT_TRUE(shows(" Test Contents"));  // a pop-up over the topic
      })
      .key(kEsc)
      .then(expectSame(before));
  menu('h');
  script().then([&] { EXPECT_TRUE(shows("Keys of the test viewer")); }).key(kEsc).then(expectSame(before));
  menu('a');
  script()
      .then([&] { EXPECT_TRUE(shows("About the test viewer")); })
      .key(kEsc)
      .then(expectSame(before))
      // A link of the key help leads into the document; Esc comes back.
      .scan(pc::kScanF1)
      .key(kEnter)
      .elapse(300)
      .then([&] {
        EXPECT_FALSE(shows("Keys of the test viewer"));
        EXPECT_TRUE(shows(" Test Contents"));
      })
      .key(kEsc)
      .then(expectSame(before));
  exitKey();
  run();
}

TEST_F(StandAloneTest, TheLinkHistoryListsTheLinksFollowedNewestFirst) {
  const Frame list = ListFrame({"Help", "Help Index"}, "Link History", false);
  script()
      .key(kEnter)  // Help Index
      .elapse(300)  // the link flashes
      .then([&] { EXPECT_TRUE(shows("The Help Index")); })
      .key(kEnter)  // Help
      .elapse(300);
  menu('l');
  script()
      .then([&] {
        // By the links' texts, the newest first and selected.
        EXPECT_EQ(RowText(video(), list.top + 1, list.left + 1, list.left + 6), " Help ");
        EXPECT_EQ(RowText(video(), list.top + 2, list.left + 1, list.left + 12), " Help Index ");
        EXPECT_EQ(AttrAt(video(), list.top + 1, list.left + 2), kSelection);
        EXPECT_EQ(AttrAt(video(), list.top + 2, list.left + 2), kLabels);
      })
      .scan(pc::kScanDown)
      .key(kEnter)
      .then([&] { EXPECT_TRUE(shows("The Help Index")) << screen(); })
      // Opened as a link opens a topic: the one left is in the history.
      .scan(pc::kScanPageUp)
      .then([&] { EXPECT_TRUE(shows("The Help topic")) << screen(); });
  // Chosen again it is the newest; a click chooses.
  menu('l');
  script()
      .then([&] { EXPECT_EQ(RowText(video(), list.top + 1, list.left + 1, list.left + 12), " Help Index "); })
      .click(list.left + 3, list.top + 2)
      .then([&] { EXPECT_TRUE(shows("The Help topic")) << screen(); });
  exitKey();
  run();
}

TEST_F(StandAloneTest, ABookmarkKeepsTopicLinkAndTopLineAndIsWrittenBack) {
  // LONG: ten rows of 30 lines; PgDn shows lines 11 to 20 and selects the
  // first link in view (line 15, " Help "); Tab the next (" Zebra ").
  script()
      .scan(pc::kScanPageDown)
      .key(kTab);
  menu('s');
  script()
      .then([&] {
        EXPECT_TRUE(shows("Set Bookmark"));
        EXPECT_TRUE(shows("Name: LONG ")) << screen();  // the topic's name to start with
      })
      .keys("Zebra on 15")
      .key(kEnter)
      .scan(pc::kScanPageUp)
      .then([&] { EXPECT_EQ(RowText(video(), 4, 6, 12), " Line 1"); });
  menu('u');
  script()
      .then([&] { EXPECT_TRUE(shows("Zebra on 15           LONG")) << screen(); })
      .key(kEnter)
      .then([&] {
        EXPECT_EQ(RowText(video(), 4, 6, 13), " Line 11");
        // " Zebra " of line 15 in row 3 + (15 - 11) + 1, after " Line 15 " and
        // " Help ", selected, the cursor on its second cell.
        const int row = 8, column = 5 + 17;
        EXPECT_EQ(RowText(video(), row, column, column + 6), " Zebra ");
        EXPECT_EQ(AttrAt(video(), row, column), 0x70);
        EXPECT_TRUE(video().cursorVisible());
        EXPECT_EQ(video().cursorRow(), row - 1);
        EXPECT_EQ(video().cursorColumn(), column);
      });
  exitKey();
  EXPECT_EQ(run("long").exitCode, 0);

  const DocumentTrailer t = trailer();
  ASSERT_EQ(t.bookmarkCount, 1);
  EXPECT_EQ(t.bookmarks[0].name, "Zebra on 15         ");
  EXPECT_EQ(t.bookmarks[0].topic, 4);
  EXPECT_EQ(t.bookmarks[0].link, 3);
  EXPECT_EQ(t.bookmarks[0].topLine, 11);
  // Only the trailer changed, the mode kept.
  const std::vector<std::uint8_t> now = FileBytes(path);
  ASSERT_EQ(now.size(), original.size());
  EXPECT_TRUE(std::equal(original.begin(), original.end() - kTrailerSize, now.begin()));
  EXPECT_EQ(std::filesystem::status(path).permissions(), std::filesystem::perms(0755));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST_F(StandAloneTest, BookmarksAreReplacedByNameOrWhenAllSixAreInUseAndRemoved) {
  // Six in use to start with.
  DocumentTrailer t = trailer();
  std::vector<Bookmark> six;
  for (int i = 1; i <= 6; ++i) six.push_back({"Mark " + std::to_string(i), i <= 5 ? i : 1, 1, 1});
  std::vector<std::uint8_t> bytes = original;
  bytes.resize(bytes.size() - kTrailerSize);
  AppendDocumentTrailer(bytes, WithBookmarks(t, six));
  dir.write("READER.EXE", bytes);

  menu('s');
  script()
      .then([&] { EXPECT_TRUE(shows("All six bookmarks are in use: replace which?")) << screen(); })
      .scan(pc::kScanDown)
      .key(kEnter)  // Mark 2
      .keys("New")
      .key(kEnter);
  menu('u');
  script()
      .then([&] { EXPECT_TRUE(shows(" Mark 1 ")) << screen(); })
      .scan(pc::kScanDelete)  // Mark 1 goes; the list stays
      .then([&] {
        EXPECT_FALSE(shows("Mark 1"));
        EXPECT_TRUE(shows("Use Bookmark"));
        EXPECT_TRUE(shows(" New  "));
      })
      .key(kEsc);
  menu('s');
  script().keys("mark 4").key(kEnter);  // five in use: the name in use names this place now
  exitKey();
  run();
  t = trailer();
  ASSERT_EQ(t.bookmarkCount, 5);
  std::vector<std::string> names;
  for (int i = 0; i < 5; ++i) names.push_back(ShownName(t.bookmarks[static_cast<std::size_t>(i)]));
  EXPECT_EQ(names, (std::vector<std::string>{"New", "Mark 3", "mark 4", "Mark 5", "Mark 6"}));
  EXPECT_EQ(ShownName(t.bookmarks[5]), "");
  EXPECT_EQ(t.bookmarks[5].topic, 0);
}

TEST_F(StandAloneTest, TheWheelScrollsTheTopicAndMovesTheListsBarOneEntryANotch) {
  DocumentTrailer t = trailer();
  std::vector<Bookmark> marks;
  for (int i = 1; i <= 5; ++i) marks.push_back({"Mark " + std::to_string(i), i, 1, 1});
  std::vector<std::uint8_t> bytes = original;
  bytes.resize(bytes.size() - kTrailerSize);
  AppendDocumentTrailer(bytes, WithBookmarks(t, marks));
  dir.write("READER.EXE", bytes);

  // LONG: lines 1 to 10 of 30 in view.
  script().wheel(1).then([&] { EXPECT_EQ(RowText(video(), 4, 6, 12), " Line 4"); });
  menu('u');
  // Three down and one back: the third mark, HELP INDEX's.
  script().wheel(3).wheel(-1).key(kEnter).then([&] { EXPECT_TRUE(shows("The Help Index")) << screen(); });
  exitKey();
  run("long");
}

TEST_F(StandAloneTest, SavingInAReadOnlyDirectorySaysWhyAndKeepsTheOldFile) {
  menu('s');
  script()
      .key(kEnter)  // named after the topic
      .then([&] { ::chmod(dir.path().c_str(), 0555); })
      .scan(pc::kScanAltHash + 2)
      .then([&] {
        EXPECT_TRUE(shows("The bookmarks could not be saved: the directory")) << screen();
        EXPECT_TRUE(shows("READER.EXE is unchanged."));
      })
      .key(' ');
  const StandAloneEnd end = run();
  EXPECT_EQ(end.exitCode, 1);
  EXPECT_EQ(end.message, "quorbit-help: the bookmarks could not be saved: the directory " + dir.path() +
                             " may not be written to; " + path + " is unchanged.");
  EXPECT_EQ(FileBytes(path), original);
}

// A file that is not the user's to write (read-only, installed, reached
// through a link someone else may have planted) is never written: its
// bookmarks are kept in the user's data directory and found there at the
// next start.
TEST_F(StandAloneTest, BookmarksOfAFileNotTheUsersToWriteAreKeptInTheDataDirectory) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
  };
  const Case cases[] = {
      {"read-only", [&] { ::chmod(path.c_str(), 0555); }},
      {"installed",
       [&] {
         // As a package lays it out: bin beside share/quorbit.
         std::filesystem::create_directories(dir.file("usr/bin"));
         std::filesystem::create_directories(dir.file("usr/share/quorbit"));
         std::ofstream(dir.file("usr/share/quorbit/QUORBIT.HYP")) << "installed";
         std::filesystem::rename(path, dir.file("usr/bin/READER.EXE"));
         path = setup.documentPath = dir.file("usr/bin/READER.EXE");
       }},
      {"reached through a planted link", [&] { setup.plantedLink = true; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(home + "/share");
    c.arrange();
    menu('s');
    script().keys("Kept apart").key(kEnter);  // nothing to say: they can be kept
    exitKey();
    EXPECT_EQ(run().exitCode, 0);
    EXPECT_EQ(FileBytes(path), original);
    EXPECT_EQ(FileBytes(bookmarkFile()).size(), 158u);

    // The next start finds them there.
    menu('u');
    script()
        .then([&] { EXPECT_TRUE(shows("Kept apart            CONTENTS")) << screen(); })
        .key(kEsc);
    exitKey();
    EXPECT_EQ(run().exitCode, 0);
    EXPECT_EQ(FileBytes(path), original);
    ::chmod(path.c_str(), 0755);
  }
}

// When the data directory cannot be made either, the first bookmark says so
// and the end says they were not saved; the file stays as it was.
TEST_F(StandAloneTest, BookmarksThatCannotBeKeptAnywhereAreSaidAtTheFirstOne) {
  ::chmod(path.c_str(), 0555);
  ::chmod(home.c_str(), 0555);
  if (::access(home.c_str(), W_OK) == 0) setup.dataDirectory = "/proc/quorbit";  // root writes anywhere else
  menu('s');
  script()
      .key(kEnter)
      .then([&] { EXPECT_TRUE(shows("The bookmarks of READER.EXE cannot be kept: the directory")) << screen(); })
      .key(' ');
  menu('s');
  script().keys("Second").key(kEnter);  // said once
  menu('u');
  script()
      .then([&] { EXPECT_TRUE(shows("Second")) << screen(); })
      .key(kEsc);
  exitKey();
  script().then([&] { EXPECT_TRUE(shows("The bookmarks could not be saved in")) << screen(); }).key(' ');
  EXPECT_EQ(run().exitCode, 1);
  EXPECT_EQ(FileBytes(path), original);
}

// A count of bookmarks above six is damage: none is shown, and the trailer
// is not written back unless a bookmark is set.
TEST_F(StandAloneTest, ABookmarkCountAboveSixIsDamageAndShowsNone) {
  for (int count : {7, 0xFFFF}) {
    SCOPED_TRACE(count);
    DocumentTrailer t = trailer();
    t.bookmarkCount = static_cast<std::uint16_t>(count);
    std::vector<std::uint8_t> bytes = original;
    bytes.resize(bytes.size() - kTrailerSize);
    AppendDocumentTrailer(bytes, t);
    dir.write("READER.EXE", bytes);
    menu('u');
    script()
        .then([&] {
          EXPECT_TRUE(shows("No bookmark is set.")) << screen();
          EXPECT_FALSE(shows("#0"));
        })
        .key(' ');
    exitKey();
    EXPECT_EQ(run().exitCode, 0);
    EXPECT_EQ(FileBytes(path), bytes);
  }
}

TEST_F(StandAloneTest, WhenTheTerminalGoesTheBookmarksAreWrittenBackAllTheSame) {
  menu('s');
  script()
      .keys("Kept")
      .key(kEnter)
      .then([] { throw pc::ProgramEnd{0}; });  // what the terminal device does when it is gone
  EXPECT_EQ(run().exitCode, 0);
  const DocumentTrailer t = trailer();
  ASSERT_EQ(t.bookmarkCount, 1);
  EXPECT_EQ(ShownName(t.bookmarks[0]), "Kept");
}

TEST_F(StandAloneTest, SavingOnAFullDiskKeepsTheOldFileAndLeavesNoNewOne) {
  menu('s');
  script()
      .key(kEnter)
      // The new file is made, then its first write finds the disk full.
      .then([&] { m.pc.dos.injectFault({.errnoValue = ENOSPC, .writesOnly = true, .passes = 1}); })
      .scan(pc::kScanAltHash + 2)
      .then([&] { EXPECT_TRUE(shows("The bookmarks could not be saved: the disk is full.")) << screen(); })
      .key(' ');
  EXPECT_EQ(run().exitCode, 1);
  EXPECT_EQ(FileBytes(path), original);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST_F(StandAloneTest, APlainDocumentHasTheShippedMenuPagesOfItsOwnAndBookmarksWhileShown) {
  use(TestPath("QUORBIT_READER_PLAIN"), "READER.HYP");
  const Frame f = MenuFrame(10, kShippedMenuWidth);
  script().key(kEsc).then([&] {
    EXPECT_EQ(RowText(video(), MenuRow(f, 9), f.left + 1, f.left + 14), " Exit Document");
    EXPECT_EQ(AttrAt(video(), MenuRow(f, 9), f.left + 3), kShippedHotLetterAttribute);
  });
  script().key('h').then([&] { EXPECT_TRUE(shows("Tab, Space or Right: the next link.")) << screen(); }).key(' ');
  menu('a');
  script().then([&] { EXPECT_TRUE(shows("Quorbit Help Viewer, version 1.0.")) << screen(); }).key(' ');
  menu('s');
  script()
      .key(kEnter)
      .then([&] { EXPECT_TRUE(shows("keeps no bookmarks")) << screen(); })
      .key(' ')
      .key(kTab);
  menu('u');
  script()
      .then([&] { EXPECT_TRUE(shows("CONTENTS")) << screen(); })
      .key(kEnter);
  exitKey();
  EXPECT_EQ(run().exitCode, 0);
  EXPECT_EQ(FileBytes(path), original);
}

// ------------------------------------------------------------ printing

TEST_F(StandAloneTest, PrintCurrentScreenAndEjectPageGoToThePrintCommand) {
  setup.print.command = "cat >> printed.txt";
  setup.print.quietMs = 10000;  // it ends before a box would say that it runs
  std::string expected;
  script().then([&] { expected = ScreenText(video(), setup.glyph); });
  menu('p');
  script()
      .then([&] { EXPECT_TRUE(shows("The screen went to the print command (cat >> printed.txt).")) << screen(); })
      .key(' ');
  menu('e');
  script()
      .then([&] { EXPECT_TRUE(shows("The page eject went to the print command")) << screen(); })
      .key(' ');
  exitKey();
  run();
  // The screen without the menu, code page 437 as UTF-8, then a form feed.
  EXPECT_EQ(FileText(dir.file("printed.txt")), expected + "\f");
  EXPECT_NE(expected.find("\u2554\u2550\u2550"), std::string::npos) << expected;  // the frame's corner and lines
  EXPECT_NE(expected.find(" Esc Menu   F1 Help   Alt+X Exit"), std::string::npos);
  EXPECT_EQ(std::count(expected.begin(), expected.end(), '\n'), 25);
}

TEST_F(StandAloneTest, WithoutAPrintCommandItIsAppendedToAFileNamedInTheMessage) {
  std::string expected;
  script().then([&] { expected = ScreenText(video(), setup.glyph); });
  menu('p');
  script()
      .then([&] {
        EXPECT_TRUE(shows("The screen was appended to QUORBIT.PRN in")) << screen();
        EXPECT_TRUE(shows(dir.path().substr(dir.path().size() - 6)));
      })
      .key(' ');
  menu('p');
  script().key(' ');
  menu('e');
  script().key(' ');
  exitKey();
  run();
  EXPECT_EQ(FileText(dir.file("QUORBIT.PRN")), expected + expected + "\f");
}

// A QUORBIT.PRN that someone else planted as a link in a directory others
// may write to is not appended to: its target stays as it was.
TEST_F(StandAloneTest, APrintFileLinkPlantedByAnotherUserIsNotWrittenThrough) {
  if (::geteuid() != 0) GTEST_SKIP() << "planting a link of another user needs root";
  const struct passwd* nobody = ::getpwnam("nobody");
  ASSERT_NE(nobody, nullptr);
  const std::string notes = home + "/notes.txt";
  std::ofstream(notes) << "my notes\n";
  ::chmod(dir.path().c_str(), 01777);
  std::filesystem::create_symlink(notes, dir.file("QUORBIT.PRN"));
  ASSERT_EQ(::lchown(dir.file("QUORBIT.PRN").c_str(), nobody->pw_uid, static_cast<gid_t>(-1)), 0);
  menu('p');
  script()
      .then([&] { EXPECT_TRUE(shows("could not be appended to QUORBIT.PRN in")) << screen(); })
      .key(' ');
  exitKey();
  run();
  EXPECT_EQ(FileText(notes), "my notes\n");
}

struct PrintFailure {
  const char* name;
  const char* command;  // "" the file
  int timeoutMs;
  int quietMs;          // 0: the box that says it runs at once
  const char* said;
};

void PrintTo(const PrintFailure& c, std::ostream* os) { *os << c.name; }

class PrintFailures : public StandAloneTest, public ::testing::WithParamInterface<PrintFailure> {};

TEST_P(PrintFailures, AreAMessageAndTheScreenStays) {
  const PrintFailure c = GetParam();
  setup.print.command = c.command;
  setup.print.timeoutMs = c.timeoutMs;
  setup.print.quietMs = c.quietMs;
  std::vector<std::uint16_t> before;
  script().then(keep(before));
  if (std::string(c.command).empty())
    script().then([&] { m.pc.dos.injectFault({.errnoValue = ENOSPC, .writesOnly = true}); });
  menu('p');
  script()
      .elapse(1000)  // the machine's time passes while it runs
      .then([&] { EXPECT_TRUE(shows(c.said)) << screen(); })
      .key(' ')
      .then(expectSame(before));
  exitKey();
  EXPECT_EQ(run().exitCode, 0);
}

INSTANTIATE_TEST_SUITE_P(
    StandAlone, PrintFailures,
    ::testing::Values(
        PrintFailure{"CommandFails", "echo no paper >&2; exit 3", kPrintTimeoutMs, 10000,
                     "failed with exit status 3: no paper."},
        PrintFailure{"CommandMissing", "no-such-print-command-here", kPrintTimeoutMs, 10000, "was not found"},
        PrintFailure{"CommandHangs", "sleep 20", 300, 0, "did not finish within 1 second and was"},
        // What a message needs of an endless output, and no more.
        PrintFailure{"CommandSaysWithoutEnd", "yes no paper; exit 3", 300, 0, "did not finish within 1 second"},
        PrintFailure{"DiskFull", "", kPrintTimeoutMs, 0, "the disk is full."}),
    [](const auto& param) { return std::string(param.param.name); });

// While the print command runs a box says so; Esc (or the time limit) ends
// the command with everything it started.
TEST_F(StandAloneTest, APrintCommandThatRunsIsShownAndEscEndsItsWholeGroup) {
  for (const bool cancel : {true, false}) {
    SCOPED_TRACE(cancel ? "Esc" : "the time limit");
    std::filesystem::remove(dir.file("shell.pid"));
    std::filesystem::remove(dir.file("child.pid"));
    setup.print.command = "echo $$ > shell.pid; sleep 1000 & echo $! > child.pid; wait";
    setup.print.quietMs = 0;
    setup.print.timeoutMs = 2000;
    pid_t shell = 0, child = 0;
    menu('p');
    script().then([&] {
      EXPECT_TRUE(shows("The screen goes to the print command (echo $$ > shell.pid;")) << screen();
      EXPECT_TRUE(shows("Esc cancels"));
      shell = test::WrittenPid(dir.file("shell.pid"));
      child = test::WrittenPid(dir.file("child.pid"));
    });
    if (cancel)
      script().key(kEsc).then([&] { EXPECT_TRUE(shows("The screen was not printed: the print command")) << screen(); });
    else
      script().elapse(3000).then([&] { EXPECT_TRUE(shows("finish within 2 seconds and was stopped.")) << screen(); });
    script().key(' ');
    exitKey();
    EXPECT_EQ(run().exitCode, 0);
    ASSERT_GT(shell, 0);
    ASSERT_GT(child, 0);
    EXPECT_TRUE(test::Ends(shell));
    EXPECT_TRUE(test::Ends(child));
  }
}

// The same when the terminal goes while it runs.
TEST_F(StandAloneTest, APrintCommandEndsWithTheViewer) {
  setup.print.command = "sleep 1000 & echo $! > child.pid; wait";
  setup.print.quietMs = 0;
  pid_t child = 0;
  menu('p');
  script().then([&] {
    EXPECT_TRUE(shows("The screen goes to the print command")) << screen();  // it runs
    child = test::WrittenPid(dir.file("child.pid"));
    throw pc::ProgramEnd{0};  // what the terminal device does when it is gone
  });
  EXPECT_EQ(run().exitCode, 0);
  ASSERT_GT(child, 0);
  EXPECT_TRUE(test::Ends(child));
}

// ------------------------------------------------------------- DOS shell

TEST_F(StandAloneTest, TheDosShellRunsTheCommandInterpreterAndComesBack) {
  std::vector<std::uint16_t> before;
  script().then(keep(before));
  menu('d');
  script()
      .then([&] {
        EXPECT_EQ(m.device.commands(), std::vector<std::string>{""});  // interactive
        EXPECT_TRUE(cells() == before) << screen();
      });
  exitKey();
  run();
}

}  // namespace
}  // namespace quorbit::helpview
