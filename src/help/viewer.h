#pragma once
// The help viewer: shows a topic of a help document in its own window over
// the program's screen, scrolls it (also by the mouse wheel, three lines a
// notch), follows its links and steps back through
// the topics seen, until Esc or a right click. The program's screen (its top
// 25 rows) and the text cursor are as before when it returns.
//
// The stand-alone viewer runs the same viewer between its own menus: it
// leaves the viewer on keys of its own, lets it go on where it was, sends it
// to other places and shows the document's records without a topic number.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "shared/context.h"
#include "document/document.h"
#include "help/viewer_history.h"
#include "help/viewer_screen.h"
#include "pc/video.h"

namespace quorbit {

// What a run of the viewer on one document came to.
struct HelpViewerRun {
  int code = 0;        // 0, the reader's error code (-1, -2, -4) or the positive number of a DOS failure
  bool shown = false;  // a topic was on the screen (a later topic may still have failed)
};

// Shows topic of the document at path until the user leaves help.
HelpViewerRun RunHelpViewer(Context& ctx, const std::string& path, DocumentAccess access, int topic);

// What a run of the viewer ended with besides Esc and the leave keys: a left
// click that the caller's leaveClick took.
inline constexpr int kLeaveClick = 1000;

struct HelpViewerOptions {
  // Key codes (a character, or minus an extended key's scan code) that end
  // a run besides Esc and the right button.
  std::vector<int> leaveKeys;
  // Asked when the left button is let go over no link: true ends the run
  // with kLeaveClick. 1-based column and row.
  std::function<bool(int column, int row)> leaveClick;
  // Told of every link followed to a topic (a target above 0 or the next
  // topic): the link's target entry and the topic it opens.
  std::function<void(const LinkTarget& target, int topic)> linkFollowed;
  // The highest topic kind shown; any kind but 0 is drawn as a pop-up.
  int highestKind = kKindPopup;
};

class HelpViewer {
 public:
  // Saves the screen beneath help (the top 25 rows) and the text cursor.
  HelpViewer(Context& ctx, HelpDocument& doc, HelpViewerOptions options = {});
  HelpViewer(const HelpViewer&) = delete;
  HelpViewer& operator=(const HelpViewer&) = delete;

  // The topic to show first, entered afresh, with an empty history.
  void start(int topic);
  // A topic record that no topic-table entry names (the stand-alone
  // viewer's key help and about page), entered afresh with an empty
  // history. Leaving it records nothing.
  void startRecord(std::uint32_t recordOffset);

  // Runs until Esc, a right click, a leave key or click, or an error.
  // Returns the key code that ended it (27, a leave key, kLeaveClick), or
  // 0 on an error. The screen stays as the viewer left it.
  int run();
  // 0, or the error that ended the last run.
  int error() const { return error_; }
  // Whether a topic's window has been drawn since start().
  bool shown() const { return shown_; }

  // Where the viewer stands: the topic shown, its selected link and the
  // line at the top of its window.
  viewer::HistoryEntry place() const { return {currentTopic_, selectedLink_, firstLine_}; }
  const viewer::BackHistory& history() const { return history_; }
  // As a link to topic does: the topic left is recorded by its history rule
  // and topic is entered afresh; nothing when it is the topic shown.
  void open(int topic);
  // The same to a place kept earlier: its topic with that link selected and
  // that line at the top (both checked against the topic when it loads).
  void openAt(const viewer::HistoryEntry& place);
  // The screen was drawn over, or another viewer loaded a topic of the same
  // document: the next run loads the topic again and draws its window.
  void redraw();

  // The saved screen and text cursor back.
  void restoreScreen();

 private:
  // The loaded topic.
  const TopicHeader& topic() const { return doc_.topic; }
  int linkCount() const { return static_cast<int>(doc_.links.size()); }
  bool inView(int link) const;

  void saveScreen();
  void putSavedScreenBack();

  void loadTopic();
  void drawWindow();
  void drawText();
  void drawLine(int row, int line);
  void paintHighlight();
  void paintLink(int link, int attribute);

  void readInput();
  void mouseAt(int column, int row, bool newPress);
  int linkAt(int column, int row) const;
  void waitForRelease(int mask);
  // Until the next BIOS tick; with untilRelease also until the left button
  // is let go.
  void waitForTick(bool untilRelease = false);
  bool leaves() const;

  void carryOut();
  void down();
  void up();
  void pageDown();
  void pageUp();
  void hotKey();
  void followLink();
  void openTopic(int number);
  void recordLeaving();
  void stepBack(const viewer::HistoryEntry& entry);
  void clampFirstLine();
  void wheelScroll();

  static constexpr int kSavedCells = viewer::kRows * pc::kColumns;

  Context& ctx_;
  pc::Video& video_;
  pc::Mouse& mouse_;
  HelpDocument& doc_;
  HelpViewerOptions options_;

  int currentTopic_ = 0;
  std::uint32_t currentRecord_ = 0;  // a record shown instead of a topic
  int shownTopic_ = -1;
  bool newTopic_ = true;
  int selectedLink_ = 0, highlightedLink_ = 0;
  int firstLine_ = 1, drawnFirstLine_ = -999;
  viewer::BackHistory history_;
  bool scrollBar_ = false;
  int thumbRow_ = 0;
  int keyCode_ = 0;
  int wheel_ = 0;  // the wheel's notches read on this pass
  int error_ = 0;
  bool shown_ = false;
  bool firstPass_ = true;
  bool repeating_ = false;  // the last pass scrolled for a button held down

  std::array<std::uint16_t, kSavedCells> screen_{};
  int cursorRow_ = 0, cursorColumn_ = 0, cursorStart_ = 0, cursorEnd_ = 0;
  bool cursorVisible_ = false;
};

}  // namespace quorbit
