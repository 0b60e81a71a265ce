/*
 * Reads a help document, standing alone or behind a program, through the machine's DOS file calls.
 * OpenDocument finds the header, by way of the trailer if there is one, and checks the main
 * tables; LoadTopic or LoadTopicRecord then brings in one topic's header, links and line
 * positions, and GetLine fetches single lines from the file. All of them share the HelpDocument,
 * whose handle is 0 while nothing is open. Reads go through ReadAt, which checks the range against
 * the file size. Results are 0 for success or an error number.
 */
#include "document/document.h"

#include <utility>

#include "pc/error_numbers.h"
#include "pc/pc.h"

namespace quorbit {

namespace {

// The mask leaves out the DOS bits for a volume label (08) and a directory (10).
constexpr int kFindAttributes = 0x27;  // read-only, hidden, system, archive

// Each file operation runs with its failure noted and returned, instead of
// reaching the program's error trap.
template <class Op>
int Guarded(HelpDocument& doc, Op&& op) {
  return pc::Noted(doc.errors, std::forward<Op>(op));
}

// Compares by subtraction, so a huge count cannot wrap a sum round. The first test keeps the
// difference from going below zero: with 100 bytes, position 90 and count 20, 20 exceeds the 10
// left and the range is refused.
bool Within(const HelpDocument& doc, std::uint64_t position, std::uint64_t count) {
  return position <= doc.fileSize && count <= doc.fileSize - position;
}

// count bytes at a file position, each call under its own handler. A range
// outside the file, or a file that has shrunk, is a damaged document.
int ReadAt(HelpDocument& doc, std::uint64_t position, std::size_t count, std::uint8_t* out) {
  if (doc.handle == 0) return kInvalidDocument;
  if (!Within(doc, position, count)) return kInvalidDocument;
  if (count == 0) return 0;
  long at = -1;
  if (int failure = Guarded(doc, [&] { at = doc.dos.seek(doc.handle, static_cast<long>(position)); }))
    return failure;
  // A seek that reports another position would make the read deliver the wrong bytes.
  if (at != static_cast<long>(position)) return kInvalidDocument;
  long got = 0;
  if (int failure = Guarded(doc, [&] { got = doc.dos.read(doc.handle, out, static_cast<long>(count)); }))
    return failure;
  return got == static_cast<long>(count) ? 0 : kInvalidDocument;
}

// On failure text is emptied, so a caller never sees part of a string or an earlier one.
int ReadText(HelpDocument& doc, std::uint64_t position, std::size_t count, std::string& text) {
  std::string bytes(count, '\0');
  const int result = ReadAt(doc, position, count, reinterpret_cast<std::uint8_t*>(bytes.data()));
  if (result == 0) text = std::move(bytes);
  else text.clear();
  return result;
}

// Topic numbers count from 1 and table entries from 0, hence topic - 1 in the offset.
int ReadTopicEntry(HelpDocument& doc, int topic, TopicEntry& entry) {
  if (topic < 1 || topic > doc.header.topicCount) return kInvalidDocument;
  std::uint8_t bytes[kTopicEntrySize];
  const std::uint64_t at =
      doc.header.topicTableOffset + static_cast<std::uint64_t>(topic - 1) * kTopicEntrySize;
  if (int result = ReadAt(doc, at, sizeof bytes, bytes)) return result;
  entry = ParseTopicEntry(bytes);
  return 0;
}

// A record is its header, the link records, the line table and then the stored lines. number is
// what the topic is to be known by, 0 when it was reached by offset alone. A kind above
// highestKind is turned down before the rest is read.
int LoadRecord(HelpDocument& doc, std::uint32_t recordOffset, int number, int highestKind) {
  std::uint8_t head[kTopicHeaderSize];
  if (int result = ReadAt(doc, recordOffset, sizeof head, head)) return result;
  const TopicHeader topic = ParseTopicHeader(head);
  if (topic.kind > highestKind) return kTopicKindNotShown;

  // Offsets are summed in 64 bits, so large counts cannot wrap them round before ReadAt checks the
  // range.
  const std::uint64_t linksAt = static_cast<std::uint64_t>(recordOffset) + kTopicHeaderSize;
  const std::uint64_t tableAt = linksAt + static_cast<std::uint64_t>(topic.linkCount) * kLinkRecordSize;
  const std::uint64_t linesAt = tableAt + static_cast<std::uint64_t>(topic.lineCount) * kLineEntrySize;
  // The links and the line table are adjacent, so one read brings both; table below points at the
  // second part.
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(linesAt - linksAt));
  if (int result = ReadAt(doc, linksAt, bytes.size(), bytes.data())) return result;

  std::vector<LinkRecord> links;
  links.reserve(static_cast<std::size_t>(topic.linkCount));
  for (int i = 0; i < topic.linkCount; ++i)
    links.push_back(ParseLinkRecord(bytes.data() + i * kLinkRecordSize));

  // Where each line starts: the stored lines follow the line table back to
  // back. All of them must lie inside the file.
  std::vector<DocumentLine> lines;
  lines.reserve(static_cast<std::size_t>(topic.lineCount));
  std::uint64_t at = linesAt;
  const std::uint8_t* table = bytes.data() + topic.linkCount * kLinkRecordSize;
  for (int k = 0; k < topic.lineCount; ++k) {
    const LineEntry entry = ParseLineEntry(table + k * kLineEntrySize);
    // With linesAt 500 and stored lengths 10, 0 and 25, the lines start at 500, 510 and 510, and
    // at ends as 535.
    lines.push_back({static_cast<std::uint32_t>(at), entry.storedLength, entry.packed == 1});
    at += static_cast<std::uint64_t>(entry.storedLength);
  }
  if (!Within(doc, linesAt, at - linesAt)) return kInvalidDocument;

  // The document changes only from here on, when nothing can be refused any more: after a failed
  // load the topic shown before is still complete.
  doc.topicNumber = number;
  doc.topicOffset = recordOffset;
  doc.topic = topic;
  doc.links = std::move(links);
  doc.lines = std::move(lines);
  return 0;
}

}  // namespace

HelpDocument::HelpDocument(pc::Pc& machine) : HelpDocument(machine.dos, machine.errors) {}

HelpDocument::~HelpDocument() { CloseDocument(*this); }

// Also the reset to the state before any opening. It may be called when nothing is open, and a
// failure to close is dropped, so the fields are cleared either way.
void CloseDocument(HelpDocument& doc) {
  if (doc.handle != 0) {
    const int handle = doc.handle;
    Guarded(doc, [&] { doc.dos.close(handle); });
  }
  doc.handle = 0;
  doc.fileSize = 0;
  doc.header = {};
  doc.trailerFound = false;
  doc.trailer = {};
  doc.topicNumber = 0;
  doc.topicOffset = 0;
  doc.topic = {};
  doc.links.clear();
  doc.lines.clear();
}

int OpenDocument(HelpDocument& doc, const std::string& fileName, DocumentAccess access, HeaderCheck check) {
  CloseDocument(doc);
  // A wild card would find one file and open another (and opening for
  // writing creates what it does not find), so such a name names none.
  if (fileName.empty() || fileName.find_first_of("*?") != std::string::npos) return pc::kErrorFileNotFound;
  bool exists = false;
  if (int failure = Guarded(doc, [&] { exists = doc.dos.findFirst(fileName, kFindAttributes); }))
    return failure;
  if (!exists) return pc::kErrorFileNotFound;

  const pc::OpenMode mode = access == DocumentAccess::ReadOnly ? pc::OpenMode::Read : pc::OpenMode::ReadWrite;
  int handle = 0;
  if (int failure = Guarded(doc, [&] { handle = doc.dos.open(fileName, mode); })) return failure;
  // From here on the handle belongs to doc, so each failure below must go through CloseDocument to
  // release it.
  doc.handle = handle;

  long size = 0;
  if (int failure = Guarded(doc, [&] { size = doc.dos.size(doc.handle); })) {
    CloseDocument(doc);
    return failure;
  }
  doc.fileSize = size < 0 ? 0 : static_cast<std::uint64_t>(size);

  auto fail = [&](int result) {
    CloseDocument(doc);
    return result;
  };

  // The trailer first: its first word tells whether there is one.
  std::uint64_t headerAt = 0;
  // A shorter file cannot hold a trailer, and the subtraction below would wrap round. Without a
  // trailer the header is expected at offset 0.
  if (doc.fileSize >= kTrailerSize) {
    std::uint8_t start[kTrailerStartSize];
    if (int result = ReadAt(doc, doc.fileSize - kTrailerSize, sizeof start, start)) return fail(result);
    const DocumentTrailer trailer = ParseDocumentTrailer(start, kTrailerStartSize);
    if (trailer.magic == kTrailerMagic) {
      doc.trailerFound = true;
      doc.trailer = trailer;
      headerAt = trailer.documentOffset;
    }
  }

  std::uint8_t head[kHeaderSize];
  if (int result = ReadAt(doc, headerAt, sizeof head, head)) return fail(result);
  const DocumentHeader header = ParseDocumentHeader(head);
  if (header.magic != kDocumentMagic) return fail(kInvalidDocument);
  // Only older versions are refused, and only when the caller asks for the check; a newer one
  // passes.
  if (check == HeaderCheck::MagicAndVersion && header.version < kDocumentVersion) return fail(kInvalidDocument);
  // The tables every topic and every link is found through.
  if (!Within(doc, header.topicTableOffset, std::uint64_t{header.topicCount} * kTopicEntrySize) ||
      !Within(doc, header.targetTableOffset, std::uint64_t{header.targetCount} * kLinkTargetSize))
    return fail(kInvalidDocument);
  // Set last, once the tables are known to lie in the file. No topic is loaded yet, so GetLine
  // gives empty lines until one is.
  doc.header = header;
  return 0;
}

int CheckTopicNumber(const HelpDocument& doc, int topic) {
  return topic >= 1 && topic <= doc.header.topicCount ? 0 : kTopicOutOfRange;
}

// A number out of range opens topic 1 instead of failing; CheckTopicNumber is there for callers
// that want the error. In a document without topics, topic 1 is refused by ReadTopicEntry.
int LoadTopic(HelpDocument& doc, int topic, int highestKind) {
  if (doc.handle == 0) return kInvalidDocument;
  if (topic < 1 || topic > doc.header.topicCount) topic = 1;
  TopicEntry entry;
  if (int result = ReadTopicEntry(doc, topic, entry)) return result;
  return LoadRecord(doc, entry.recordOffset, topic, highestKind);
}

int LoadTopicRecord(HelpDocument& doc, std::uint32_t recordOffset, int highestKind) {
  if (doc.handle == 0) return kInvalidDocument;
  return LoadRecord(doc, recordOffset, 0, highestKind);
}

// Lines count from 1. A number outside the topic is no error: it gives an empty line and 0.
int GetLine(HelpDocument& doc, int line, std::string& expanded) {
  expanded.clear();
  if (line < 1 || line > static_cast<int>(doc.lines.size())) return 0;
  const DocumentLine& where = doc.lines[static_cast<std::size_t>(line - 1)];
  std::string stored;
  if (int result = ReadText(doc, where.start, static_cast<std::size_t>(where.storedLength), stored))
    return result;
  // A plain line is shown as stored; it cannot pass the limit, being at
  // most 255 bytes.
  expanded = where.packed ? ExpandLine(stored) : std::move(stored);
  return 0;
}

// target is cleared first, so after a failure it holds no values of an earlier link.
int ReadLinkTarget(HelpDocument& doc, int targetIndex, LinkTarget& target) {
  target = {};
  if (doc.handle == 0 || targetIndex < 1 || targetIndex > doc.header.targetCount) return kInvalidDocument;
  std::uint8_t bytes[kLinkTargetSize];
  const std::uint64_t at =
      doc.header.targetTableOffset + static_cast<std::uint64_t>(targetIndex - 1) * kLinkTargetSize;
  if (int result = ReadAt(doc, at, sizeof bytes, bytes)) return result;
  target = ParseLinkTarget(bytes);
  return 0;
}

int ReadLinkText(HelpDocument& doc, const LinkTarget& target, std::string& text) {
  return ReadText(doc, target.textOffset, target.textLength, text);
}

int ReadTopicName(HelpDocument& doc, int topic, std::string& name) {
  name.clear();
  TopicEntry entry;
  if (int result = ReadTopicEntry(doc, topic, entry)) return result;
  return ReadText(doc, entry.nameOffset, entry.nameLength, name);
}

// A binary search in the name index, which holds two-byte topic numbers in the order of their
// names. A name that is not found gives result 0 with topic 0, so callers must look at both.
int FindTopic(HelpDocument& doc, std::string_view name, int& topic) {
  topic = 0;
  if (doc.handle == 0) return kInvalidDocument;
  int low = 1;
  int high = doc.header.topicCount;
  while (low <= high) {
    const int middle = (low + high) / 2;
    std::uint8_t bytes[2];
    const std::uint64_t at = doc.header.nameIndexOffset + static_cast<std::uint64_t>(middle - 1) * 2;
    if (int result = ReadAt(doc, at, sizeof bytes, bytes)) return result;
    // Low byte first: 2C 01 is topic 300. A number outside the topic table makes ReadTopicName
    // fail.
    const int candidate = bytes[0] | (bytes[1] << 8);
    std::string candidateName;
    if (int result = ReadTopicName(doc, candidate, candidateName)) return result;
    // Byte by byte, as unsigned bytes; a name that is the start of another
    // comes first.
    const int order = std::string_view(name).compare(candidateName);
    if (order == 0) {
      topic = candidate;
      return 0;
    }
    if (order > 0) low = middle + 1;
    else high = middle - 1;
  }
  return 0;
}

// OpenDocument parses only the start of the trailer; this reads it whole. trailerFound implies
// that the file is at least kTrailerSize long, so the subtraction holds.
int ReadTrailer(HelpDocument& doc, DocumentTrailer& trailer) {
  if (!doc.trailerFound) return kInvalidDocument;
  std::uint8_t bytes[kTrailerSize];
  if (int result = ReadAt(doc, doc.fileSize - kTrailerSize, sizeof bytes, bytes)) return result;
  trailer = ParseDocumentTrailer(bytes);
  return 0;
}

int ReadMenuBlock(HelpDocument& doc, std::vector<MenuLabel>& labels) {
  labels.clear();
  if (!doc.trailerFound) return kInvalidDocument;
  std::string block;
  if (int result = ReadText(doc, doc.trailer.menuOffset, doc.trailer.menuLength, block)) return result;
  return ParseMenuBlock(block, labels) ? 0 : kInvalidDocument;
}

LinkCells LinkPlace(const TopicHeader& topic, const LinkRecord& link, int firstLine) {
  const int first = topic.left + link.column;
  return {topic.top + (link.line - firstLine) + 1, first, first + link.span};
}

}  // namespace quorbit
