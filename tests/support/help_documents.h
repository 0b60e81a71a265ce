#pragma once
// Help documents for the tests of help's callers.
#include <string>

#include "document/hand_document.h"
#include "pc/video.h"
#include "support/screen_reader.h"

namespace quorbit::test {

// The program's eleven context topics, each a small window of its own
// place: topic n has its frame at column n + 2, row n, and "TOPIC n" as its
// only line, so a screen tells which topic help opened.
inline HandDocument ContextTopicsDocument() {
  HandDocument doc;
  for (int n = 1; n <= 11; ++n) {
    HandTopic t;
    t.name = "TOPIC " + std::to_string(n);
    t.left = n + 2;
    t.top = n;
    t.width = 30;
    t.height = 3;
    t.lines = {{t.name, 0}};
    doc.topics.push_back(t);
  }
  return doc;
}

// Whether topic n of ContextTopicsDocument is on the screen of video.
inline bool ShowsContextTopic(const pc::Video& video, int n) {
  std::string row;
  for (int column = n + 3; column < n + 3 + 8; ++column) row += static_cast<char>(CharAt(video, n + 1, column));
  return row.rfind("TOPIC " + std::to_string(n), 0) == 0;
}

}  // namespace quorbit::test
