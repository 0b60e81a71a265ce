/*
 * Turns keystrokes into key codes and finds the link that a move or a hot letter leads to; link
 * numbers start at 1, so lookups in the vector subtract one.
 */
#include "help/viewer_links.h"

#include <cstdint>
#include <cstdlib>

#include "pc/ascii.h"

namespace quorbit::viewer {

int KeyCode(const std::string& key) {
  if (key.empty()) return 0;
  if (key[0] == '\0') return key.size() > 1 ? -static_cast<unsigned char>(key[1]) : 0;
  return static_cast<unsigned char>(pc::AsciiUpper(key[0]));
}

int NearestLink(const std::vector<LinkRecord>& links, int selected, int direction) {
  const int count = static_cast<int>(links.size());
  if (count == 0) return selected;
  if (selected < 1 || selected > count) return 1;
  if (selected == (direction > 0 ? count : 1)) return selected;
  // A line weighs 256 columns, so with columns up to 80 a link on the wanted line is nearer than
  // one on another line.
  auto place = [](int line, int column) { return static_cast<std::int64_t>(line) * 256 + column; };
  const LinkRecord& from = links[selected - 1];
  const std::int64_t point = place(from.line + direction, from.column);
  int best = selected;
  std::int64_t bestDistance = -1;
  for (int i = selected + direction; i >= 1 && i <= count; i += direction) {
    const std::int64_t distance = std::llabs(place(links[i - 1].line, links[i - 1].column) - point);
    // Records in screen order come nearer and then recede, so the first greater distance ends the
    // search.
    if (bestDistance >= 0 && distance > bestDistance) break;
    if (bestDistance < 0 || distance < bestDistance) {
      best = i;
      bestDistance = distance;
    }
  }
  return best;
}

int NextHotLink(const std::vector<LinkRecord>& links, int selected, int key) {
  const int count = static_cast<int>(links.size());
  const int start = selected >= 1 && selected <= count ? selected : 0;
  for (int k = 1; k <= count; ++k) {
    // With 5 links and link 4 selected, k from 1 to 5 tries 5, 1, 2, 3 and lastly 4 itself.
    const int i = (start + k - 1) % count + 1;
    if (links[i - 1].hotLetter == key) return i;
  }
  return selected;
}

}  // namespace quorbit::viewer
