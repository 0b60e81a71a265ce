#pragma once
// The records of a help document as they lie in the file, and their byte
// layout: one definition for the reader and the authoring tool. Numbers are
// little-endian; every offset counts from the start of the carrying file.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quorbit {

inline constexpr int kHeaderSize = 68;
inline constexpr int kTrailerSize = 188;
inline constexpr int kTrailerStartSize = 32;  // all the help viewer reads
inline constexpr int kBookmarkSize = 26;
inline constexpr int kBookmarkSlots = 6;
inline constexpr int kTopicEntrySize = 10;
inline constexpr int kTopicHeaderSize = 18;
inline constexpr int kLinkRecordSize = 8;
inline constexpr int kLinkTargetSize = 8;
inline constexpr int kLineEntrySize = 2;
inline constexpr int kSignatureSize = 44;
inline constexpr int kMenuLabels = 10;

inline constexpr std::uint16_t kDocumentMagic = 0xFDFC;
inline constexpr std::uint16_t kTrailerMagic = 0xFCFB;
inline constexpr std::uint32_t kDocumentVersion = 200;

// Link targets below 1.
inline constexpr int kTargetNextTopic = -1;
inline constexpr int kTargetBack = -2;

// Topic kinds the help viewer shows.
inline constexpr int kKindWindow = 0;
inline constexpr int kKindPopup = 1;

// What leaving a topic records in the back history.
inline constexpr int kHistoryNothing = 0;
inline constexpr int kHistoryThisTopic = 1;
inline constexpr int kHistoryPreviousTopic = 2;

struct DocumentHeader {
  std::array<std::uint8_t, kSignatureSize> signature{};
  std::uint32_t version = 0;
  std::uint16_t magic = 0;
  std::uint16_t topicCount = 0;
  std::uint16_t targetCount = 0;
  std::uint32_t nameIndexOffset = 0;
  std::uint32_t topicTableOffset = 0;
  std::uint32_t targetTableOffset = 0;
  std::uint16_t brightBackground = 0;
};

struct Bookmark {
  std::string name;  // 20 bytes, filled up with spaces
  int topic = 0;
  int link = 0;
  int topLine = 0;
};

struct DocumentTrailer {
  std::uint16_t magic = 0;
  std::uint32_t documentOffset = 0;
  std::uint16_t reserved = 0;
  std::uint32_t viewerHelpOffset = 0;
  std::uint32_t aboutOffset = 0;
  std::uint32_t menuOffset = 0;
  std::uint16_t menuLength = 0;
  std::uint16_t menuWidth = 0;
  std::uint16_t menuAttribute = 0;
  std::uint16_t hotLetterAttribute = 0;
  std::uint16_t selectionAttribute = 0;
  std::uint16_t bookmarkCount = 0;
  std::array<Bookmark, kBookmarkSlots> bookmarks{};
};

struct TopicEntry {
  std::uint32_t recordOffset = 0;
  std::uint32_t nameOffset = 0;
  std::uint16_t nameLength = 0;
};

struct TopicHeader {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  int frameStyle = 0;  // signed; negative casts a shadow
  int frameAttribute = 0;
  int textAttribute = 0;
  int linkAttribute = 0;
  int selectedAttribute = 0;
  int lineCount = 0;
  int linkCount = 0;
  int initialLink = 0;
  int kind = 0;
  int continued = 0;
  int historyRule = 0;
  int authoring = 0;
};

struct LinkRecord {
  int line = 0;         // signed, 1 to lineCount
  int column = 0;       // signed, from 1 over the visible characters
  int targetIndex = 0;  // signed, 1 to targetCount
  int span = 0;         // covers span + 1 characters
  int hotLetter = 0;
};

struct LinkTarget {
  int target = 0;  // signed: a topic, kTargetNextTopic or kTargetBack
  std::uint32_t textOffset = 0;
  std::uint16_t textLength = 0;
};

struct LineEntry {
  int storedLength = 0;
  int packed = 0;  // 1: stored packed; anything else: plain
};

// One label of the menu block: the key that chooses it and its text.
struct MenuLabel {
  char key = 0;
  std::string text;
};

// The stand-alone viewer's menu as it ships: its ten labels, and its box of
// 24 columns inside, the labels white on blue, their key letters light red
// on blue, the selection bright white on black.
std::vector<MenuLabel> ShippedMenuLabels();
inline constexpr int kShippedMenuWidth = 24;
inline constexpr int kShippedMenuAttribute = 0x17;
inline constexpr int kShippedHotLetterAttribute = 0x1C;
inline constexpr int kShippedSelectionAttribute = 0x0F;

// Reading a record from the bytes of its layout (at least its size).
DocumentHeader ParseDocumentHeader(const std::uint8_t* bytes);
DocumentTrailer ParseDocumentTrailer(const std::uint8_t* bytes, int size = kTrailerSize);
TopicEntry ParseTopicEntry(const std::uint8_t* bytes);
TopicHeader ParseTopicHeader(const std::uint8_t* bytes);
LinkRecord ParseLinkRecord(const std::uint8_t* bytes);
LinkTarget ParseLinkTarget(const std::uint8_t* bytes);
LineEntry ParseLineEntry(const std::uint8_t* bytes);
// The labels of a menu block; false when the lengths run past its end.
bool ParseMenuBlock(std::string_view block, std::vector<MenuLabel>& labels);

// Writing a record in its layout at the end of out. Fields are cut to
// their sizes.
void AppendDocumentHeader(std::vector<std::uint8_t>& out, const DocumentHeader& header);
void AppendDocumentTrailer(std::vector<std::uint8_t>& out, const DocumentTrailer& trailer);
void AppendTopicEntry(std::vector<std::uint8_t>& out, const TopicEntry& entry);
void AppendTopicHeader(std::vector<std::uint8_t>& out, const TopicHeader& header);
void AppendLinkRecord(std::vector<std::uint8_t>& out, const LinkRecord& link);
void AppendLinkTarget(std::vector<std::uint8_t>& out, const LinkTarget& target);
void AppendLineEntry(std::vector<std::uint8_t>& out, const LineEntry& entry);
// False when there are not ten labels or a label is longer than 255 bytes.
bool AppendMenuBlock(std::vector<std::uint8_t>& out, const std::vector<MenuLabel>& labels);

// The six frame characters of a frame style: horizontal, vertical,
// top-left, top-right, bottom-left, bottom-right.
std::array<std::uint8_t, 6> FrameCharacters(int frameStyle);

}  // namespace quorbit
