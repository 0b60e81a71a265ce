// The whole program with its own help document: F1 in every tool shows
// that tool's topic in its place, the help command shows the entry topic,
// a continued topic goes on with PgDn and comes back with PgUp, and the
// last page of "USING HELP" goes on in a pop-up over it.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "program/program.h"
#include "document/document.h"
#include "help/help.h"
#include "pc/scan_codes.h"
#include "support/harness.h"
#include "support/screen_reader.h"
#include "support/test_paths.h"
#include "support/work_dir.h"

namespace quorbit::test {
namespace {

constexpr char kEsc = 27;

// What a topic of the program's document looks like when help shows it:
// the corner of its frame, and its title on its first text row.
struct TopicLook {
  int left = 0, top = 0, width = 0;
  int corner = 0, frameAttribute = 0;
  std::string title;
};

TopicLook LookOf(int topic) {
  Machine reader;
  HelpDocument doc{reader.pc};
  TopicLook look;
  EXPECT_EQ(OpenDocument(doc, TestPath("QUORBIT_HELP_DOCUMENT"), DocumentAccess::ReadOnly), 0);
  EXPECT_EQ(LoadTopic(doc, topic), 0) << "topic " << topic;
  std::string first;
  EXPECT_EQ(GetLine(doc, 1, first), 0);
  const TopicHeader& t = doc.topic;
  look.left = t.left, look.top = t.top, look.width = t.width;
  look.frameAttribute = t.frameAttribute;
  switch (t.frameStyle < 0 ? -t.frameStyle : t.frameStyle) {
    case 1: look.corner = 0xDA; break;
    case 2: look.corner = 0xC9; break;
    case 3: look.corner = 0xD5; break;
    case 4: look.corner = 0xD6; break;
    default: look.corner = t.frameStyle < 0 ? -t.frameStyle : t.frameStyle; break;
  }
  for (std::size_t i = 0; i < first.size(); ++i) {
    if (first[i] == '\0') ++i;  // a colour switch takes no room
    else look.title += first[i];
  }
  look.title.resize(static_cast<std::size_t>(t.width), ' ');
  return look;
}

bool Shows(const pc::Video& video, int topic) {
  const TopicLook look = LookOf(topic);
  return CharAt(video, look.top, look.left) == look.corner &&
         AttrAt(video, look.top, look.left) == look.frameAttribute &&
         RowText(video, look.top + 1, look.left + 1, look.left + look.width) == look.title;
}

// A directory of its own for the program, with its configuration and its
// help document.
struct ProgramDir {
  ProgramDir() {
    dir.write("QUORBIT.CFG", ConfigBytes(25));
    std::filesystem::copy_file(TestPath("QUORBIT_HELP_DOCUMENT"), dir.file("QUORBIT.HYP"));
  }
  WorkDir dir;
};

using Steps = std::function<void(ScriptedDevice&)>;

struct ToolCase {
  std::string name;
  Steps open;   // from the desktop into the part of the program
  Steps help;   // help from there
  Steps close;  // back to the desktop
  int topic;
  bool sameScreenAfter;  // Esc in help gives back the screen help found
};

void Nothing(ScriptedDevice&) {}
void F1(ScriptedDevice& d) { d.scan(pc::kScanF1); }
void Esc(ScriptedDevice& d) { d.key(kEsc); }
// Leaving a settings dialog without a change shows a message that waits.
void EscAndMessage(ScriptedDevice& d) { d.key(kEsc).key(' '); }

// Row r of a screen dump.
std::string Row(const std::string& dump, int r) {
  std::size_t at = 0;
  for (int i = 1; i < r; ++i) at = dump.find('\n', at) + 1;
  return dump.substr(at, dump.find('\n', at) - at);
}

// The screen without its first row, where the desktop's clock runs.
std::string BelowTheClock(const std::string& dump) { return dump.substr(dump.find('\n')); }

TEST(HelpTopicsInTheProgram, HelpInEveryPartOfTheProgramOpensItsTopic) {
  const ToolCase cases[] = {
      {"desktop", Nothing, F1, Nothing, 11, true},
      {"help command", [](auto& d) { d.altKey('g'); }, [](auto& d) { d.key('h'); }, Nothing, 11, false},
      {"calendar", [](auto& d) { d.altKey('g').key('c'); }, F1, Esc, 1, true},
      {"command line prompt", [](auto& d) { d.altKey('g').key('l'); }, F1, Esc, 2, true},
      {"quit question", [](auto& d) { d.scan(pc::kScanF2); }, F1, [](auto& d) { d.key('n'); }, 4, true},
      {"calculator", [](auto& d) { d.altKey('c').key('c'); }, F1, Esc, 5, true},
      {"ascii lists", [](auto& d) { d.altKey('c').key('a'); }, F1, Esc, 6, true},
      {"scan codes' Help button", [](auto& d) { d.altKey('c').key('s'); }, [](auto& d) { d.key('h'); }, Esc, 7,
       true},
      {"byte coder", [](auto& d) { d.altKey('c').key('b'); }, F1, Esc, 8, true},
      {"color scheme", [](auto& d) { d.altKey('s').key('c'); }, F1, EscAndMessage, 9, true},
      {"mouse speed", [](auto& d) { d.altKey('s').key('m'); }, F1, EscAndMessage, 10, true},
  };
  for (const ToolCase& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramDir dir;
    Machine m;
    auto& d = m.device;
    d.key(' ');  // the banner
    c.open(d);
    std::string before, after;
    bool shown = false, desktopContext = false;
    d.then([&] { before = ScreenDump(m.pc.video); });
    c.help(d);
    d.then([&] { shown = Shows(m.pc.video, c.topic); }).key(kEsc);
    d.then([&] { after = ScreenDump(m.pc.video); });
    c.close(d);
    d.then([&] { desktopContext = m.ctx.helpContext == 11; });
    EXPECT_EQ(m.run([&] { RunProgram(m.ctx); }), Outcome::OutOfScript);
    EXPECT_TRUE(shown) << after;
    if (c.sameScreenAfter) {
      EXPECT_EQ(BelowTheClock(after), BelowTheClock(before));
    }
    EXPECT_TRUE(desktopContext);
  }
}

// Help as it opens where the DOS command line asks for a command.
TEST(HelpTopicsInTheProgram, TheCommandLinesTopicGoesOnInTheNextAndComesBackAsItWasLeft) {
  ProgramDir dir;
  Machine m;
  m.useDefaults();
  PaintBackdrop(m);
  const std::string program = ScreenDump(m.pc.video);
  std::string left, shell, back;
  bool commandLine = false, next = false;
  m.device
      .then([&] {
        commandLine = Shows(m.pc.video, 2);
        left = ScreenDump(m.pc.video);
      })
      .scan(pc::kScanPageDown)
      .then([&] {
        next = Shows(m.pc.video, 3);
        shell = ScreenDump(m.pc.video);
      })
      .scan(pc::kScanPageUp)
      .then([&] { back = ScreenDump(m.pc.video); })
      .key(kEsc);
  int result = 0;
  EXPECT_EQ(m.run([&] { ShowHelp(m.ctx, "QUORBIT.HYP", 2, result); }), Outcome::Returned);
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(commandLine) << left;
  // "F1 SHELL" is a window of its own: the program's screen is put back
  // under it, so the top row of "F1 COMMAND LINE", above it, is gone.
  EXPECT_TRUE(next) << shell;
  EXPECT_EQ(Row(shell, LookOf(2).top), Row(program, LookOf(2).top));
  EXPECT_EQ(back, left);
  EXPECT_EQ(ScreenDump(m.pc.video), program);
}

// From the entry topic through "Help Index" to "USING HELP"; PgDn on its
// last page opens "LINKED SCREENS", a pop-up drawn over it.
TEST(HelpTopicsInTheProgram, TheEndOfUsingHelpGoesOnInAPopUpOverIt) {
  ProgramDir dir;
  Machine m;
  m.useDefaults();
  PaintBackdrop(m);
  bool usingHelp = false, popUp = false;
  std::string lastPage, over;
  m.device.key('\r')  // "Help Index", the first link
      .elapse(300)       // the link flashes
      .key('\r')        // "Using Help", its first link
      .elapse(300)
      .then([&] { usingHelp = Shows(m.pc.video, 29); })
      .scan(pc::kScanPageDown)
      .then([&] { lastPage = ScreenDump(m.pc.video); })
      .scan(pc::kScanPageDown)
      .then([&] {
        popUp = Shows(m.pc.video, 30);
        over = ScreenDump(m.pc.video);
      })
      .key(kEsc);
  int result = 0;
  EXPECT_EQ(m.run([&] { ShowHelp(m.ctx, "QUORBIT.HYP", 11, result); }), Outcome::Returned);
  EXPECT_TRUE(usingHelp);
  EXPECT_TRUE(popUp) << over;
  // Above the pop-up the last page of "USING HELP" is still there.
  const TopicLook popUpLook = LookOf(30);
  for (int row = 1; row < popUpLook.top; ++row) EXPECT_EQ(Row(over, row), Row(lastPage, row)) << "row " << row;
}

}  // namespace
}  // namespace quorbit::test
