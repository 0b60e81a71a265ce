// The help entry and its callers: where the document is found, how it is
// opened, and help from F1 and the "F1 Help" click through the event loop.
#include "help/help.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "pc/scan_codes.h"
#include "support/harness.h"
#include "support/help_documents.h"
#include "support/screen_reader.h"
#include "support/work_dir.h"
#include "ui/events.h"
#include "ui/menus.h"

namespace quorbit::test {
namespace {

constexpr char kEsc = 27;

class HelpEntryTest : public ::testing::Test {
 protected:
  HelpEntryTest() {
    m.useDefaults();
    m.ctx.helpFileName = "QUORBIT.HYP";
    // The program's trap: it must never hear of the help entry's failures.
    m.pc.errors.install([this](const pc::PcError& e) {
      trapped.push_back(e.number);
      return pc::ErrorAction::Ignore;
    });
    for (int i = 0; i < 25 * 80; ++i)
      m.pc.video.page(0)[i] = pc::MakeCell(static_cast<std::uint8_t>('A' + i % 26), 0x1E);
    screen.assign(m.pc.video.page(0), m.pc.video.page(0) + 25 * 80);
  }
  ~HelpEntryTest() override {
    // A read-only document must not keep its directory from going.
    std::error_code ignored;
    std::filesystem::permissions(dir_.file("QUORBIT.HYP"), std::filesystem::perms::owner_all, ignored);
  }

  void WriteDocument(const std::string& where = "QUORBIT.HYP") {
    dir_.write(where, ContextTopicsDocument().bytes());
  }
  // Shows topic 11, expecting its window (Esc leaves it) or nothing.
  int Show(int resultIn, bool expectShown = false) {
    int result = resultIn;
    bool shown = false;
    if (expectShown) m.device.then([&] { shown = ShowsContextTopic(m.pc.video, 11); }).key(kEsc);
    EXPECT_EQ(m.run([&] { ShowHelp(m.ctx, "QUORBIT.HYP", 11, result); }), Outcome::Returned);
    EXPECT_EQ(shown, expectShown);
    // Whatever happened, all is as it was.
    EXPECT_EQ(std::vector<std::uint16_t>(m.pc.video.page(0), m.pc.video.page(0) + 25 * 80), screen);
    EXPECT_TRUE(trapped.empty());
    EXPECT_EQ(m.pc.dos.openFiles(), 0);
    return result;
  }

  WorkDir dir_;
  Machine m;
  std::vector<int> trapped;
  std::vector<std::uint16_t> screen;
};

TEST_F(HelpEntryTest, MissingDocumentIsFileNotFoundAndIsNotCreated) {
  for (int mode : {0, -99}) {
    EXPECT_EQ(Show(mode), 53) << mode;
    EXPECT_FALSE(std::filesystem::exists(dir_.file("QUORBIT.HYP"))) << mode;
  }
}

TEST_F(HelpEntryTest, AFileThatIsNoDocumentShowsNothing) {
  std::ofstream(dir_.file("QUORBIT.HYP"), std::ios::binary) << "not a document";
  EXPECT_EQ(Show(0), -1);
  EXPECT_EQ(Show(-99), -1);
}

TEST_F(HelpEntryTest, ShownHelpLeavesTheResultAsItWas) {
  WriteDocument();
  for (int mode : {0, -99}) EXPECT_EQ(Show(mode, true), mode);
}

// The viewer never writes: a copy it may not write to is read as it is,
// where opening it for writing would show nothing.
TEST_F(HelpEntryTest, ADocumentThatCannotBeWrittenIsReadAsItIs) {
  WriteDocument();
  ::chmod(dir_.file("QUORBIT.HYP").c_str(), 0444);
  EXPECT_EQ(Show(0, true), 0);
}

TEST_F(HelpEntryTest, DeviceFaultComesBackAsTheResult) {
  WriteDocument();
  m.pc.dos.injectFault({.deviceErrorCode = 2});
  EXPECT_EQ(Show(0), 71);  // drive not ready
}

// The current directory first, then beside the program, then the data
// directory; a copy that is found but cannot show the topic does not hide
// the next one, and when none can, the caller is told why.
TEST_F(HelpEntryTest, EachPlaceIsTriedUntilOneShowsTheTopic) {
  enum Copy { None, Good, NoDocument, BrokenTopic, FewTopics };
  struct Case {
    const char* name;
    Copy here, bin, share;
    int result;  // 0: shown
    const char* unavailable;
  };
  const Case cases[] = {
      {"the installed copy", None, None, Good, 0, ""},
      {"beside the program first", None, Good, NoDocument, 0, ""},
      {"past a copy that is no document", NoDocument, None, Good, 0, ""},
      {"past one whose topic cannot be loaded", BrokenTopic, Good, None, 0, ""},
      {"past one without the topic", FewTopics, None, Good, 0, ""},
      {"none anywhere", None, None, None, 53, "Help is not available: QUORBIT.HYP was not found."},
      {"only a damaged one", None, NoDocument, None, -1, "Help is not available: QUORBIT.HYP is damaged."},
      {"the first failure found is told", BrokenTopic, NoDocument, None, -4,
       "Help is not available: QUORBIT.HYP is damaged."},
      {"only one without the topic", FewTopics, None, None, -2, "Help is not available: QUORBIT.HYP has no topic 11."},
  };
  std::filesystem::create_directory(dir_.file("bin"));
  std::filesystem::create_directory(dir_.file("share"));
  m.ctx.helpDirectories = {dir_.file("bin"), dir_.file("share")};
  auto place = [&](Copy copy, const std::string& where) {
    std::filesystem::remove(dir_.file(where));
    HandDocument doc = ContextTopicsDocument();
    if (copy == BrokenTopic) doc.topics[10].kind = 7;
    if (copy == FewTopics) doc.topics.resize(3);
    if (copy == NoDocument) std::ofstream(dir_.file(where), std::ios::binary) << "not a document";
    if (copy == Good || copy == BrokenTopic || copy == FewTopics) dir_.write(where, doc.bytes());
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    place(c.here, "QUORBIT.HYP");
    place(c.bin, "bin/QUORBIT.HYP");
    place(c.share, "share/QUORBIT.HYP");
    int result = 0;
    bool shown = false;
    std::string unavailable = "left over";
    if (c.result == 0) m.device.then([&] { shown = ShowsContextTopic(m.pc.video, 11); }).key(kEsc);
    EXPECT_EQ(m.run([&] { ShowHelp(m.ctx, "QUORBIT.HYP", 11, result, &unavailable); }), Outcome::Returned);
    EXPECT_EQ(shown, c.result == 0);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(unavailable, c.unavailable);
    EXPECT_EQ(std::vector<std::uint16_t>(m.pc.video.page(0), m.pc.video.page(0) + 25 * 80), screen);
    EXPECT_EQ(m.pc.dos.openFiles(), 0);
  }
  EXPECT_TRUE(trapped.empty());
}

TEST(HelpDocumentPlaces, ABareNameIsLookedForInTheDirectoriesToo) {
  const std::vector<std::string> dirs = {"/opt/q/bin", "/usr/share/quorbit/"};
  EXPECT_EQ(HelpDocumentPlaces("QUORBIT.HYP", dirs),
            (std::vector<std::string>{"QUORBIT.HYP", "/opt/q/bin/QUORBIT.HYP", "/usr/share/quorbit/QUORBIT.HYP"}));
  EXPECT_EQ(HelpDocumentPlaces("docs/QUORBIT.HYP", dirs), std::vector<std::string>{"docs/QUORBIT.HYP"});
  // Beside the program, the data directory of the tree it lies in (so a
  // package unpacked anywhere finds its own), then the one it was built for.
  const std::vector<std::string> installed = InstalledHelpDirectories("/srv/unpacked/usr/bin/quorbit");
  ASSERT_EQ(installed.size(), 3u);
  EXPECT_EQ(installed[0], "/srv/unpacked/usr/bin");
  EXPECT_EQ(installed[1], "/srv/unpacked/usr/share/quorbit");
  EXPECT_TRUE(installed[2].starts_with("/") && installed[2].ends_with("/quorbit")) << installed[2];
  // A program in the root has the root's share beside it.
  const std::vector<std::string> inRoot = InstalledHelpDirectories("/quorbit");
  ASSERT_GE(inRoot.size(), 2u);
  EXPECT_EQ(inRoot[0], "/");
  EXPECT_EQ(inRoot[1], "/share/quorbit");
  const std::vector<std::string> unknown = InstalledHelpDirectories("");
  ASSERT_EQ(unknown.size(), 1u);
  EXPECT_EQ(unknown[0], installed[2]);
}

// ------------------------------------------------------- through the event loop

class HelpCallersTest : public HelpEntryTest {
 protected:
  HelpCallersTest() {
    ReadMenus(m.ctx);
    WriteDocument();
  }
};

TEST_F(HelpCallersTest, F1OnTheDesktopOpensTheDesktopsTopicAndWaitsOn) {
  bool shown = false;
  m.device.scan(pc::kScanF1).then([&] { shown = ShowsContextTopic(m.pc.video, 11); }).key(kEsc).key('z');
  ASSERT_EQ(m.run([&] { GetEvent(m.ctx, 1); }), Outcome::Returned);
  EXPECT_TRUE(shown);
  EXPECT_EQ(m.ctx.lastKey, "z");
  EXPECT_EQ(m.pc.mouse.maxY(), 24 * 8);
  EXPECT_TRUE(m.pc.mouse.cursorShown());
}

// F1 with no document to show: the message line says so until the next
// key or click, then is as it was; the key goes on to its caller.
TEST_F(HelpCallersTest, WithoutAUsableDocumentTheMessageLineSaysSoUntilTheNextKey) {
  const std::vector<std::uint16_t> line(m.pc.video.page(0) + 24 * 80, m.pc.video.page(0) + 25 * 80);
  struct Case {
    const char* name;
    bool damaged;  // else missing
    const char* said;
  };
  for (const Case c : {Case{"missing", false, "Help is not available: QUORBIT.HYP was not found."},
                       Case{"damaged", true, "Help is not available: QUORBIT.HYP is damaged."}}) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(dir_.file("QUORBIT.HYP"));
    if (c.damaged) std::ofstream(dir_.file("QUORBIT.HYP"), std::ios::binary) << "not a document";
    std::string shown;
    int attribute = 0;
    m.device.scan(pc::kScanF1)
        .then([&] {
          shown = RowText(m.pc.video, 25);
          attribute = AttrAt(m.pc.video, 25, 1);
        })
        .key('z');
    ASSERT_EQ(m.run([&] { GetEvent(m.ctx, 1); }), Outcome::Returned);
    EXPECT_EQ(shown, c.said + std::string(80 - std::string(c.said).size(), ' '));
    EXPECT_EQ(attribute, 0x17);  // the message line's text on background
    EXPECT_EQ(m.ctx.lastKey, "z");
    EXPECT_EQ(std::vector<std::uint16_t>(m.pc.video.page(0) + 24 * 80, m.pc.video.page(0) + 25 * 80), line);
  }
  // Before the installation has named a help file there is nothing to say.
  m.ctx.helpFileName.clear();
  bool same = false;
  m.device.scan(pc::kScanF1)
      .then([&] { same = std::equal(line.begin(), line.end(), m.pc.video.page(0) + 24 * 80); })
      .key('z');
  ASSERT_EQ(m.run([&] { GetEvent(m.ctx, 1); }), Outcome::Returned);
  EXPECT_TRUE(same);
}

TEST_F(HelpCallersTest, InADialogF1AndTheF1HelpClickOpenTheToolsTopic) {
  m.ctx.helpContext = 5;
  bool shown = false;
  m.device.scan(pc::kScanF1).then([&] { shown = ShowsContextTopic(m.pc.video, 5); }).key(kEsc);
  ASSERT_EQ(m.run([&] { GetEvent(m.ctx, 3); }), Outcome::Returned);
  EXPECT_TRUE(shown);
  EXPECT_EQ(m.ctx.lastKey, std::string(1, '\0'));
  EXPECT_EQ(m.ctx.lastScan, 0);

  // The click opens help while the button is still down; letting it go in
  // help follows nothing.
  shown = false;
  m.device.mouseMove(4, 24).press().release().then([&] { shown = ShowsContextTopic(m.pc.video, 5); }).key(kEsc);
  ASSERT_EQ(m.run([&] { GetEvent(m.ctx, 3); }), Outcome::Returned);
  EXPECT_TRUE(shown);
  EXPECT_EQ(CommandText(m.ctx), "F1 Help");
  EXPECT_EQ(m.ctx.mouseButtons, 0);
  EXPECT_EQ(std::vector<std::uint16_t>(m.pc.video.page(0), m.pc.video.page(0) + 25 * 80), screen);
}

}  // namespace
}  // namespace quorbit::test
