/*
 * Turns a plain description of topics, links, lines and targets into the bytes of a help document,
 * low byte first throughout. HandDocument::bytes appends the parts in one pass to a LeBytes, notes
 * where each begins, and last writes the three table offsets back into the header. The same
 * positions reach the caller through HandLayout, so a test can find a field and overwrite it.
 * Values go out as given, without being checked against each other, so a description may
 * contradict itself.
 */
#pragma once
// Help documents laid out byte by byte in the tests, on their own (not
// through the reader's record code), so that a test can damage any field.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace quorbit::test {

struct LeBytes {
  std::vector<std::uint8_t> data;
  LeBytes& u8(int v) {
    data.push_back(static_cast<std::uint8_t>(v & 0xFF));
    return *this;
  }
  // u8 masks each half, so a negative value comes out in two's complement: -1 becomes FF FF.
  LeBytes& u16(int v) { return u8(v).u8(v >> 8); }
  LeBytes& u32(std::uint32_t v) { return u16(static_cast<int>(v & 0xFFFF)).u16(static_cast<int>(v >> 16)); }
  LeBytes& text(const std::string& s) {
    data.insert(data.end(), s.begin(), s.end());
    return *this;
  }
  std::size_t size() const { return data.size(); }
  // Overwrites a 16- or 32-bit field already written.
  void put16(std::size_t at, int v) {
    // Both bytes must already exist, since indexing does not grow the vector.
    data[at] = static_cast<std::uint8_t>(v & 0xFF);
    data[at + 1] = static_cast<std::uint8_t>((v >> 8) & 0xFF);
  }
  void put32(std::size_t at, std::uint32_t v) {
    put16(at, static_cast<int>(v & 0xFFFF));
    put16(at + 2, static_cast<int>(v >> 16));
  }
};

// The bytes go out as given and packed is only the flag stored beside their length, so the two
// must be kept in step by hand. The length has one byte, which limits a line to 255 bytes.
struct HandLine {
  std::string stored;
  int packed = 1;
};

struct HandLink {
  int line = 1, column = 1, targetIndex = 1, span = 0;
  char hotLetter = 'A';
};

struct HandTopic {
  std::string name = "TOPIC";
  int left = 2, top = 3, width = 20, height = 5, frameStyle = -1;
  int frameAttribute = 0x9C, textAttribute = 0x9B, linkAttribute = 0x9D, selectedAttribute = 0x5B;
  int initialLink = 1, kind = 0, continued = 0, historyRule = 1;
  std::vector<HandLink> links;
  std::vector<HandLine> lines;
  int lineCountOverride = -1;  // a line count other than lines.size()
};

struct HandTarget {
  int target = 1;
  std::string text;
};

// Where the parts of a laid-out document lie.
struct HandLayout {
  // Positions count from the first byte of the output, program bytes included. The trailer
  // position stays 0 when there is none.
  std::size_t header = 0, menu = 0, topicTable = 0, targetTable = 0, nameIndex = 0, trailer = 0;
  std::vector<std::size_t> records;  // per topic
};

struct HandDocument {
  std::vector<HandTopic> topics;
  std::vector<HandTarget> targets;
  std::uint32_t version = 200;
  int magic = 0xFDFC;
  std::string program;  // bytes in front of the document
  std::string menu;     // a menu block behind the header
  bool trailer = false;
  std::uint32_t trailerOffsetShift = 0;  // added to the trailer's documentOffset

  // The target and topic tables come after the texts, names and records they point to, so their
  // entries can be written with final offsets.
  std::vector<std::uint8_t> bytes(HandLayout* layout = nullptr) const {
    HandLayout where;
    LeBytes out;
    out.text(program);
    where.header = out.size();
    std::string signature = "Hand-made help document\r\n";
    signature.resize(43, ' ');
    signature += '\x1A';
    out.text(signature).u32(version).u16(magic).u16(static_cast<int>(topics.size()));
    out.u16(static_cast<int>(targets.size()));
    // The three offsets are not known yet: zeros hold their place, 54 bytes after the start of the
    // header, until the put32 calls below.
    const std::size_t offsets = out.size();
    out.u32(0).u32(0).u32(0).u16(0xFFFF);
    where.menu = out.size();
    out.text(menu);

    std::vector<int> order;
    for (std::size_t i = 0; i < topics.size(); ++i) order.push_back(static_cast<int>(i));
    // Sorts topic numbers rather than topics, so the records keep their given order. The index
    // counts from 1: topics named B, A give 2, 1.
    std::sort(order.begin(), order.end(), [&](int a, int b) {
      return topics[static_cast<std::size_t>(a)].name < topics[static_cast<std::size_t>(b)].name;
    });
    where.nameIndex = out.size();
    for (int i : order) out.u16(i + 1);
    std::vector<std::size_t> nameAt;
    for (const HandTopic& t : topics) {
      nameAt.push_back(out.size());
      out.text(t.name);
    }
    std::vector<std::size_t> textAt;
    for (const HandTarget& t : targets) {
      textAt.push_back(out.size());
      out.text(t.text);
    }
    where.targetTable = out.size();
    for (std::size_t i = 0; i < targets.size(); ++i)
      out.u16(targets[i].target).u32(static_cast<std::uint32_t>(textAt[i])).u16(static_cast<int>(targets[i].text.size()));
    for (const HandTopic& t : topics) {
      where.records.push_back(out.size());
      // Zero is a valid override; only a negative one means the real count. The override changes
      // this one byte, while every line is still written.
      const int lineCount = t.lineCountOverride >= 0 ? t.lineCountOverride : static_cast<int>(t.lines.size());
      // The fixed part of a record takes 18 bytes, then come 8 per link, 2 per line and the line
      // texts. One link and one line of 5 bytes make 18 + 8 + 2 + 5 = 33.
      out.u8(t.left).u8(t.top).u8(t.width).u8(t.height).u16(t.frameStyle);
      out.u8(t.frameAttribute).u8(t.textAttribute).u8(t.linkAttribute).u8(t.selectedAttribute);
      out.u8(lineCount).u8(static_cast<int>(t.links.size())).u8(t.initialLink).u8(t.kind);
      out.u8(t.continued).u8(t.historyRule).u16(0);
      for (const HandLink& l : t.links) out.u16(l.line).u16(l.column).u16(l.targetIndex).u8(l.span).u8(l.hotLetter);
      for (const HandLine& l : t.lines) out.u8(static_cast<int>(l.stored.size())).u8(l.packed);
      for (const HandLine& l : t.lines) out.text(l.stored);
    }
    where.topicTable = out.size();
    for (std::size_t i = 0; i < topics.size(); ++i)
      out.u32(static_cast<std::uint32_t>(where.records[i])).u32(static_cast<std::uint32_t>(nameAt[i]))
          .u16(static_cast<int>(topics[i].name.size()));
    out.put32(offsets, static_cast<std::uint32_t>(where.nameIndex));
    out.put32(offsets + 4, static_cast<std::uint32_t>(where.topicTable));
    out.put32(offsets + 8, static_cast<std::uint32_t>(where.targetTable));
    if (trailer) {
      where.trailer = out.size();
      // The shift alters only the header position recorded here, not the header itself.
      out.u16(0xFCFB).u32(static_cast<std::uint32_t>(where.header) + trailerOffsetShift).u16(0);
      out.u32(11).u32(22).u32(static_cast<std::uint32_t>(where.menu)).u16(static_cast<int>(menu.size())).u16(24).u16(0x17).u16(0x1C).u16(0x0F).u16(1);
      out.text("First mark          ").u16(3).u16(2).u16(7);
      for (int i = 1; i < 6; ++i) out.text(std::string(20, ' ')).u16(0).u16(0).u16(0);
    }
    if (layout) *layout = where;
    return out.data;
  }
};

}  // namespace quorbit::test
