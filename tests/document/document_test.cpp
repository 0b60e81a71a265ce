/*
 * Reads documents laid out by hand and checks what the reader gives back: header, topics, links,
 * lines, targets, name index, trailer and menu block. A test builds a HandDocument, turns it into
 * bytes, in some cases damages them at places that HandLayout reports, and opens the result
 * through the fixture, which holds one document on one test machine. Loading a topic sets the
 * state that the line and link checks then look at. Failures must come back as return values,
 * while the fixture's trap catches errors that reach the machine's handler instead.
 */
#include "document/document.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "document/hand_document.h"
#include "pc/video.h"
#include "support/harness.h"
#include "support/work_dir.h"

namespace quorbit::test {
namespace {

using namespace std::string_literals;
// Two topics: a window with a title, an empty line, a plain line and a link
// line, and a pop-up of one line.
HandDocument TwoTopics() {
  HandDocument doc;
  HandTopic first;
  first.name = "HELP INDEX";
  // The second value tells whether the bytes are packed. In a packed line FC passes the next byte
  // on as it is, and another byte with the top bit set can stand for a blank and the byte less
  // 80h: C8 gives a blank and H, 80 a blank and the zero of the next colour switch. In a plain
  // line the bytes stand for themselves.
  first.lines = {
      {"\x00\xFC\x9F" "Index"s, 1},              // a title switch, packed
      {""s, 1},                                  // empty
      {"\xC4\xC4\x00\x9D\xB3"s, 0},              // plain: drawn as stored
      {"Go \x00\xFC\x9D\xC8\x65\x6C\x70\x80\xFC\x9B"s, 1},  // " Help" as a link
  };
  first.links = {{4, 4, 1, 4, 'H'}};
  HandTopic second;
  second.name = "HELP";
  second.left = 10, second.top = 12, second.width = 30, second.height = 1;
  second.kind = 1, second.continued = 1, second.historyRule = 2, second.initialLink = 0;
  // FF and a count stand for that many blanks, three here.
  second.lines = {{"Pop\xFF\x03up", 1}};
  doc.topics = {first, second};
  // Numbered from 1: the first leads to topic 2, the second, with -2, back.
  doc.targets = {{2, "Help"}, {-2, "Back"}};
  return doc;
}

// A test may call Open several times: it replaces DOC.HYP and opens it on the same document.
// Errors that reach the machine's handler are collected in trapped, and TearDown fails the test if
// there were any, even where the return values were right.
class ReaderTest : public ::testing::Test {
 protected:
  ReaderTest() {
    // The program's trap: the reader must never let it hear of a failure.
    m.pc.errors.install([this](const pc::PcError& e) {
      trapped.push_back(e.number);
      return pc::ErrorAction::Ignore;
    });
  }
  ~ReaderTest() override {
    // Undoes the read-only mode that one test sets, while dir still exists. The error code
    // swallows the failure when a test made no DOC.HYP.
    std::error_code ignored;
    std::filesystem::permissions(dir.file("DOC.HYP"), std::filesystem::perms::owner_all, ignored);
  }
  void TearDown() override {
    EXPECT_TRUE(trapped.empty());
  }

  int Open(const std::vector<std::uint8_t>& bytes, DocumentAccess access = DocumentAccess::ReadOnly) {
    dir.write("DOC.HYP", bytes);
    return OpenDocument(doc, "DOC.HYP", access);
  }
  std::string Line(int k) {
    std::string text;
    EXPECT_EQ(GetLine(doc, k, text), 0) << "line " << k;
    return text;
  }

  WorkDir dir;
  Machine m;
  std::vector<int> trapped;
  // Last of the members, so it is destroyed first, while the machine it was built on and the
  // trap's list still exist.
  HelpDocument doc{m.pc};
};

TEST_F(ReaderTest, PlainDocumentGivesItsHeaderTopicsLinksAndLines) {
  HandLayout where;
  ASSERT_EQ(Open(TwoTopics().bytes(&where)), 0);
  EXPECT_FALSE(doc.trailerFound);
  EXPECT_EQ(doc.header.version, 200u);
  EXPECT_EQ(doc.header.topicCount, 2);
  EXPECT_EQ(doc.header.targetCount, 2);
  EXPECT_EQ(doc.header.topicTableOffset, where.topicTable);
  EXPECT_EQ(doc.header.brightBackground, 0xFFFF);

  ASSERT_EQ(LoadTopic(doc, 1), 0);
  EXPECT_EQ(doc.topicNumber, 1);
  EXPECT_EQ(doc.topic.left, 2);
  EXPECT_EQ(doc.topic.top, 3);
  EXPECT_EQ(doc.topic.width, 20);
  EXPECT_EQ(doc.topic.height, 5);
  EXPECT_EQ(doc.topic.frameStyle, -1);
  EXPECT_EQ(doc.topic.frameAttribute, 0x9C);
  EXPECT_EQ(doc.topic.textAttribute, 0x9B);
  EXPECT_EQ(doc.topic.linkAttribute, 0x9D);
  EXPECT_EQ(doc.topic.selectedAttribute, 0x5B);
  EXPECT_EQ(doc.topic.lineCount, 4);
  ASSERT_EQ(doc.links.size(), 1u);
  EXPECT_EQ(doc.links[0].line, 4);
  EXPECT_EQ(doc.links[0].column, 4);
  EXPECT_EQ(doc.links[0].targetIndex, 1);
  EXPECT_EQ(doc.links[0].span, 4);
  EXPECT_EQ(doc.links[0].hotLetter, 'H');

  EXPECT_EQ(Line(1), "\x00\x9F" "Index"s);
  EXPECT_EQ(Line(2), "");
  EXPECT_EQ(Line(3), "\xC4\xC4\x00\x9D\xB3"s);
  EXPECT_EQ(Line(4), "Go \x00\x9D Help \x00\x9B"s);
  // Lines count from 1. Numbers outside 1 to 4 give an empty line and no error, as Line also
  // checks the return value.
  EXPECT_EQ(Line(0), "");
  EXPECT_EQ(Line(5), "");

  LinkTarget target;
  ASSERT_EQ(ReadLinkTarget(doc, 1, target), 0);
  EXPECT_EQ(target.target, 2);
  std::string text;
  ASSERT_EQ(ReadLinkText(doc, target, text), 0);
  EXPECT_EQ(text, "Help");
  ASSERT_EQ(ReadLinkTarget(doc, 2, target), 0);
  EXPECT_EQ(target.target, kTargetBack);
  // Indexes count from 1, so 0 and 3 lie on either side of the two targets. The target read before
  // held -2, so the 0 shows that a failure clears it.
  for (int index : {0, 3}) {
    EXPECT_EQ(ReadLinkTarget(doc, index, target), kInvalidDocument) << index;
    EXPECT_EQ(target.target, 0) << index;
  }

  // Loading replaces the links as well: topic 1 had one, topic 2 has none.
  ASSERT_EQ(LoadTopic(doc, 2), 0);
  EXPECT_EQ(doc.topic.kind, 1);
  EXPECT_EQ(doc.topic.continued, 1);
  EXPECT_EQ(doc.topic.historyRule, 2);
  EXPECT_EQ(doc.topic.initialLink, 0);
  EXPECT_TRUE(doc.links.empty());
  EXPECT_EQ(Line(1), "Pop   up");
}

TEST_F(ReaderTest, SelfDisplayingDocumentIsFoundBehindItsProgram) {
  HandDocument hand = TwoTopics();
  hand.program = std::string(300, 'P');
  hand.trailer = true;
  HandLayout where;
  ASSERT_EQ(Open(hand.bytes(&where)), 0);
  EXPECT_TRUE(doc.trailerFound);
  EXPECT_EQ(doc.trailer.documentOffset, 300u);
  EXPECT_EQ(doc.trailer.menuLength, 0);
  EXPECT_EQ(doc.header.topicTableOffset, where.topicTable);
  ASSERT_EQ(LoadTopic(doc, 1), 0);
  EXPECT_EQ(Line(4), "Go \x00\x9D Help \x00\x9B"s);
  LinkTarget target;
  std::string text;
  ASSERT_EQ(ReadLinkTarget(doc, 1, target), 0);
  ASSERT_EQ(ReadLinkText(doc, target, text), 0);
  EXPECT_EQ(text, "Help");

  DocumentTrailer trailer;
  ASSERT_EQ(ReadTrailer(doc, trailer), 0);
  // 11 and 22 point into the program's 300 bytes: ReadTrailer passes these offsets on without
  // following them.
  EXPECT_EQ(trailer.viewerHelpOffset, 11u);
  EXPECT_EQ(trailer.aboutOffset, 22u);
  EXPECT_EQ(trailer.menuOffset, where.menu);
  EXPECT_EQ(trailer.menuWidth, 24);
  EXPECT_EQ(trailer.menuAttribute, 0x17);
  EXPECT_EQ(trailer.hotLetterAttribute, 0x1C);
  EXPECT_EQ(trailer.selectionAttribute, 0x0F);
  EXPECT_EQ(trailer.bookmarkCount, 1);
  EXPECT_EQ(trailer.bookmarks[0].name, "First mark          ");
  EXPECT_EQ(trailer.bookmarks[0].topic, 3);
  EXPECT_EQ(trailer.bookmarks[0].link, 2);
  EXPECT_EQ(trailer.bookmarks[0].topLine, 7);
}

TEST_F(ReaderTest, WhichFormAndWhetherTheHeaderIsValid) {
  struct Case {
    const char* name;
    HandDocument doc;
    int expected;
    HeaderCheck check = HeaderCheck::MagicAndVersion;
  };
  // Applies a case's change to a fresh TwoTopics, so no case sees the change of another.
  auto with = [](auto change) {
    HandDocument d = TwoTopics();
    change(d);
    return d;
  };
  const Case cases[] = {
      {"version 199", with([](HandDocument& d) { d.version = 199; }), kInvalidDocument},
      {"version 200", with([](HandDocument& d) { d.version = 200; }), 0},
      {"version 201", with([](HandDocument& d) { d.version = 201; }), 0},
      {"bad magic", with([](HandDocument& d) { d.magic = 0xFDFD; }), kInvalidDocument},
      // The stand-alone viewer's check: the magic alone.
      {"version 199, magic only", with([](HandDocument& d) { d.version = 199; }), 0, HeaderCheck::MagicOnly},
      {"bad magic, magic only", with([](HandDocument& d) { d.magic = 0xFDFD; }), kInvalidDocument,
       HeaderCheck::MagicOnly},
      {"trailer off by one", with([](HandDocument& d) {
         d.program = "MZ";
         d.trailer = true;
         d.trailerOffsetShift = 1;
       }), kInvalidDocument},
      {"trailer far outside", with([](HandDocument& d) {
         d.trailer = true;
         d.trailerOffsetShift = 0xFFFFFF00;
       }), kInvalidDocument},
      // A program in front without a trailer: no header at 0.
      {"program without trailer", with([](HandDocument& d) { d.program = "MZ"; }), kInvalidDocument},
  };
  for (const Case& c : cases) {
    dir.write("DOC.HYP", c.doc.bytes());
    EXPECT_EQ(OpenDocument(doc, "DOC.HYP", DocumentAccess::ReadOnly, c.check), c.expected) << c.name;
    // A refused document leaves no handle and no open file. An accepted one holds exactly one,
    // also when it replaces the document that the case before had opened.
    EXPECT_EQ(doc.handle != 0, c.expected == 0) << c.name;
    EXPECT_EQ(m.pc.dos.openFiles(), c.expected == 0 ? 1 : 0) << c.name;
  }
}

TEST_F(ReaderTest, LastBytesWithoutTheTrailerMarkAreAPlainDocument) {
  // Long enough for a trailer, but its place holds no FB FC; and a file
  // shorter than a trailer.
  HandDocument longer = TwoTopics();
  // The 200-byte line alone makes the file longer than the 188 bytes of a trailer, so there is a
  // place where the mark could stand.
  longer.topics[0].lines.push_back({std::string(200, 'x'), 0});
  HandDocument shorter;
  shorter.topics = {HandTopic{}};
  for (const HandDocument& hand : {longer, shorter}) {
    const std::vector<std::uint8_t> bytes = hand.bytes();
    ASSERT_EQ(Open(bytes), 0) << bytes.size();
    EXPECT_FALSE(doc.trailerFound);
    DocumentTrailer trailer;
    EXPECT_EQ(ReadTrailer(doc, trailer), kInvalidDocument);
  }
  EXPECT_LT(shorter.bytes().size(), 188u);
}

TEST_F(ReaderTest, TopicNumbersOutsideTheDocument) {
  ASSERT_EQ(Open(TwoTopics().bytes()), 0);
  EXPECT_EQ(CheckTopicNumber(doc, 0), kTopicOutOfRange);
  EXPECT_EQ(CheckTopicNumber(doc, 1), 0);
  EXPECT_EQ(CheckTopicNumber(doc, 2), 0);
  EXPECT_EQ(CheckTopicNumber(doc, 3), kTopicOutOfRange);
  // Reached by navigation, they load topic 1.
  for (int topic : {0, 3, -5}) {
    ASSERT_EQ(LoadTopic(doc, 2), 0);
    ASSERT_EQ(LoadTopic(doc, topic), 0) << topic;
    EXPECT_EQ(doc.topicNumber, 1) << topic;
    EXPECT_EQ(doc.topic.lineCount, 4) << topic;
  }
}

TEST_F(ReaderTest, KindAbovePopupIsNotShownByTheHelpViewer) {
  HandDocument hand = TwoTopics();
  hand.topics[1].kind = 2;
  ASSERT_EQ(Open(hand.bytes()), 0);
  ASSERT_EQ(LoadTopic(doc, 1), 0);
  // Without a third argument kind 1 still loads and kind 2 is refused, before the loaded topic is
  // touched. With 4 the same topic loads.
  EXPECT_EQ(LoadTopic(doc, 2), kTopicKindNotShown);
  EXPECT_EQ(doc.topicNumber, 1);  // the topic before stays loaded
  ASSERT_EQ(LoadTopic(doc, 2, 4), 0);
  EXPECT_EQ(doc.topic.kind, 2);
}

TEST_F(ReaderTest, LinkWithSpanElevenCoversTwelveCells) {
  TopicHeader topic;
  topic.left = 5;
  topic.top = 3;
  const LinkCells cells = LinkPlace(topic, LinkRecord{7, 4, 1, 11, 'S'}, 5);
  EXPECT_EQ(cells.row, 3 + (7 - 5) + 1);
  EXPECT_EQ(cells.firstColumn, 9);
  EXPECT_EQ(cells.lastColumn, 20);
  EXPECT_EQ(cells.lastColumn - cells.firstColumn + 1, 12);
}

// The document's damage is found before any read: each cut of the file, a
// record offset past its end, a line table or stored lines longer than what
// is left give kInvalidDocument.
TEST_F(ReaderTest, EveryTruncationGivesAnErrorOrWhatIsThere) {
  const std::vector<std::uint8_t> whole = TwoTopics().bytes();
  for (std::size_t length = 0; length < whole.size(); ++length) {
    const std::vector<std::uint8_t> cut(whole.begin(), whole.begin() + static_cast<long>(length));
    const int opened = Open(cut);
    // The topic table lies at the end: no cut leaves it whole.
    EXPECT_EQ(opened, kInvalidDocument) << "cut at " << length;
    EXPECT_EQ(m.pc.dos.openFiles(), 0) << "cut at " << length;
  }
}

TEST_F(ReaderTest, OffsetsAndCountsPastTheEndOfTheFile) {
  struct Case {
    const char* name;
    int topic;
    void (*damage)(LeBytes& bytes, const HandLayout& where);
  };
  const Case cases[] = {
      {"record offset past the end", 1,
       [](LeBytes& b, const HandLayout& w) { b.put32(w.topicTable, static_cast<std::uint32_t>(b.size())); }},
      {"record offset at 4 GB", 1,
       [](LeBytes& b, const HandLayout& w) { b.put32(w.topicTable, 0xFFFFFFF0u); }},
      {"record header cut by the end", 2,
       [](LeBytes& b, const HandLayout& w) {
         // Entries of the topic table are 10 bytes apart and begin with the record's offset, so
         // this is topic 2's. Ten bytes remain at the new place, too few for a header that has
         // fields at 10 and 11.
         b.put32(w.topicTable + 10, static_cast<std::uint32_t>(b.size() - 10));
       }},
      // The second topic's record is the last before the topic table: a
      // line count of 255 runs its line table past the end.
      {"line table longer than the record", 2,
       [](LeBytes& b, const HandLayout& w) { b.data[w.records[1] + 10] = 255; }},
      {"link records past the end", 2,
       [](LeBytes& b, const HandLayout& w) { b.data[w.records[1] + 11] = 255; }},
      {"stored line longer than the file", 2,
       [](LeBytes& b, const HandLayout& w) { b.data[w.records[1] + kTopicHeaderSize] = 250; }},
  };
  for (const Case& c : cases) {
    HandLayout where;
    LeBytes bytes{TwoTopics().bytes(&where)};
    c.damage(bytes, where);
    // Opening succeeds in these cases: a bad record comes to light when its topic is loaded.
    ASSERT_EQ(Open(bytes.data), 0) << c.name;
    EXPECT_EQ(LoadTopic(doc, c.topic), kInvalidDocument) << c.name;
  }
  // The tables themselves past the end refuse the document.
  for (std::size_t field : {58u, 62u}) {
    HandLayout where;
    LeBytes bytes{TwoTopics().bytes(&where)};
    // Leaves five bytes for the table, while two topic entries alone take 20.
    bytes.put32(field, static_cast<std::uint32_t>(bytes.size() - 5));
    EXPECT_EQ(Open(bytes.data), kInvalidDocument) << field;
  }
}

TEST_F(ReaderTest, TargetAndNamePastTheEndAreDamage) {
  HandLayout where;
  LeBytes bytes{TwoTopics().bytes(&where)};
  bytes.put32(where.targetTable + 2, 0xFFFFFFFFu);  // text of target 1
  bytes.put16(where.topicTable + 8, 0xFFFF);        // name length of topic 1
  ASSERT_EQ(Open(bytes.data), 0);
  LinkTarget target;
  ASSERT_EQ(ReadLinkTarget(doc, 1, target), 0);
  // An old value shows that a failed read empties the text.
  std::string text = "old";
  EXPECT_EQ(ReadLinkText(doc, target, text), kInvalidDocument);
  EXPECT_EQ(text, "");
  EXPECT_EQ(ReadTopicName(doc, 1, text), kInvalidDocument);
  ASSERT_EQ(ReadTopicName(doc, 2, text), 0);
  EXPECT_EQ(text, "HELP");
}

TEST_F(ReaderTest, NameIndexFindsEveryTopicByBinarySearch) {
  HandDocument hand;
  // Not in alphabetical order, so a topic's number differs from its place among the sorted names.
  for (const char* name : {"QUORBIT HELP", "HELP INDEX", "HELP", "F1 CALENDAR", "ABOUT", "Z", "HELPER"}) {
    HandTopic t;
    t.name = name;
    hand.topics.push_back(t);
  }
  ASSERT_EQ(Open(hand.bytes()), 0);
  for (std::size_t i = 0; i < hand.topics.size(); ++i) {
    int topic = -1;
    ASSERT_EQ(FindTopic(doc, hand.topics[i].name, topic), 0);
    EXPECT_EQ(topic, static_cast<int>(i) + 1) << hand.topics[i].name;
  }
  // Names before the first and behind the last, a beginning of a name, a longer one, and small
  // letters: the comparison is exact. A name not found gives topic 0 and no error.
  for (const char* missing : {"", "HEL", "HELP INDEXES", "ZZ", "A", "help"}) {
    int topic = -1;
    ASSERT_EQ(FindTopic(doc, missing, topic), 0);
    EXPECT_EQ(topic, 0) << missing;
  }
}

TEST_F(ReaderTest, DamagedNameIndexIsDamage) {
  HandLayout where;
  LeBytes bytes{TwoTopics().bytes(&where)};
  // Entries are 2-byte topic numbers. Both are spoiled, so the search meets a bad one wherever it
  // starts.
  bytes.put16(where.nameIndex, 9);  // no topic 9
  bytes.put16(where.nameIndex + 2, 9);
  ASSERT_EQ(Open(bytes.data), 0);
  int topic = -1;
  EXPECT_EQ(FindTopic(doc, "HELP", topic), kInvalidDocument);
  EXPECT_EQ(topic, 0);
}

TEST_F(ReaderTest, FileFailuresComeBackAsTheirDosNumbers) {
  // Missing: file not found, and opening for writing creates nothing.
  for (DocumentAccess access : {DocumentAccess::ReadWrite, DocumentAccess::ReadOnly}) {
    EXPECT_EQ(OpenDocument(doc, "NONE.HYP", access), 53);
    EXPECT_FALSE(dir.exists("NONE.HYP"));
    EXPECT_EQ(OpenDocument(doc, "*.HYP", access), 53);
  }
  EXPECT_EQ(OpenDocument(doc, "nodir/DOC.HYP", DocumentAccess::ReadOnly), 53);

  // Read-only: refused for writing, opened for reading.
  dir.write("DOC.HYP", TwoTopics().bytes());
  ::chmod(dir.file("DOC.HYP").c_str(), 0444);
  EXPECT_EQ(OpenDocument(doc, "DOC.HYP", DocumentAccess::ReadWrite), 75);
  EXPECT_EQ(m.pc.dos.openFiles(), 0);
  ASSERT_EQ(OpenDocument(doc, "DOC.HYP", DocumentAccess::ReadOnly), 0);
  ASSERT_EQ(LoadTopic(doc, 1), 0);

  // A drive that stops answering while a line is read, and one that fails
  // as the document opens.
  pc::InjectedFault notReady;
  // Strikes one access: GetLine fails, and the next read succeeds without clearFault.
  notReady.deviceErrorCode = 2;
  m.pc.dos.injectFault(notReady);
  std::string text = "old";
  EXPECT_EQ(GetLine(doc, 1, text), 71);
  EXPECT_EQ(text, "");
  EXPECT_EQ(Line(1), "\x00\x9F" "Index"s);  // and reads again after
  pc::InjectedFault unreadable;
  unreadable.errnoValue = EIO;
  unreadable.persistent = true;
  m.pc.dos.injectFault(unreadable);
  EXPECT_EQ(LoadTopic(doc, 2), 57);  // a device fault of the disk
  EXPECT_EQ(OpenDocument(doc, "DOC.HYP", DocumentAccess::ReadOnly), 57);
  m.pc.dos.clearFault();
  // The failed OpenDocument had also closed the document opened before, so nothing stays open.
  EXPECT_EQ(m.pc.dos.openFiles(), 0);
}

TEST_F(ReaderTest, TheFileIsClosedWhenTheDocumentGoes) {
  dir.write("DOC.HYP", TwoTopics().bytes());
  {
    // Its destructor at the end of the block closes its file; doc's own handle on the same file
    // stays open.
    HelpDocument other(m.pc);
    ASSERT_EQ(OpenDocument(other, "DOC.HYP", DocumentAccess::ReadWrite), 0);
    ASSERT_EQ(OpenDocument(doc, "DOC.HYP", DocumentAccess::ReadOnly), 0);
    EXPECT_EQ(m.pc.dos.openFiles(), 2);
  }
  EXPECT_EQ(m.pc.dos.openFiles(), 1);
  ASSERT_EQ(OpenDocument(doc, "DOC.HYP", DocumentAccess::ReadOnly), 0);  // reopening closes first
  EXPECT_EQ(m.pc.dos.openFiles(), 1);
  CloseDocument(doc);
  EXPECT_EQ(m.pc.dos.openFiles(), 0);
  std::string text;
  // A closed document refuses to load a topic, but asking it for a line gives an empty text and no
  // error, as a line number out of range does.
  EXPECT_EQ(LoadTopic(doc, 1), kInvalidDocument);
  EXPECT_EQ(GetLine(doc, 1, text), 0);
  EXPECT_EQ(text, "");
}

TEST_F(ReaderTest, MenuBlockOfTheSelfDisplayingForm) {
  // Ten labels of one to ten letters.
  HandDocument hand = TwoTopics();
  hand.program = "MZ";
  hand.trailer = true;
  // Ten length bytes, 1 to 10, and then the labels without separators: B, CC, up to ten K. A
  // label's first letter is its key and the rest its text, so B alone gives an empty text.
  for (int i = 1; i <= 10; ++i) hand.menu += static_cast<char>(i);
  for (int i = 1; i <= 10; ++i) hand.menu += std::string(static_cast<std::size_t>(i), static_cast<char>('A' + i));
  ASSERT_EQ(Open(hand.bytes()), 0);
  std::vector<MenuLabel> menu;
  ASSERT_EQ(ReadMenuBlock(doc, menu), 0);
  ASSERT_EQ(menu.size(), 10u);
  EXPECT_EQ(menu[0].key, 'B');
  EXPECT_EQ(menu[0].text, "");
  EXPECT_EQ(menu[9].key, 'K');
  EXPECT_EQ(menu[9].text, "KKKKKKKKK");
  // A length that runs past the block.
  hand.menu[9] = 11;
  ASSERT_EQ(Open(hand.bytes()), 0);
  EXPECT_EQ(ReadMenuBlock(doc, menu), kInvalidDocument);
  EXPECT_TRUE(menu.empty());
}

}  // namespace
}  // namespace quorbit::test
