#pragma once
// The help document reader: opens a document in the plain or the
// self-displaying form, loads one topic at a time and reads each line from
// the file when it is asked for.
//
// Every file operation runs under a DOS error handler of the reader's own,
// installed for that operation and removed after it, so a failing disk
// never reaches the program's error trap: the operation fails and its DOS
// error number is the result. Every offset, length and count is checked
// against the size of the file before anything is read, so a damaged
// document gives kInvalidDocument instead of a read outside the file.
//
// Results: 0 done; kInvalidDocument, kTopicOutOfRange, kTopicKindNotShown;
// or the positive number of a DOS failure (53 file not found, 75 access
// denied, 71 drive not ready, ...).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "document/document_format.h"
#include "document/expand_line.h"
#include "pc/dos.h"
#include "pc/errors.h"

namespace quorbit {

namespace pc {
class Pc;
}

inline constexpr int kInvalidDocument = -1;
inline constexpr int kTopicOutOfRange = -2;
inline constexpr int kTopicKindNotShown = -4;

// Reading and writing (DOS access 2, compatibility sharing), or read-only
// with deny-none sharing (access 0, sharing 4).
enum class DocumentAccess { ReadWrite, ReadOnly };

// Where a line of the loaded topic is stored.
struct DocumentLine {
  std::uint32_t start = 0;  // file position of its stored bytes
  int storedLength = 0;
  bool packed = false;
};

// The open document and its loaded topic. Closes its file when it goes.
struct HelpDocument {
  explicit HelpDocument(pc::Pc& machine);
  HelpDocument(pc::Dos& dos_, pc::ErrorPath& errors_) : dos(dos_), errors(errors_) {}
  ~HelpDocument();
  HelpDocument(const HelpDocument&) = delete;
  HelpDocument& operator=(const HelpDocument&) = delete;

  pc::Dos& dos;
  pc::ErrorPath& errors;

  int handle = 0;  // 0: no file open
  std::uint64_t fileSize = 0;
  DocumentHeader header;
  bool trailerFound = false;
  DocumentTrailer trailer;  // its first 32 bytes, when found

  // The loaded topic: its number (0 for a record without a topic entry,
  // such as the stand-alone viewer's own topics), header, links as stored
  // and where each line lies.
  int topicNumber = 0;
  std::uint32_t topicOffset = 0;
  TopicHeader topic;
  std::vector<LinkRecord> links;
  std::vector<DocumentLine> lines;
};

// What makes a header valid: its magic and a version of at least 200 (the
// help viewer), or the magic alone (the stand-alone viewer).
enum class HeaderCheck { MagicAndVersion, MagicOnly };

// Opens fileName, finds the header (behind a trailer, or at 0) and checks
// it. A missing file is file not found, also for reading and writing: the
// document is never created. Whatever was open before is closed first.
int OpenDocument(HelpDocument& doc, const std::string& fileName, DocumentAccess access,
                 HeaderCheck check = HeaderCheck::MagicAndVersion);
void CloseDocument(HelpDocument& doc);

// 0 when topic is one of 1 to topicCount, else kTopicOutOfRange.
int CheckTopicNumber(const HelpDocument& doc, int topic);

// Loads topic (0 or above topicCount: topic 1) with its links and the
// places of its lines. A kind above highestKind is kTopicKindNotShown (the
// help viewer shows windows and pop-ups; the stand-alone viewer allows 4).
// On a failure the topic loaded before stays loaded.
int LoadTopic(HelpDocument& doc, int topic, int highestKind = kKindPopup);
// The same for a topic record found by its offset.
int LoadTopicRecord(HelpDocument& doc, std::uint32_t recordOffset, int highestKind = kKindPopup);

// Line 1 to lineCount of the loaded topic, read from the file and expanded,
// attribute pairs included. A line outside the topic is empty.
int GetLine(HelpDocument& doc, int line, std::string& expanded);

// Entry targetIndex (1 to targetCount) of the link-target table; on a
// failure the target is 0, which does nothing.
int ReadLinkTarget(HelpDocument& doc, int targetIndex, LinkTarget& target);
int ReadLinkText(HelpDocument& doc, const LinkTarget& target, std::string& text);
int ReadTopicName(HelpDocument& doc, int topic, std::string& name);

// The topic of that name by binary search over the name index; topic is 0
// when no topic has it.
int FindTopic(HelpDocument& doc, std::string_view name, int& topic);

// The whole trailer and the menu block it points at (self-displaying form;
// kInvalidDocument without a trailer).
int ReadTrailer(HelpDocument& doc, DocumentTrailer& trailer);
int ReadMenuBlock(HelpDocument& doc, std::vector<MenuLabel>& labels);

// Where a link of a topic shows: its row, and its first and last column,
// all 1-based screen positions, with firstLine the line in the window's
// first text row. A link whose span is 11 covers 12 cells.
struct LinkCells {
  int row = 0;
  int firstColumn = 0;
  int lastColumn = 0;
};
LinkCells LinkPlace(const TopicHeader& topic, const LinkRecord& link, int firstLine);

}  // namespace quorbit
