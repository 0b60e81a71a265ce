/*
 * Draws wrapped text in a centred box, and either leaves it up for the lifetime of a MessageBox
 * or, through ShowMessage, waits for a key or click.
 */
#include "helpview/message_box.h"

#include <algorithm>

namespace quorbit::helpview {

namespace {

constexpr const char* kHint = "Press any key";

}  // namespace

MessageBox::MessageBox(pc::Pc& pc, const BoxLook& look, const std::string& title,
                       const std::vector<std::string>& paragraphs, const std::string& hint) {
  std::vector<std::string> lines = WrapText(paragraphs, kMessageWidth);
  // Keeps 21 lines and drops the rest: with a blank row above and below and the two frame rows
  // that fills all 25 rows.
  if (lines.size() > static_cast<std::size_t>(kRows - 4)) lines.resize(static_cast<std::size_t>(kRows - 4));
  int width = static_cast<int>(std::max(title.size(), hint.size())) + 4;
  for (const std::string& line : lines) width = std::max(width, static_cast<int>(line.size()) + 2);
  const Frame frame = CentredFrame(width, static_cast<int>(lines.size()) + 2);
  // Must precede the drawing, as it copies the cells about to be covered; destroying the
  // MessageBox restores them.
  beneath_.emplace(pc, frame);
  MouseHidden hidden(pc.mouse);
  pc.video.setCursorVisible(false);
  DrawBox(pc.video, frame, look.labels, title, hint);
  for (std::size_t i = 0; i < lines.size(); ++i)
    DrawRow(pc.video, frame, frame.top + 2 + static_cast<int>(i), lines[i], look.labels);
}

void ShowMessage(pc::Pc& pc, const BoxLook& look, const std::string& title, const std::vector<std::string>& paragraphs) {
  const MessageBox box(pc, look, title, paragraphs, kHint);
  BoxInput input(pc);
  for (;;) {
    const BoxEvent event = input.next();
    // The release of the left button ends the wait, not the press, so the whole click is used up
    // here.
    if (event.kind == BoxEvent::Key || event.kind == BoxEvent::LeftUp || event.kind == BoxEvent::RightClick) return;
  }
}

}  // namespace quorbit::helpview
