// Any bytes as a help document, any topic: the reader gives a result code
// or lines within its bound, never reads outside the file, never lets a
// failure reach the program's error trap, and closes every file.
//
// The input is the topic to ask for (two bytes, little-endian, signed),
// then the document.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "document/document.h"
#include "pc/pc.h"
#include "support/scripted_device.h"

namespace {

using namespace quorbit;

// The document's file, in a directory of its own. The working directory
// stays, so a corpus named by a relative path is still found.
std::string DocumentPath() {
  char pattern[] = "/tmp/quorbit-help-fuzz-XXXXXX";
  if (::mkdtemp(pattern) == nullptr) std::abort();
  return std::string(pattern) + "/DOC.HYP";
}

void Check(bool ok) {
  if (!ok) std::abort();
}

// 0, the reader's own codes, or a DOS error number.
void CheckResult(int result) {
  Check(result == 0 || result == kInvalidDocument || result == kTopicOutOfRange ||
        result == kTopicKindNotShown || (result > 0 && result < 256));
}

// What LoadTopic left: every line lies inside the file, so reading it
// cannot pass the end.
void CheckLoaded(const HelpDocument& doc) {
  Check(doc.lines.size() == static_cast<std::size_t>(doc.topic.lineCount));
  Check(doc.links.size() == static_cast<std::size_t>(doc.topic.linkCount));
  for (const DocumentLine& line : doc.lines)
    Check(static_cast<std::uint64_t>(line.start) + static_cast<std::uint64_t>(line.storedLength) <= doc.fileSize);
}

void ReadTopic(HelpDocument& doc) {
  CheckLoaded(doc);
  for (int k = 0; k <= doc.topic.lineCount + 1; ++k) {
    std::string line = "stale";
    const int result = GetLine(doc, k, line);
    CheckResult(result);
    Check(line.size() <= static_cast<std::size_t>(kExpandedLineLimit));
    if (result != 0 || k < 1 || k > doc.topic.lineCount) Check(line.empty());
    // A row of the window shows exactly its width.
    Check(LineCells(line, doc.topic.width, doc.topic.textAttribute).size() ==
          static_cast<std::size_t>(doc.topic.width));
  }
  for (const LinkRecord& link : doc.links) {
    LinkTarget target;
    const int result = ReadLinkTarget(doc, link.targetIndex, target);
    CheckResult(result);
    if (result != 0) {
      Check(target.target == 0);
      continue;
    }
    std::string text;
    const int read = ReadLinkText(doc, target, text);
    CheckResult(read);
    Check(text.size() == (read == 0 ? target.textLength : 0u));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = DocumentPath();
  if (size < 2) return -1;
  const int topic = static_cast<std::int16_t>(data[0] | (data[1] << 8));
  {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) std::abort();
    if (size > 2 && std::fwrite(data + 2, 1, size - 2, f) != size - 2) std::abort();
    std::fclose(f);
  }

  test::ScriptedDevice device;
  pc::Pc machine(device);
  // The program's trap: the reader handles its file failures itself.
  machine.errors.install([](const pc::PcError&) -> pc::ErrorAction { std::abort(); });
  {
    HelpDocument doc(machine);
    const int opened = OpenDocument(doc, path, DocumentAccess::ReadOnly);
    CheckResult(opened);
    Check((opened == 0) == (doc.handle != 0));
    Check(machine.dos.openFiles() == (opened == 0 ? 1 : 0));
    if (opened == 0) {
      Check(doc.header.magic == kDocumentMagic && doc.header.version >= kDocumentVersion);
      CheckResult(CheckTopicNumber(doc, topic));
      // The topic asked for, then the first few as navigation reaches them.
      int result = LoadTopic(doc, topic, 4);
      CheckResult(result);
      if (result == 0) ReadTopic(doc);
      for (int t = 0; t <= std::min<int>(doc.header.topicCount + 1, 8); ++t) {
        result = LoadTopic(doc, t);
        CheckResult(result);
        if (result == 0) ReadTopic(doc);
        std::string name;
        result = ReadTopicName(doc, t, name);
        CheckResult(result);
        if (result == 0) {
          int found = -1;
          CheckResult(FindTopic(doc, name, found));
        }
      }
      if (doc.trailerFound) {
        DocumentTrailer trailer;
        CheckResult(ReadTrailer(doc, trailer));
        std::vector<MenuLabel> labels;
        result = ReadMenuBlock(doc, labels);
        CheckResult(result);
        Check(result != 0 || labels.size() == kMenuLabels);
        for (std::uint32_t offset : {doc.trailer.viewerHelpOffset, doc.trailer.aboutOffset}) {
          result = LoadTopicRecord(doc, offset, 4);
          CheckResult(result);
          if (result == 0) ReadTopic(doc);
        }
      }
    }
  }
  // Every way out closes the file.
  Check(machine.dos.openFiles() == 0);
  return 0;
}
