// The stand-alone viewer's document: the topic named on its command line,
// the self-displaying file the build makes, the command line and which file
// is shown, with the message for a damaged one.
#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "authoring/compiler.h"
#include "document/document.h"
#include "helpview/command_line.h"
#include "helpview/opening.h"
#include "helpview/topic_lookup.h"
#include "support/file_contents.h"
#include "support/harness.h"
#include "support/test_paths.h"
#include "support/work_dir.h"

namespace quorbit::helpview {
namespace {

using test::FileBytes;
using test::FileText;
using test::Machine;
using test::TestPath;
using test::WorkDir;

std::uint16_t U16(const std::vector<std::uint8_t>& b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}
std::uint32_t U32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return U16(b, at) | (static_cast<std::uint32_t>(U16(b, at + 2)) << 16);
}

class ReaderDocument : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(OpenForViewing(doc, TestPath("QUORBIT_READER")), 0); }
  Machine m;
  HelpDocument doc{m.pc};
};

TEST_F(ReaderDocument, TopicsByNameAndNumber) {
  struct Case {
    const char* argument;
    int topic;
    bool message;
  };
  // Names sorted: CONTENTS, HELP, HELP INDEX, LONG, ZEBRA.
  const Case cases[] = {
      {"", 1, false},
      {"CONTENTS", 1, false},        // the first name
      {"ZEBRA", 5, false},           // the last name
      {"HELP", 2, false},            // not taken for HELP INDEX
      {"HELP INDEX", 3, false},
      {"help index", 3, false},      // in upper case
      {"  Long ", 4, false},
      {"HELP INDEXES", 1, true},     // not found: the first topic
      {"HEL", 1, true},
      {"AAA", 1, true},              // before the first name
      {"ZZZ", 1, true},              // after the last
      {"#1", 1, false},
      {"#5", 5, false},
      {"#0", 1, true},
      {"#6", 1, true},               // one past the last
      {"#-1", 1, true},
      {"#", 1, true},
      {"#2x", 1, true},
      {"#99999999999", 1, true},
  };
  for (const Case& c : cases) {
    const TopicChoice choice = ChooseTopic(doc, c.argument);
    EXPECT_EQ(choice.topic, c.topic) << "'" << c.argument << "'";
    EXPECT_EQ(!choice.message.empty(), c.message) << "'" << c.argument << "': " << choice.message;
  }
  EXPECT_EQ(ChooseTopic(doc, "help me").message, "No topic is named \"HELP ME\". The first topic is shown.");
  EXPECT_EQ(ChooseTopic(doc, "#6").message,
            "There is no topic #6: the document's topics are #1 to #5. The first topic is shown.");
}

TEST_F(ReaderDocument, ItsViewerTopicsHaveNoTopicNumber) {
  DocumentTrailer trailer;
  ASSERT_EQ(ReadTrailer(doc, trailer), 0);
  for (std::uint32_t offset : {trailer.viewerHelpOffset, trailer.aboutOffset}) {
    ASSERT_EQ(LoadTopicRecord(doc, offset), 0);
    std::string first;
    ASSERT_EQ(GetLine(doc, 1, first), 0);
    EXPECT_NE(first.find(offset == trailer.viewerHelpOffset ? "Keys of the test viewer" : "About the test viewer"),
              std::string::npos)
        << first;
    for (int topic = 1; topic <= doc.header.topicCount; ++topic) {
      ASSERT_EQ(LoadTopic(doc, topic), 0);
      EXPECT_NE(doc.topicOffset, offset);
    }
  }
}

// The program's help behind the viewer, as the build makes it.
TEST(SelfDisplayingHelp, TrailerAndMenuBlockAsShipped) {
  const std::vector<std::uint8_t> file = FileBytes(TestPath("QUORBIT_HELP_VIEWER"));
  ASSERT_GT(file.size(), 188u);
  const std::size_t t = file.size() - 188;
  EXPECT_EQ(U16(file, t), 0xFCFB);
  const std::uint32_t documentAt = U32(file, t + 2), menuAt = U32(file, t + 16);
  EXPECT_EQ(U16(file, documentAt + 48), 0xFDFC);
  EXPECT_EQ(U16(file, t + 20), 153);   // menuLength
  EXPECT_EQ(U16(file, t + 22), 24);    // menuWidth
  EXPECT_EQ(U16(file, t + 24), 0x17);  // labels: white on blue
  EXPECT_EQ(U16(file, t + 26), 0x1C);  // key letters: light red on blue
  EXPECT_EQ(U16(file, t + 28), 0x0F);  // selection: bright white on black
  EXPECT_EQ(U16(file, t + 30), 0);     // no bookmarks yet

  // Ten lengths, then the labels, each its key and its text.
  const std::vector<std::pair<char, std::string>> shipped = {
      {'R', "Return to Document..."}, {'L', "Link History..."}, {'S', "Set Bookmark..."},
      {'U', "Use Bookmark..."},       {'H', "Help..."},         {'A', "About..."},
      {'P', "Print Current Screen"},  {'E', "Eject Page"},      {'D', "DOS Shell"},
      {'x', "Exit Document"}};
  std::size_t at = menuAt + 10;
  for (std::size_t i = 0; i < shipped.size(); ++i) {
    const std::size_t length = file[menuAt + i];
    ASSERT_EQ(length, shipped[i].second.size() + 1) << i;
    EXPECT_EQ(static_cast<char>(file[at]), shipped[i].first);
    EXPECT_EQ(std::string(file.begin() + static_cast<long>(at) + 1, file.begin() + static_cast<long>(at + length)),
              shipped[i].second);
    at += length;
  }
  EXPECT_EQ(at, menuAt + 153u);

  // The viewer's own two topic records lie between the menu and the name
  // index, and read.
  Machine m;
  HelpDocument doc(m.pc);
  ASSERT_EQ(OpenForViewing(doc, TestPath("QUORBIT_HELP_VIEWER")), 0);
  DocumentTrailer trailer;
  ASSERT_EQ(ReadTrailer(doc, trailer), 0);
  EXPECT_EQ(trailer.viewerHelpOffset, menuAt + 153u);
  EXPECT_GT(trailer.aboutOffset, trailer.viewerHelpOffset);
  EXPECT_LT(trailer.aboutOffset, doc.header.nameIndexOffset);
  EXPECT_EQ(LoadTopicRecord(doc, trailer.viewerHelpOffset, 4), 0);
  EXPECT_EQ(LoadTopicRecord(doc, trailer.aboutOffset, 4), 0);
  // Without a name the reader starts at the program's entry topic, and so
  // it does for a name or a number that no topic has.
  EXPECT_EQ(ChooseTopic(doc, "").topic, 11);
  EXPECT_EQ(ChooseTopic(doc, "").message, "");
  EXPECT_EQ(ChooseTopic(doc, "nowhere").topic, 11);
  EXPECT_EQ(ChooseTopic(doc, "nowhere").message, "No topic is named \"NOWHERE\". QUORBIT HELP is shown instead.");
  EXPECT_EQ(ChooseTopic(doc, "#0").topic, 11);
  // Every topic is found by its name.
  for (int topic = 1; topic <= doc.header.topicCount; ++topic) {
    std::string name;
    ASSERT_EQ(ReadTopicName(doc, topic, name), 0);
    EXPECT_EQ(ChooseTopic(doc, name).topic, topic) << name;
  }
}

TEST(CommandLine, OptionsAndWords) {
  using A = CommandLine::Action;
  struct Case {
    std::vector<std::string> args;
    A action;
    std::vector<std::string> words;
  };
  const Case cases[] = {
      {{}, A::Run, {}},
      {{"help", "index"}, A::Run, {"help", "index"}},
      {{"#12"}, A::Run, {"#12"}},
      {{"--help"}, A::Help, {}},
      {{"-h"}, A::Help, {}},
      {{"-V"}, A::Version, {}},
      {{"--help", "--version"}, A::Help, {}},  // the first asked for
      // Whatever its place, an unknown option or a word beside --help or
      // --version is wrong.
      {{"--help", "--bogus"}, A::Wrong, {}},
      {{"--version", "extra"}, A::Wrong, {}},
      {{"topic", "--version"}, A::Wrong, {}},
      {{"--frobnicate"}, A::Wrong, {}},
      {{"-x"}, A::Wrong, {}},
      {{"--", "-x", "--help"}, A::Run, {"-x", "--help"}},
      {{"-"}, A::Run, {"-"}},
  };
  for (const Case& c : cases) {
    const CommandLine line = ParseCommandLine(c.args);
    EXPECT_EQ(line.action, c.action) << ::testing::PrintToString(c.args);
    EXPECT_EQ(line.words, c.words) << ::testing::PrintToString(c.args);
  }
  EXPECT_EQ(ParseCommandLine({"--frobnicate"}).problem, "unknown option '--frobnicate'");
  EXPECT_EQ(ParseCommandLine({"--version", "extra"}).problem, "unexpected argument 'extra'");
}

TEST(CommandLine, AnExecutableImageAndWhatIsAppendedBehindIt) {
  auto image = [](const std::string& path) {
    const std::vector<std::uint8_t> bytes = FileBytes(path);
    return std::pair{ElfImageSize(bytes.data(), bytes.size()), bytes.size()};
  };
  const auto [bare, bareSize] = image(TestPath("QUORBIT_BARE_VIEWER"));
  EXPECT_EQ(bare, bareSize);
  // quorbit-help is the viewer as it went behind the document (stripped),
  // and the document.
  const auto [behind, behindSize] = image(TestPath("QUORBIT_VIEWER_BEHIND"));
  EXPECT_EQ(behind, behindSize);
  const auto [carrying, carryingSize] = image(TestPath("QUORBIT_HELP_VIEWER"));
  EXPECT_EQ(carrying, behind);
  EXPECT_GT(carryingSize, carrying);
  const std::uint8_t notElf[64] = {'M', 'Z'};
  EXPECT_EQ(ElfImageSize(notElf, sizeof notElf), 0u);
  EXPECT_EQ(ElfImageSize(FileBytes(TestPath("QUORBIT_BARE_VIEWER")).data(), 10), 0u);
}

// The test document in its self-displaying form behind a stand-in for the
// viewer: the 64 bytes of an ELF header whose section table ends where
// they do, which is all the viewer reads of its own program to know that a
// document lies behind it. A few kilobytes where the real reader is the
// whole unstripped viewer.
const std::vector<std::uint8_t>& SmallReader() {
  static const std::vector<std::uint8_t> reader = [] {
    std::vector<std::uint8_t> program(64, 0);
    program[0] = 0x7F, program[1] = 'E', program[2] = 'L', program[3] = 'F';
    program[4] = 2;  // 64-bit
    program[5] = 1;  // little-endian
    program[0x28] = 64;  // the section table's offset; it has no entries
    const CompileResult compiled = CompileHelp({{"reader.hsrc", FileText(TestPath("QUORBIT_READER_SOURCE"))}},
                                               {.selfDisplaying = true, .program = program});
    EXPECT_TRUE(compiled.ok()) << (compiled.ok() ? "" : compiled.errors[0].text());
    EXPECT_EQ(ElfImageSize(compiled.document.data(), compiled.document.size()), program.size());
    return compiled.document;
  }();
  return reader;
}

// Which file the viewer shows and what it says when that is damaged.
class WhichDocument : public ::testing::Test {
 protected:
  // The small self-displaying reader with a byte changed.
  std::string damaged(const std::string& name, long fromEnd, bool inHeader) {
    std::vector<std::uint8_t> bytes = SmallReader();
    const std::size_t trailer = bytes.size() - 188;
    const std::size_t at = inHeader ? U32(bytes, trailer + 2) + 48 : trailer + static_cast<std::size_t>(fromEnd);
    bytes[at] ^= 0xFF;
    dir.write(name, bytes);
    return dir.file(name);
  }
  helpview::Opening open(const std::string& own, const std::vector<std::string>& words) {
    setup = {};
    return OpenDocumentToShow(m.pc, doc, own, words, setup);
  }
  WorkDir dir;
  Machine m;
  HelpDocument doc{m.pc};
  StandAloneSetup setup;
};

TEST_F(WhichDocument, ItsOwnFileOrTheDocumentNamed) {
  helpview::Opening opened = open(TestPath("QUORBIT_READER"), {"help", "index"});
  ASSERT_TRUE(opened.ok) << opened.error;
  EXPECT_EQ(setup.documentPath, TestPath("QUORBIT_READER"));
  EXPECT_EQ(setup.title, "READER.EXE");
  EXPECT_EQ(setup.topic, "help index");

  // The viewer alone shows the document named first.
  std::filesystem::copy_file(TestPath("QUORBIT_READER"), dir.file("OTHER.HYP"));
  std::filesystem::create_symlink(dir.file("OTHER.HYP"), dir.file("LINK.HYP"));
  opened = open(TestPath("QUORBIT_BARE_VIEWER"), {"LINK.HYP", "zebra"});
  ASSERT_TRUE(opened.ok) << opened.error;
  EXPECT_EQ(setup.documentPath, std::filesystem::canonical(dir.file("OTHER.HYP")).string());  // not the link
  EXPECT_EQ(setup.topic, "zebra");
  EXPECT_TRUE(doc.trailerFound);

  opened = open(TestPath("QUORBIT_BARE_VIEWER"), {"MISSING.HYP"});
  EXPECT_FALSE(opened.ok);
  EXPECT_EQ(opened.exitCode, 1);
  EXPECT_EQ(opened.error, "quorbit-help: cannot open MISSING.HYP: file not found");
  opened = open(TestPath("QUORBIT_BARE_VIEWER"), {});
  EXPECT_FALSE(opened.ok);
  EXPECT_EQ(opened.exitCode, 2);
  EXPECT_EQ(m.pc.dos.openFiles(), 0);
}

// A name that leads to no file says what it leads to.
TEST_F(WhichDocument, ANameThatIsNoFileSaysWhatItIs) {
  std::filesystem::create_directory(dir.file("DIR"));
  ASSERT_EQ(::mkfifo(dir.file("FIFO").c_str(), 0644), 0);
  std::filesystem::create_symlink(dir.file("LOOP"), dir.file("LOOP"));
  std::filesystem::create_symlink(dir.file("GONE.HYP"), dir.file("DANGLING"));
  const std::pair<const char*, const char*> cases[] = {
      {"DIR", "it is a directory"},
      {"FIFO", "it is a FIFO (a named pipe)"},
      {"LOOP", "it is a symbolic link that leads round in a loop"},
      {"DANGLING", "it is a symbolic link to nothing"},
      {"MISSING.HYP", "file not found"},
  };
  for (const auto& [name, said] : cases) {
    const helpview::Opening opened = open(TestPath("QUORBIT_BARE_VIEWER"), {name});
    EXPECT_FALSE(opened.ok) << name;
    EXPECT_EQ(opened.error, std::string("quorbit-help: cannot open ") + name + ": " + said);
    EXPECT_EQ(m.pc.dos.openFiles(), 0) << name;
  }
}

// The bookmarks are never written into a file reached through a link that
// another user planted in a directory others may write to; the user's own
// link is followed as ever.
TEST_F(WhichDocument, ADocumentReachedThroughAPlantedLinkIsMarked) {
  if (::geteuid() != 0) GTEST_SKIP() << "planting a link of another user needs root";
  const struct passwd* nobody = ::getpwnam("nobody");
  ASSERT_NE(nobody, nullptr);
  std::filesystem::copy_file(TestPath("QUORBIT_READER"), dir.file("MINE.EXE"));
  std::filesystem::create_directory(dir.file("shared"));
  ASSERT_EQ(::chmod(dir.file("shared").c_str(), 01777), 0);
  for (const bool planted : {true, false}) {
    SCOPED_TRACE(planted ? "planted" : "own");
    std::filesystem::remove(dir.file("shared/HELP.EXE"));
    std::filesystem::create_symlink(dir.file("MINE.EXE"), dir.file("shared/HELP.EXE"));
    if (planted) {
      ASSERT_EQ(::lchown(dir.file("shared/HELP.EXE").c_str(), nobody->pw_uid, static_cast<gid_t>(-1)), 0);
    }
    const helpview::Opening opened = open(TestPath("QUORBIT_BARE_VIEWER"), {dir.file("shared/HELP.EXE")});
    ASSERT_TRUE(opened.ok) << opened.error;
    EXPECT_EQ(setup.plantedLink, planted);
    EXPECT_EQ(setup.documentPath, std::filesystem::canonical(dir.file("MINE.EXE")).string());
  }
}

TEST_F(WhichDocument, ABadMagicOrAFailedOpenIsAnInvalidDocument) {
  const std::string kInvalid = "Invalid document - File may have been modified.";
  struct Case {
    const char* name;
    std::string own;
    std::vector<std::string> words;
  };
  std::vector<std::uint8_t> notAHelpFile = {'j', 'u', 's', 't', ' ', 't', 'e', 'x', 't'};
  dir.write("TEXT.TXT", notAHelpFile);
  const std::string bare = TestPath("QUORBIT_BARE_VIEWER");
  const Case cases[] = {
      {"bad header magic", damaged("HEADER.EXE", 0, true), {}},
      {"bad trailer magic", damaged("TRAILER.EXE", 1, false), {}},
      // Something behind the program but no trailer: a topic is still no
      // document to open.
      {"bad trailer magic with a topic", damaged("TOPIC.EXE", 0, false), {"zebra"}},
      {"not a help document named", bare, {"TEXT.TXT"}},
      {"a document with a bad header magic named", bare, {damaged("NAMED.EXE", 0, true)}},
      {"its own file cannot be opened", dir.file("GONE.EXE"), {}},
  };
  for (const Case& c : cases) {
    const helpview::Opening opened = open(c.own, c.words);
    EXPECT_FALSE(opened.ok) << c.name;
    EXPECT_EQ(opened.error, kInvalid) << c.name;
    EXPECT_EQ(opened.exitCode, 1) << c.name;
    EXPECT_EQ(m.pc.dos.openFiles(), 0) << c.name;
  }
}

}  // namespace
}  // namespace quorbit::helpview
