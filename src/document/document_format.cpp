/*
 * Converts the records of a help document between file bytes and structs. The Parse functions pick
 * fields from fixed offsets through U16, S16 and U32; the Append functions write the same fields
 * in file order through Put8, Put16 and Put32, so a layout change has to be made on both sides and
 * in the size constants. Parsers that take a bare pointer check no length, so the caller must hold
 * the whole record; the trailer and the menu block are measured against a size. Field values are
 * not judged here: a wrong magic or offset comes back as stored.
 */
#include "document/document_format.h"

#include <algorithm>
#include <cstdlib>

namespace quorbit {

namespace {

std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
// Reinterprets the joined 16 bits as signed: bytes FE FF make 0xFFFE, which becomes -2, the stored
// form of kTargetBack.
std::int16_t S16(const std::uint8_t* p) { return static_cast<std::int16_t>(U16(p)); }
std::uint32_t U32(const std::uint8_t* p) {
  // Each byte is widened before its shift; as a plain int, a top byte of 0x80 or more shifted by
  // 24 would reach the sign bit.
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

void Put8(std::vector<std::uint8_t>& out, int v) { out.push_back(static_cast<std::uint8_t>(v & 0xFF)); }
// Signed and unsigned fields share this: Put8 masks to the low byte, so -2 goes out as FE FF and
// S16 reads it back as -2. Higher bits are dropped.
void Put16(std::vector<std::uint8_t>& out, int v) {
  Put8(out, v);
  Put8(out, v >> 8);
}
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8) Put8(out, static_cast<int>(v >> shift));
}

}  // namespace

DocumentHeader ParseDocumentHeader(const std::uint8_t* p) {
  DocumentHeader h;
  std::copy(p, p + kSignatureSize, h.signature.begin());
  h.version = U32(p + 44);
  h.magic = U16(p + 48);
  h.topicCount = U16(p + 50);
  h.targetCount = U16(p + 52);
  h.nameIndexOffset = U32(p + 54);
  h.topicTableOffset = U32(p + 58);
  h.targetTableOffset = U32(p + 62);
  h.brightBackground = U16(p + 66);
  return h;
}

DocumentTrailer ParseDocumentTrailer(const std::uint8_t* p, int size) {
  DocumentTrailer t;
  // Too few bytes give a trailer of zeros, whose magic cannot equal kTrailerMagic.
  if (size < kTrailerStartSize) return t;
  t.magic = U16(p);
  t.documentOffset = U32(p + 2);
  t.reserved = U16(p + 6);
  t.viewerHelpOffset = U32(p + 8);
  t.aboutOffset = U32(p + 12);
  t.menuOffset = U32(p + 16);
  t.menuLength = U16(p + 20);
  t.menuWidth = U16(p + 22);
  t.menuAttribute = U16(p + 24);
  t.hotLetterAttribute = U16(p + 26);
  t.selectionAttribute = U16(p + 28);
  t.bookmarkCount = U16(p + 30);
  // With 32 to 187 bytes the bookmarks keep their empty defaults; they are parsed from a full
  // trailer or not at all.
  if (size < kTrailerSize) return t;
  for (int i = 0; i < kBookmarkSlots; ++i) {
    // The last slot starts at 32 + 5 * 26 = 162 and ends at 188, which is kTrailerSize.
    const std::uint8_t* b = p + kTrailerStartSize + i * kBookmarkSize;
    Bookmark& mark = t.bookmarks[static_cast<std::size_t>(i)];
    // The padding stays in the name, so it is 20 bytes long even when the text is shorter.
    mark.name.assign(reinterpret_cast<const char*>(b), 20);
    mark.topic = S16(b + 20);
    mark.link = S16(b + 22);
    mark.topLine = S16(b + 24);
  }
  return t;
}

// The braces fill the struct by position, so reordering the fields of TopicEntry would change what
// is read; the same holds for the link and line parsers below.
TopicEntry ParseTopicEntry(const std::uint8_t* p) { return {U32(p), U32(p + 4), U16(p + 8)}; }

TopicHeader ParseTopicHeader(const std::uint8_t* p) {
  TopicHeader h;
  h.left = p[0];
  h.top = p[1];
  h.width = p[2];
  h.height = p[3];
  h.frameStyle = S16(p + 4);
  h.frameAttribute = p[6];
  h.textAttribute = p[7];
  h.linkAttribute = p[8];
  h.selectedAttribute = p[9];
  h.lineCount = p[10];
  h.linkCount = p[11];
  h.initialLink = p[12];
  h.kind = p[13];
  h.continued = p[14];
  h.historyRule = p[15];
  h.authoring = U16(p + 16);
  return h;
}

LinkRecord ParseLinkRecord(const std::uint8_t* p) { return {S16(p), S16(p + 2), S16(p + 4), p[6], p[7]}; }

LinkTarget ParseLinkTarget(const std::uint8_t* p) { return {S16(p), U32(p + 2), U16(p + 6)}; }

LineEntry ParseLineEntry(const std::uint8_t* p) { return {p[0], p[1]}; }

std::vector<MenuLabel> ShippedMenuLabels() {
  return {{'R', "Return to Document..."}, {'L', "Link History..."}, {'S', "Set Bookmark..."},
          {'U', "Use Bookmark..."},       {'H', "Help..."},         {'A', "About..."},
          {'P', "Print Current Screen"},  {'E', "Eject Page"},      {'D', "DOS Shell"},
          {'x', "Exit Document"}};
}

// Ten length bytes come first, then the labels end to end, each starting with its key. With
// lengths 22 and 16 the first label takes bytes 10 to 31 and the second starts at 32. Bytes after
// the tenth label are ignored.
bool ParseMenuBlock(std::string_view block, std::vector<MenuLabel>& labels) {
  labels.clear();
  if (block.size() < kMenuLabels) return false;
  std::size_t at = kMenuLabels;
  for (int i = 0; i < kMenuLabels; ++i) {
    const std::size_t length = static_cast<std::uint8_t>(block[static_cast<std::size_t>(i)]);
    // at never passes the end of the block, so the subtraction cannot wrap. On failure the labels
    // already gathered are dropped, leaving the list empty.
    if (length > block.size() - at) {
      labels.clear();
      return false;
    }
    const std::string_view label = block.substr(at, length);
    at += length;
    MenuLabel entry;
    // A length of 0 still takes its place in the list, with key 0 and no text, so a successful
    // parse yields ten labels.
    if (!label.empty()) {
      entry.key = label[0];
      entry.text = std::string(label.substr(1));
    }
    labels.push_back(std::move(entry));
  }
  return true;
}

void AppendDocumentHeader(std::vector<std::uint8_t>& out, const DocumentHeader& h) {
  out.insert(out.end(), h.signature.begin(), h.signature.end());
  Put32(out, h.version);
  Put16(out, h.magic);
  Put16(out, h.topicCount);
  Put16(out, h.targetCount);
  Put32(out, h.nameIndexOffset);
  Put32(out, h.topicTableOffset);
  Put32(out, h.targetTableOffset);
  Put16(out, h.brightBackground);
}

void AppendDocumentTrailer(std::vector<std::uint8_t>& out, const DocumentTrailer& t) {
  Put16(out, t.magic);
  Put32(out, t.documentOffset);
  Put16(out, t.reserved);
  Put32(out, t.viewerHelpOffset);
  Put32(out, t.aboutOffset);
  Put32(out, t.menuOffset);
  Put16(out, t.menuLength);
  Put16(out, t.menuWidth);
  Put16(out, t.menuAttribute);
  Put16(out, t.hotLetterAttribute);
  Put16(out, t.selectionAttribute);
  Put16(out, t.bookmarkCount);
  for (const Bookmark& mark : t.bookmarks) {
    // Cut, then padded, so the name fills exactly 20 bytes and the numbers behind it stay at their
    // offsets. An unused slot is written too, as 20 spaces and its numbers.
    std::string name = mark.name.substr(0, 20);
    name.resize(20, ' ');
    out.insert(out.end(), name.begin(), name.end());
    Put16(out, mark.topic);
    Put16(out, mark.link);
    Put16(out, mark.topLine);
  }
}

void AppendTopicEntry(std::vector<std::uint8_t>& out, const TopicEntry& e) {
  Put32(out, e.recordOffset);
  Put32(out, e.nameOffset);
  Put16(out, e.nameLength);
}

void AppendTopicHeader(std::vector<std::uint8_t>& out, const TopicHeader& h) {
  for (int v : {h.left, h.top, h.width, h.height}) Put8(out, v);
  Put16(out, h.frameStyle);
  for (int v : {h.frameAttribute, h.textAttribute, h.linkAttribute, h.selectedAttribute, h.lineCount,
                h.linkCount, h.initialLink, h.kind, h.continued, h.historyRule})
    Put8(out, v);
  Put16(out, h.authoring);
}

void AppendLinkRecord(std::vector<std::uint8_t>& out, const LinkRecord& l) {
  Put16(out, l.line);
  Put16(out, l.column);
  Put16(out, l.targetIndex);
  Put8(out, l.span);
  Put8(out, l.hotLetter);
}

void AppendLinkTarget(std::vector<std::uint8_t>& out, const LinkTarget& t) {
  Put16(out, t.target);
  Put32(out, t.textOffset);
  Put16(out, t.textLength);
}

void AppendLineEntry(std::vector<std::uint8_t>& out, const LineEntry& e) {
  Put8(out, e.storedLength);
  Put8(out, e.packed);
}

bool AppendMenuBlock(std::vector<std::uint8_t>& out, const std::vector<MenuLabel>& labels) {
  if (labels.size() != kMenuLabels) return false;
  // All labels are measured before the first byte is written, so a refusal leaves out unchanged.
  // The added 1 is the key, which limits the text itself to 254 bytes.
  for (const MenuLabel& label : labels)
    if (label.text.size() + 1 > 255) return false;
  for (const MenuLabel& label : labels) Put8(out, static_cast<int>(label.text.size() + 1));
  for (const MenuLabel& label : labels) {
    out.push_back(static_cast<std::uint8_t>(label.key));
    out.insert(out.end(), label.text.begin(), label.text.end());
  }
  return true;
}

std::array<std::uint8_t, 6> FrameCharacters(int frameStyle) {
  // The sign carries the shadow and not the shape: -2 gives the same characters as 2.
  switch (std::abs(frameStyle)) {
    case 1:
      return {196, 179, 218, 191, 192, 217};
    case 2:
      return {205, 186, 201, 187, 200, 188};
    case 3:
      return {205, 179, 213, 184, 212, 190};
    case 4:
      return {196, 186, 214, 183, 211, 189};
    default: {
      // Any other style is itself the character code, cut to a byte: 219 gives six times 219, and
      // 0 gives six zeros.
      const auto c = static_cast<std::uint8_t>(std::abs(frameStyle) & 0xFF);
      return {c, c, c, c, c, c};
    }
  }
}

}  // namespace quorbit
