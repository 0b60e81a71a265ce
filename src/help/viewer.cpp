/*
 * Runs help as a loop in which each pass loads the topic if it changed, redraws the text if the
 * top line moved, paints the selected link, reads one input and carries it out. The handlers for
 * keys and mouse draw no text or window: they change the topic, top line or selected link, and the
 * next pass brings the screen into line. Links are numbered from 1, with 0 for none, and screen
 * rows and columns count from 1. A positive error is a disk failure and ends the run.
 */
#include "help/viewer.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "help/viewer_history.h"
#include "help/viewer_links.h"
#include "help/viewer_screen.h"
#include "pc/ascii.h"
#include "pc/pc.h"
#include "pc/scan_codes.h"

namespace quorbit {

namespace {

using viewer::HistoryEntry;
using viewer::WindowBox;

constexpr int kSpace = 32;
constexpr int kUp = -pc::kScanUp, kDown = -pc::kScanDown, kLeft = -pc::kScanLeft, kRight = -pc::kScanRight;
constexpr int kPageUp = -pc::kScanPageUp, kPageDown = -pc::kScanPageDown, kHome = -pc::kScanHome;
constexpr int kShiftTab = -pc::kScanShiftTab;
// The range also takes in the punctuation between '9' and 'A'; such a key goes to the hot-key
// search like a letter or digit.
constexpr int kFirstHotKey = '0', kLastHotKey = 'Z';
constexpr int kLeftButton = 0, kRightButton = 1;
// How far one notch of the wheel scrolls.
constexpr int kWheelLines = 3;

using pc::MouseHidden;

// The box's top and left lie on the frame, so text starts one cell further in: top 3 and height 5
// put the text on rows 4 to 8.
WindowBox BoxOf(const TopicHeader& topic) { return {topic.left, topic.top, topic.width, topic.height}; }

}  // namespace

// Saves the screen at once, so construct it before anything of help is drawn. No destructor puts
// the screen back; the caller does that with restoreScreen().
HelpViewer::HelpViewer(Context& ctx, HelpDocument& doc, HelpViewerOptions options)
    : ctx_(ctx), video_(ctx.pc.video), mouse_(ctx.pc.mouse), doc_(doc), options_(std::move(options)) {
  saveScreen();
}

void HelpViewer::start(int topic) {
  currentTopic_ = topic;
  currentRecord_ = 0;
  shownTopic_ = -1;
  newTopic_ = true;
  shown_ = false;
  history_ = {};
}

// currentTopic_ stays 0 while a record is shown. The offset has to be set after start(), which
// clears it.
void HelpViewer::startRecord(std::uint32_t recordOffset) {
  start(0);
  currentRecord_ = recordOffset;
}

// Only the input state and the error are reset, not the place. A second run therefore goes on
// where the last one stopped, and draws the window again only if redraw(), start() or a change of
// topic asked for it.
int HelpViewer::run() {
  keyCode_ = 0;
  error_ = 0;
  firstPass_ = true;
  while (error_ == 0) {
    if (currentTopic_ != shownTopic_) {
      loadTopic();
      if (error_ != 0) break;
    }
    // drawText() leaves drawnFirstLine_ alone; paintHighlight() sets it last. Until then the
    // difference tells the highlight code that the text has moved and the links need painting
    // again.
    if (firstLine_ != drawnFirstLine_) drawText();
    if (error_ != 0) break;
    paintHighlight();
    readInput();
    if (leaves()) return keyCode_;
    carryOut();
  }
  return 0;
}

// Tested before carryOut(), so a key listed in leaveKeys ends the run even if help has a use for
// it.
bool HelpViewer::leaves() const {
  if (keyCode_ == pc::kEsc || keyCode_ == kLeaveClick) return true;
  return std::find(options_.leaveKeys.begin(), options_.leaveKeys.end(), keyCode_) != options_.leaveKeys.end();
}

// Uses -1, not 0, because currentTopic_ is 0 while a record is shown and the two would then match.
// Clearing newTopic_ keeps the selection and top line.
void HelpViewer::redraw() {
  newTopic_ = false;
  shownTopic_ = -1;
}

bool HelpViewer::inView(int link) const {
  if (link < 1 || link > linkCount()) return false;
  const int line = doc_.links[link - 1].line;
  return line >= firstLine_ && line <= firstLine_ + topic().height - 1;
}

void HelpViewer::saveScreen() {
  std::copy_n(video_.page(0), kSavedCells, screen_.begin());
  cursorRow_ = video_.cursorRow();
  cursorColumn_ = video_.cursorColumn();
  cursorStart_ = video_.cursorStart();
  cursorEnd_ = video_.cursorEnd();
  cursorVisible_ = video_.cursorVisible();
}

void HelpViewer::putSavedScreenBack() {
  MouseHidden hidden(mouse_);
  std::copy(screen_.begin(), screen_.end(), video_.page(0));
}

void HelpViewer::restoreScreen() {
  putSavedScreenBack();
  video_.setCursorPosition(cursorRow_, cursorColumn_);
  video_.setCursorShape(cursorStart_, cursorEnd_);
  video_.setCursorVisible(cursorVisible_);
}

// A nonzero record offset wins over the topic number. On failure it returns before anything is
// drawn, so the previous window stays and shownTopic_ is unchanged.
void HelpViewer::loadTopic() {
  if (currentRecord_ != 0) {
    if (int result = LoadTopicRecord(doc_, currentRecord_, options_.highestKind)) {
      error_ = result;
      return;
    }
  } else {
    // Past the last topic (a next-topic step from it) is topic 1 again.
    if (currentTopic_ < 1 || currentTopic_ > doc_.header.topicCount) currentTopic_ = 1;
    if (int result = LoadTopic(doc_, currentTopic_, options_.highestKind)) {
      error_ = result;
      return;
    }
  }
  // Skipped after stepBack(), openAt() and redraw(), which keep a link and top line of their own.
  // The link is checked just below, the line when drawText() clamps it.
  if (newTopic_) {
    selectedLink_ = topic().initialLink;
    firstLine_ = 1;
    newTopic_ = false;
  }
  if (selectedLink_ < 0 || selectedLink_ > linkCount()) selectedLink_ = 0;
  highlightedLink_ = 0;
  // A window replaces what help showed before, so the program's screen goes back first. Other
  // kinds are drawn over the topic already there.
  if (topic().kind == kKindWindow) putSavedScreenBack();
  drawWindow();
  shown_ = true;
  // Far from any real line, so that drawText() draws every row. With 0 here, a top line of 1 would
  // pass for a scroll by one line.
  drawnFirstLine_ = -999;
  shownTopic_ = currentTopic_;
}

// The back mark depends on the history as it is now, which is why a topic being left is recorded
// before the next one loads. thumbRow_ 0 means no thumb is drawn yet.
void HelpViewer::drawWindow() {
  MouseHidden hidden(mouse_);
  const WindowBox b = BoxOf(topic());
  viewer::DrawWindow(video_, b, topic().frameStyle, static_cast<std::uint8_t>(topic().frameAttribute),
                     static_cast<std::uint8_t>(topic().textAttribute));
  if (!history_.empty()) viewer::DrawFrameMark(video_, b, b.top, viewer::kBackMark);
  if (topic().continued != 0) viewer::DrawFrameMark(video_, b, b.bottom(), viewer::kNextMark);
  scrollBar_ = viewer::HasScrollBar(topic().lineCount, topic().height);
  if (scrollBar_) viewer::DrawScrollBar(video_, b, static_cast<std::uint8_t>(topic().frameAttribute));
  thumbRow_ = 0;
}

// With 20 lines and height 8, a top line of 18 becomes 13, showing 13 to 20. With 5 lines the
// first test gives -2 and the second makes it 1, so the order of the two matters.
void HelpViewer::clampFirstLine() {
  if (firstLine_ + topic().height > topic().lineCount + 1) firstLine_ = topic().lineCount - topic().height + 1;
  if (firstLine_ < 1) firstLine_ = 1;
}

void HelpViewer::drawText() {
  video_.setCursorVisible(false);
  clampFirstLine();
  MouseHidden hidden(mouse_);
  const WindowBox b = BoxOf(topic());
  // One BIOS scroll and one new line, when the text area is all on the
  // screen; any other change draws every row.
  const bool oneLine = (firstLine_ == drawnFirstLine_ + 1 || firstLine_ == drawnFirstLine_ - 1) &&
                       b.top + b.height <= viewer::kRows && b.left + b.width <= pc::kColumns;
  if (oneLine) {
    const bool down = firstLine_ > drawnFirstLine_;
    viewer::ScrollText(video_, b, down, static_cast<std::uint8_t>(topic().textAttribute));
    if (down)
      drawLine(b.top + b.height, firstLine_ + b.height - 1);
    else
      drawLine(b.top + 1, firstLine_);
  } else {
    for (int k = 1; k <= b.height && error_ == 0; ++k) drawLine(b.top + k, firstLine_ + k - 1);
  }
  if (error_ != 0 || !scrollBar_) return;
  const int thumb = viewer::ThumbRow(b, firstLine_, topic().lineCount);
  if (thumb == thumbRow_) return;
  if (thumbRow_ != 0) viewer::PutChar(video_, b.right(), thumbRow_, viewer::kTrack);
  viewer::PutChar(video_, b.right(), thumb, viewer::kThumb);
  thumbRow_ = thumb;
}

// Rows beyond the last line are blanked, as when a topic is shorter than its window.
void HelpViewer::drawLine(int row, int line) {
  const WindowBox b = BoxOf(topic());
  const auto textAttribute = static_cast<std::uint8_t>(topic().textAttribute);
  if (line < 1 || line > topic().lineCount) {
    viewer::BlankLine(video_, b, row, textAttribute);
    return;
  }
  std::string expanded;
  const int result = GetLine(doc_, line, expanded);
  // A disk that fails ends help; a damaged line shows as an empty one.
  if (result > 0) {
    error_ = result;
    return;
  }
  viewer::DrawLine(video_, b, row, textAttribute, result == 0 ? expanded : std::string());
}

// The link's cells are cut to the text columns: left 10 and width 40 allow columns 11 to 50.
void HelpViewer::paintLink(int link, int attribute) {
  const LinkCells cells = LinkPlace(topic(), doc_.links[link - 1], firstLine_);
  // Only inside the text area, whatever a damaged record says.
  const int first = std::max(cells.firstColumn, topic().left + 1);
  const int last = std::min(cells.lastColumn, topic().left + topic().width);
  viewer::PaintCells(video_, first, cells.row, last - first + 1, static_cast<std::uint8_t>(attribute));
}

void HelpViewer::paintHighlight() {
  if (linkCount() > 0) {
    // A selection cannot move to a link out of view.
    if (!inView(selectedLink_)) selectedLink_ = highlightedLink_;
    // Also true when only the view moved: the highlighted link then has a new row, or is out of
    // view and loses the cursor.
    if (selectedLink_ != highlightedLink_ || firstLine_ != drawnFirstLine_) {
      MouseHidden hidden(mouse_);
      if (inView(highlightedLink_)) paintLink(highlightedLink_, topic().linkAttribute);
      bool cursor = false;
      if (inView(selectedLink_)) {
        paintLink(selectedLink_, topic().selectedAttribute);
        const LinkCells cells = LinkPlace(topic(), doc_.links[selectedLink_ - 1], firstLine_);
        // On the link's second cell, when that is on help's part of the screen.
        cursor = cells.row >= 1 && cells.row <= viewer::kRows && cells.firstColumn + 1 >= 1 &&
                 cells.firstColumn + 1 <= pc::kColumns;
        // The call counts from 0 and firstColumn from 1, so passing firstColumn unchanged lands on
        // the second cell: 11 is the twelfth column.
        if (cursor) video_.setCursorPosition(cells.row - 1, cells.firstColumn);
      }
      video_.setCursorVisible(cursor);
    }
    highlightedLink_ = selectedLink_;
  }
  drawnFirstLine_ = firstLine_;
}

int HelpViewer::linkAt(int column, int row) const {
  for (int i = 1; i <= linkCount(); ++i) {
    if (!inView(i)) continue;
    const LinkCells cells = LinkPlace(topic(), doc_.links[i - 1], firstLine_);
    if (row == cells.row && column >= cells.firstColumn && column <= cells.lastColumn) return i;
  }
  return 0;
}

void HelpViewer::waitForRelease(int mask) {
  while (mouse_.status().buttons & mask) {
  }
}

// Waits for the tick count to change, not for a full tick, so it may return almost at once.
// Comparing for equality also copes with the count starting over.
void HelpViewer::waitForTick(bool untilRelease) {
  const long tick = ctx_.pc.clock.ticks();
  while (ctx_.pc.clock.ticks() == tick) {
    if (untilRelease && !(mouse_.status().buttons & 1)) return;
  }
}

// Takes one event a pass, in the order right button, left button, wheel, keyboard. The wheel is
// read only when the mouse gave no key code, and the keyboard only when the wheel did not move
// either.
void HelpViewer::readInput() {
  keyCode_ = 0;
  wheel_ = 0;
  HelpViewerFlags& flags = ctx_.helpViewer;
  if (firstPass_) {
    firstPass_ = false;
    // The flag lives in the context, so later viewers on the same context do not reset the mouse
    // again.
    if (!flags.mouseReady) {
      mouse_.reset();
      mouse_.show();
      flags.mouseReady = true;
    }
    // Presses and notches counted before help opened are not help's.
    mouse_.pressInfo(kLeftButton);
    mouse_.pressInfo(kRightButton);
    mouse_.wheelSteps();
  }
  // A button held on an arrow scrolls one line a tick.
  if (repeating_) {
    repeating_ = false;
    waitForTick(true);
  }

  // The presses first and the state after them: a poll may sleep once it
  // has read, so a press counted with the button found up afterwards is a
  // whole click.
  const bool rightPress = mouse_.pressInfo(kRightButton).count > 0;
  const bool newPress = mouse_.pressInfo(kLeftButton).count > 0;
  const pc::MouseStatus status = mouse_.status();
  // The mouse position is in units of 8 to a cell: x 16 is column 3.
  const int column = status.x / 8 + 1, row = status.y / 8 + 1;
  if (rightPress) {
    keyCode_ = pc::kEsc;
    // Let go before help returns, so the program does not take the same
    // click as its own.
    waitForRelease(7);
    return;
  }
  const bool held = (status.buttons & 1) != 0;
  if (newPress || held) {
    flags.pressPending = true;
    mouseAt(column, row, newPress);
  }
  // Completes a click, also one pressed and let go between two polls, since newPress has just set
  // the flag. Clicks that onRelease took have cleared it and are not counted twice.
  if (!held && flags.pressPending) {
    flags.pressPending = false;
    if (int link = linkAt(column, row)) {
      selectedLink_ = link;
      keyCode_ = pc::kEnter;
    } else if (keyCode_ == 0 && options_.leaveClick && options_.leaveClick(column, row)) {
      keyCode_ = kLeaveClick;
    }
  }
  if (keyCode_ == 0) wheel_ = mouse_.wheelSteps();
  if (keyCode_ == 0 && wheel_ == 0) keyCode_ = viewer::KeyCode(ctx_.pc.keyboard.read());
}

// Turns a press into the key code that does the same, leaving the work to carryOut(). The left
// frame column is ignored; the right one counts because the scroll bar is there.
void HelpViewer::mouseAt(int column, int row, bool newPress) {
  const WindowBox b = BoxOf(topic());
  const int right = b.right();
  if (column < b.left + 1 || column > right) return;
  // The three cells of a mark: with right at 60, columns 56 to 58.
  const bool onMark = column >= right - 4 && column <= right - 2;
  // A click on a mark, or on the track of the scroll bar, counts when the
  // button is let go.
  auto onRelease = [&](int code) {
    waitForRelease(1);
    ctx_.helpViewer.pressPending = false;
    keyCode_ = code;
  };
  auto repeat = [&](int code) {
    keyCode_ = code;
    repeating_ = true;
  };
  if (row == b.top) {
    if (!onMark) {
      repeat(kUp);
    } else if (newPress) {
      onRelease(kPageUp);
      firstLine_ = 1;
    }
  } else if (row == b.bottom()) {
    if (!onMark || topic().continued == 0) {
      repeat(kDown);
    } else if (newPress) {
      onRelease(kPageDown);
      // From the last line no further page fits, so page down goes on to the next topic.
      firstLine_ = topic().lineCount;
    }
  } else if (row > b.top && row < b.bottom()) {
    if (scrollBar_ && column == right) {
      if (row == b.top + 1) {
        repeat(kUp);
      } else if (row == b.top + b.height) {
        repeat(kDown);
      } else if (newPress && thumbRow_ != 0 && row != thumbRow_) {
        onRelease(row < thumbRow_ ? kPageUp : kPageDown);
      }
      return;
    }
    // The selection follows the pointer while the button is held.
    if (int link = linkAt(column, row)) selectedLink_ = link;
  }
}

// A code of 0, from a pass without input, falls through to the default and does nothing. Tab and
// the left and right keys stop at the first and last link without wrapping.
void HelpViewer::carryOut() {
  if (wheel_ != 0) {
    wheelScroll();
    return;
  }
  switch (keyCode_) {
    case pc::kTab:
    case kSpace:
    case kRight:
      if (selectedLink_ < linkCount()) ++selectedLink_;
      return;
    case kShiftTab:
    case kLeft:
      if (selectedLink_ > 1) --selectedLink_;
      return;
    case kDown:
      down();
      return;
    case kUp:
      up();
      return;
    case kPageDown:
      pageDown();
      return;
    case kPageUp:
      pageUp();
      return;
    case kHome:
      if (!history_.empty()) stepBack(history_.takeOldest());
      return;
    case pc::kEnter:
      followLink();
      return;
    default:
      if (keyCode_ >= kFirstHotKey && keyCode_ <= kLastHotKey) hotKey();
      return;
  }
}

void HelpViewer::down() {
  const int before = selectedLink_;
  selectedLink_ = viewer::NearestLink(doc_.links, selectedLink_, 1);
  // Scrolls one line when there is no further link or it lies outside the view. If it is still
  // outside after that, paintHighlight() returns the selection to the highlighted link, so
  // repeated presses scroll until the link appears.
  if ((selectedLink_ == before || !inView(selectedLink_)) && firstLine_ + topic().height <= topic().lineCount)
    ++firstLine_;
}

void HelpViewer::up() {
  const int before = selectedLink_;
  selectedLink_ = viewer::NearestLink(doc_.links, selectedLink_, -1);
  if ((selectedLink_ == before || !inView(selectedLink_)) && firstLine_ > 1) --firstLine_;
}

void HelpViewer::wheelScroll() {
  // The text moves, the selection stays where it is, as on a scroll bar.
  if (topic().lineCount <= topic().height) return;
  firstLine_ += kWheelLines * wheel_;
  clampFirstLine();
}

void HelpViewer::pageDown() {
  if (firstLine_ + topic().height <= topic().lineCount) {
    // With 25 lines and height 10, a top line of 10 becomes 20 and is clamped to 16. The clamp
    // comes before the link search, which compares against the final top line.
    firstLine_ += topic().height;
    // The view as it will be shown: never past the last full page.
    clampFirstLine();
    if (linkCount() == 0) return;
    if (selectedLink_ < 1) selectedLink_ = 1;
    while (selectedLink_ < linkCount() && doc_.links[selectedLink_ - 1].line < firstLine_) ++selectedLink_;
  } else if (topic().continued != 0) {
    // From the last topic this wraps to topic 1 in openTopic().
    openTopic(currentTopic_ + 1);
  }
}

// Mirrors pageDown(): the selection moves back to a link no lower than the last visible line,
// starting from the last link if none was selected.
void HelpViewer::pageUp() {
  if (firstLine_ > 1) {
    firstLine_ -= topic().height;
    clampFirstLine();
    if (linkCount() == 0) return;
    if (selectedLink_ < 1) selectedLink_ = linkCount();
    const int lastInView = firstLine_ + topic().height - 1;
    while (selectedLink_ > 1 && doc_.links[selectedLink_ - 1].line > lastInView) --selectedLink_;
  } else if (!history_.empty()) {
    stepBack(history_.takeNewest());
  }
}

void HelpViewer::hotKey() {
  if (linkCount() == 0) return;
  selectedLink_ = viewer::NextHotLink(doc_.links, selectedLink_, keyCode_);
  if (selectedLink_ < 1 || selectedLink_ > linkCount()) return;
  const int line = doc_.links[selectedLink_ - 1].line;
  if (line < firstLine_)
    firstLine_ = line;
  else if (line > firstLine_ + topic().height - 1)
    firstLine_ = line - topic().height + 1;
}

void HelpViewer::followLink() {
  if (selectedLink_ < 1 || selectedLink_ > linkCount()) return;
  const int flash[] = {topic().linkAttribute, topic().selectedAttribute, topic().linkAttribute,
                       topic().selectedAttribute};
  // Blinks the link, one tick wait per colour, ending in the selected colour.
  for (int attribute : flash) {
    if (inView(selectedLink_)) {
      MouseHidden hidden(mouse_);
      paintLink(selectedLink_, attribute);
    }
    waitForTick();
  }
  LinkTarget target;
  const int result = ReadLinkTarget(doc_, doc_.links[selectedLink_ - 1].targetIndex, target);
  // A disk that fails ends help; a damaged entry leads nowhere.
  if (result > 0) {
    error_ = result;
    return;
  }
  if (target.target > 0 || target.target == kTargetNextTopic) {
    int to = target.target > 0 ? target.target : currentTopic_ + 1;
    if (to > doc_.header.topicCount) to = 1;
    // Called before openTopic(), so place() still gives the topic being left. The wrap to 1 is
    // done above so that the callback hears the real number.
    if (to != currentTopic_ && options_.linkFollowed) options_.linkFollowed(target, to);
    openTopic(to);
  } else if (target.target == kTargetBack && !history_.empty()) {
    stepBack(history_.takeNewest());
  }
}

void HelpViewer::openTopic(int number) {
  if (number < 1 || number > doc_.header.topicCount) number = 1;
  // A link to the topic shown does nothing.
  if (number == currentTopic_) return;
  // Must come before the fields below change, as it reads the old topic, link and line. Since
  // number is at least 1, a shownTopic_ of 0 forces the load.
  recordLeaving();
  currentTopic_ = number;
  currentRecord_ = 0;
  newTopic_ = true;
  shownTopic_ = 0;
}

void HelpViewer::open(int topic) { openTopic(topic); }

// Unlike openTopic(), this also acts on the topic already shown: it loads again with the given
// link and line, and nothing is recorded. A place with a topic number out of range opens topic 1
// afresh.
void HelpViewer::openAt(const HistoryEntry& place) {
  int number = place.topic;
  if (number < 1 || number > doc_.header.topicCount) {
    openTopic(1);
    return;
  }
  if (number != currentTopic_ || currentRecord_ != 0) recordLeaving();
  currentTopic_ = number;
  currentRecord_ = 0;
  selectedLink_ = place.selectedLink;
  firstLine_ = place.firstLine;
  newTopic_ = false;
  shownTopic_ = 0;
}

// Needs the header of the topic being left still loaded. Under kHistoryPreviousTopic, leaving
// topic 7 records 6, with the link and line of 7; both are brought into range when 6 is shown.
void HelpViewer::recordLeaving() {
  // A record has no number to come back to.
  if (currentRecord_ != 0) return;
  switch (topic().historyRule) {
    case kHistoryThisTopic:
      history_.record({currentTopic_, selectedLink_, firstLine_});
      break;
    case kHistoryPreviousTopic:
      history_.record({currentTopic_ - 1, selectedLink_, firstLine_});
      break;
    default:
      break;
  }
}

// Records nothing, so the topic left by going back does not join the history.
void HelpViewer::stepBack(const HistoryEntry& entry) {
  currentTopic_ = entry.topic;
  currentRecord_ = 0;
  selectedLink_ = entry.selectedLink;
  firstLine_ = entry.firstLine;
  newTopic_ = false;
  shownTopic_ = 0;
}

HelpViewerRun RunHelpViewer(Context& ctx, const std::string& path, DocumentAccess access, int topic) {
  HelpDocument doc(ctx.pc);
  int result = OpenDocument(doc, path, access);
  // The viewer never writes: a copy it may not write to is read as it is.
  if ((result == 75 || result == 70) && access == DocumentAccess::ReadWrite)
    result = OpenDocument(doc, path, DocumentAccess::ReadOnly);
  // Checked here because loadTopic() would show topic 1 for a number out of range, and the caller
  // would not learn that the topic is absent. It also fails before the screen is touched.
  if (result == 0) result = CheckTopicNumber(doc, topic);
  if (result != 0) return {result, false};
  HelpViewer viewer(ctx, doc);
  viewer.start(topic);
  viewer.run();
  viewer.restoreScreen();
  CloseDocument(doc);
  return {viewer.error(), viewer.shown()};
}

}  // namespace quorbit
