/*
 * Runs a whole viewing session over an open document, from setting up the screen to saving the
 * bookmarks and clearing up. StandAlone::run reads the trailer, draws the bottom row and hands a
 * HelpViewer to read, which runs it again and again; each time the viewer stops, the key or the
 * click on the bottom row decides between the menu, a command and the exit. Commands answer with
 * Next, which travels back up to read. Bookmarks change in memory only, and finish writes them to
 * the place that keeping_ names by then. What the caller learns is gathered in end_.
 */
#include "helpview/standalone.h"

#include <algorithm>
#include <array>
#include <vector>

#include "help/viewer.h"
#include "helpview/bookmark_file.h"
#include "helpview/bookmarks.h"
#include "helpview/boxes.h"
#include "helpview/failures.h"
#include "helpview/list_box.h"
#include "helpview/menu.h"
#include "helpview/message_box.h"
#include "helpview/name_entry.h"
#include "helpview/topic_lookup.h"
#include "pc/ascii.h"
#include "pc/scan_codes.h"

namespace quorbit::helpview {

namespace {

// Keys without a character are written as negated scan codes, which keeps them apart from
// character codes.
constexpr int kF1 = -pc::kScanF1, kF10 = -pc::kScanF10;
constexpr int kAltX = -(pc::kScanAltHash + 2);  // # Z X
constexpr int kHighestKind = 4;                  // kinds 2 to 4 show as pop-ups
// Light grey on black, the same colours that dosShell sets for the shell.
constexpr std::uint8_t kBackground = 0x07;
constexpr int kMostLinksKept = 64;
constexpr int kNarrowestMenu = 8, kWidestMenu = 76;

// The menu's entries by their place in the menu block.
enum MenuEntry {
  // The order is a contract with the menu block: the place that RunMenu returns goes straight to
  // carryOut, so the seventh label, value 6, prints the screen whatever its text says.
  kReturn, kLinkHistory, kSetBookmark, kUseBookmark, kKeyHelp, kAbout, kPrintScreen, kEjectPage, kDosShell, kExit
};

enum class Next { Read, Exit };

// What the bottom row offers, each a key in the hot colour and its word.
struct BarItem {
  const char* key;
  const char* word;
  // Counted from 1, both ends included. drawScreen fills them in and onBar tests clicks against
  // them.
  int first = 0, last = 0;  // its columns
};

// Text and topic together tell entries apart, so one topic reached through two differently worded
// links is listed twice.
struct FollowedLink {
  std::string text;
  int topic = 0;
};

// Keeps references to the context, the document and the setup, which must all outlive it. An
// object serves one session: run is called once and leaves its result in end_.
class StandAlone {
 public:
  StandAlone(Context& ctx, HelpDocument& doc, const StandAloneSetup& setup)
      : ctx_(ctx), pc_(ctx.pc), doc_(doc), setup_(setup) {}

  StandAloneEnd run();

 private:
  void read(HelpViewer& viewer);
  void readTrailer();
  void drawScreen();
  HelpViewerOptions viewerOptions();
  bool onBar(int column, int row);
  void noteLink(const LinkTarget& target, int topic);

  Next menu(HelpViewer& viewer);
  Next carryOut(HelpViewer& viewer, int entry);
  void linkHistory(HelpViewer& viewer);
  void setBookmark(HelpViewer& viewer);
  void useBookmark(HelpViewer& viewer);
  Next showRecord(HelpViewer& viewer, std::uint32_t offset, const std::string& title,
                  const std::vector<std::string>& without);
  void print(const std::string& text, const std::string& what, const std::string& title);
  void dosShell();
  void message(const std::string& title, const std::vector<std::string>& paragraphs);
  void finish();
  std::string topicName(int topic);

  Context& ctx_;
  pc::Pc& pc_;
  HelpDocument& doc_;
  const StandAloneSetup& setup_;
  // Set only on failure, by read or by finish; a failed save in finish replaces the message that
  // read left.
  StandAloneEnd end_;

  BoxLook look_;
  std::vector<MenuLabel> labels_ = ShippedMenuLabels();
  int menuWidth_ = kShippedMenuWidth;
  int menuSelected_ = 0;
  // While false the offsets in trailer_ mean nothing, and carryOut passes 0 instead to get the
  // built-in texts.
  bool trailerRead_ = false;
  // Not touched when bookmarks change: finish hands it to SaveTrailer as the old state beside a
  // copy with the new bookmarks.
  DocumentTrailer trailer_;  // the whole of it, as read
  std::vector<Bookmark> bookmarks_;
  // Set when a bookmark is set or removed; without it finish writes nothing.
  bool bookmarksChanged_ = false;
  bool replaceChecked_ = false;  // whether the first bookmark set asked if they can be saved
  // Where the bookmarks are kept: the document's trailer when its file is
  // the user's own to write, else the bookmark file in the user's data
  // directory; a plain document keeps them while it is shown.
  enum class Keeping { WhileShown, InFile, InDataFile };
  // Settled by readTrailer. Later it can only move from InFile to InDataFile, when setBookmark
  // finds that the document cannot be replaced.
  Keeping keeping_ = Keeping::WhileShown;
  std::string bookmarkFile_;  // in the data directory; "" when there is none
  std::vector<FollowedLink> followed_;  // the newest last
  std::array<BarItem, 3> bar_{{{"Esc", "Menu"}, {"F1", "Help"}, {"Alt+X", "Exit"}}};
  // The bottom row as drawScreen left it, one cell a column, for onBar to compare with.
  std::vector<std::uint16_t> barCells_;
  // An index into bar_, or -1; read clears it before each run, so an earlier click cannot be taken
  // for a new one.
  int clicked_ = -1;  // the bar item a click ended the viewer's run on
  // Once set, no more boxes are shown and the screen is left alone.
  bool terminalGone_ = false;
};

void StandAlone::readTrailer() {
  // Both early returns leave the defaults standing: shipped menu, default colours, and bookmarks
  // that last only while the document is shown.
  if (!doc_.trailerFound) return;
  if (ReadTrailer(doc_, trailer_) != 0) return;
  trailerRead_ = true;
  // The starting set even when the bookmarks are going to live in the data directory: the first
  // save there carries the document's own along.
  bookmarks_ = BookmarksOf(trailer_);
  // Once kept in the data directory, always read from there. An installed
  // copy is never rewritten (the package's file would no longer match, and
  // an upgrade would take the bookmarks with it).
  if (!setup_.dataDirectory.empty()) bookmarkFile_ = BookmarkFilePath(setup_.dataDirectory, setup_.documentPath);
  std::vector<Bookmark> kept;
  // A bookmark file that reads replaces the trailer's set as a whole; the two are not merged, so a
  // bookmark removed earlier does not come back from the trailer.
  if (!bookmarkFile_.empty() && ReadBookmarkFile(pc_, bookmarkFile_, kept)) {
    keeping_ = Keeping::InDataFile;
    bookmarks_ = std::move(kept);
  } else if (setup_.plantedLink || InstalledFile(setup_.documentPath) || !WritableFile(pc_, setup_.documentPath)) {
    // No file there yet. The trailer's bookmarks stay in use, and finish writes the file only if
    // they change.
    keeping_ = Keeping::InDataFile;
  } else {
    keeping_ = Keeping::InFile;
  }
  look_ = {static_cast<std::uint8_t>(trailer_.menuAttribute), static_cast<std::uint8_t>(trailer_.hotLetterAttribute),
           static_cast<std::uint8_t>(trailer_.selectionAttribute)};
  // A menu block that does not read keeps the shipped menu.
  std::vector<MenuLabel> labels;
  if (ReadMenuBlock(doc_, labels) == 0 && !labels.empty()) labels_ = std::move(labels);
  // A width from the document is forced into range: 4 becomes 8 and 100 becomes 76.
  menuWidth_ = std::clamp<int>(trailer_.menuWidth, kNarrowestMenu, kWidestMenu);
}

void StandAlone::drawScreen() {
  // The pointer is kept off the screen while cells are written, so that it is not mixed up with
  // them or copied into barCells_.
  MouseHidden hidden(pc_.mouse);
  pc::Video& video = pc_.video;
  for (int row = 1; row < kRows; ++row)
    for (int column = 1; column <= pc::kColumns; ++column) PutCell(video, column, row, ' ', kBackground);
  for (int column = 1; column <= pc::kColumns; ++column) PutCell(video, column, kRows, ' ', look_.labels);
  // With the three items as they stand, Esc Menu takes columns 2 to 9, F1 Help 13 to 19 and Alt+X
  // Exit 23 to 32.
  int column = 2;
  for (BarItem& item : bar_) {
    const std::string key = item.key, word = std::string(" ") + item.word;
    item.first = column;
    PutText(video, column, kRows, key, look_.hot);
    PutText(video, column + static_cast<int>(key.size()), kRows, word, look_.labels);
    column += static_cast<int>(key.size() + word.size());
    item.last = column - 1;
    // The gap belongs to neither neighbour, so a click in it does nothing.
    column += 3;
  }
  // Cut so that it cannot run into the items, and placed to leave the last column blank: 10
  // characters start 10 columns before the last one.
  const std::string title = setup_.title.substr(0, 30);
  PutText(video, pc::kColumns - static_cast<int>(title.size()), kRows, title, look_.labels);
  // Has to come after everything drawn on this row; a cell written later would no longer match and
  // onBar would refuse clicks on it.
  barCells_.assign(video.page(0) + (kRows - 1) * pc::kColumns, video.page(0) + kRows * pc::kColumns);
  video.setCursorVisible(false);
}

// Called by the viewer for a click. True ends its run with kLeaveClick, and by then clicked_ says
// which item was meant. Column and row count from 1, the video cells from 0.
bool StandAlone::onBar(int column, int row) {
  if (row != kRows || column < 1 || column > pc::kColumns) return false;
  // Only where the row still shows the bar: a window may lie over it.
  if (pc_.video.cell(0, column - 1, row - 1) != barCells_[static_cast<std::size_t>(column - 1)]) return false;
  for (int i = 0; i < static_cast<int>(bar_.size()); ++i)
    if (column >= bar_[i].first && column <= bar_[i].last) {
      clicked_ = i;
      return true;
    }
  return false;
}

void StandAlone::noteLink(const LinkTarget& target, int topic) {
  std::string text;
  // A link whose text cannot be read is left out of the history; following it goes on regardless.
  if (ReadLinkText(doc_, target, text) != 0) return;
  text = std::string(pc::Trim(text, " "));
  // A link of blanks alone would make an empty line in the list, so the topic's name stands in.
  if (text.empty()) text = topicName(topic);
  // Followed again: it moves to the newest place.
  followed_.erase(std::remove_if(followed_.begin(), followed_.end(),
                                 [&](const FollowedLink& f) { return f.topic == topic && f.text == text; }),
                  followed_.end());
  followed_.push_back({text, topic});
  // Only one entry was added, so dropping the oldest is enough to get back to the limit.
  if (static_cast<int>(followed_.size()) > kMostLinksKept) followed_.erase(followed_.begin());
}

HelpViewerOptions StandAlone::viewerOptions() {
  HelpViewerOptions options;
  options.leaveKeys = {kF1, kF10, kAltX};
  // The callbacks hold this object's address, so a viewer given these options must not outlive it;
  // the one in run is a local there.
  options.leaveClick = [this](int column, int row) { return onBar(column, row); };
  options.linkFollowed = [this](const LinkTarget& target, int topic) { noteLink(target, topic); };
  options.highestKind = kHighestKind;
  return options;
}

std::string StandAlone::topicName(int topic) {
  std::string name;
  if (ReadTopicName(doc_, topic, name) != 0) name.clear();
  // A topic without a name, or whose name cannot be read, is shown by number: topic 12 becomes
  // #12.
  return name.empty() ? "#" + std::to_string(topic) : name;
}

void StandAlone::message(const std::string& title, const std::vector<std::string>& paragraphs) {
  ShowMessage(pc_, look_, title, paragraphs);
}

StandAloneEnd StandAlone::run() {
  pc_.video.setLines(kRows);
  ctx_.screenLines = kRows;
  // The document's colours assume bright backgrounds.
  pc_.video.setBlinking(doc_.header.brightBackground == 0);
  if (pc_.mouse.reset() != 0) {
    // The first mask keeps the whole cell and the second flips its attribute byte: the character
    // under the pointer stays readable in inverted colours.
    pc_.mouse.setTextCursor(0, 0xFFFF, 0xFF00);
    pc_.mouse.show();
  }
  ctx_.helpViewer.mouseReady = true;
  // Before drawScreen, which paints the bottom row in the colours that come from the trailer.
  readTrailer();
  drawScreen();

  const TopicChoice choice = ChooseTopic(doc_, setup_.topic);
  HelpViewer viewer(ctx_, doc_, viewerOptions());
  viewer.start(choice.topic);
  // The end of the terminal arrives as an exception out of whichever box or viewer is waiting.
  // Catching it here, outside all of them, lets finish still run.
  try {
    if (!choice.message.empty()) message("Topic", {choice.message});
    read(viewer);
  } catch (const pc::ProgramEnd&) {
    // The terminal has gone: the bookmarks are kept all the same.
    terminalGone_ = true;
  }
  finish();
  return end_;
}

void StandAlone::read(HelpViewer& viewer) {
  // Whether the first topic is already being tried in place of one that failed. A run without an
  // error clears it, so a later failure gets its own second try.
  bool fellBack = false;
  for (;;) {
    clicked_ = -1;
    const int why = viewer.run();
    if (viewer.error() != 0) {
      const int topic = viewer.place().topic;
      message("Document", {"Topic " + topicName(topic) + " cannot be shown: " + FailureText(viewer.error()) + "."});
      // The first topic instead, once; when that fails too the document is
      // beyond reading.
      if (fellBack || topic == 1) {
        end_.exitCode = 1;
        end_.message = "quorbit-help: " + setup_.documentPath + ": the document cannot be read: " +
                       FailureText(viewer.error());
        break;
      }
      fellBack = true;
      viewer.start(1);
      continue;
    }
    fellBack = false;
    Next next = Next::Read;
    // Bar items 0, 1 and 2 do what their keys do. A reason that matches none of the three tests
    // leaves next at Read, and the viewer simply runs again.
    if (why == pc::kEsc || why == kF10 || (why == kLeaveClick && clicked_ == 0)) next = menu(viewer);
    else if (why == kF1 || (why == kLeaveClick && clicked_ == 1)) next = carryOut(viewer, kKeyHelp);
    else if (why == kAltX || (why == kLeaveClick && clicked_ == 2)) next = Next::Exit;
    if (next == Next::Exit) break;
  }
}

Next StandAlone::menu(HelpViewer& viewer) {
  // The keys the bottom row offers work over the menu too.
  const int entry = RunMenu(pc_, labels_, menuWidth_, look_, menuSelected_, {{kF1, kKeyHelp}, {kAltX, kExit}});
  // Negative when the menu was left without a choice; the document goes on.
  if (entry < 0) return Next::Read;
  return carryOut(viewer, entry);
}

// Takes a place in the menu, from RunMenu or straight from a key. Only the exit, or Alt+X pressed
// inside a help or about page, gives Next::Exit.
Next StandAlone::carryOut(HelpViewer& viewer, int entry) {
  switch (entry) {
    case kLinkHistory:
      linkHistory(viewer);
      break;
    case kSetBookmark:
      setBookmark(viewer);
      break;
    case kUseBookmark:
      useBookmark(viewer);
      break;
    case kKeyHelp:
      return showRecord(viewer, trailerRead_ ? trailer_.viewerHelpOffset : 0, "Help",
                        {"Tab, Space or Right: the next link. Shift+Tab or Left: the one before.",
                         "Up and Down: the link above or below, or one line. PgUp and PgDn: a page; PgUp on the "
                         "first line goes back. Home: back to the first topic seen.",
                         "Enter or a click: follow the link. A letter: the next link with that letter.",
                         "Esc, F10 or the right button: the menu; here they do not leave help, as the topics "
                         "say they do. F1: these keys. Alt+X: exit. Both work in the menu too."});
    case kAbout:
      return showRecord(viewer, trailerRead_ ? trailer_.aboutOffset : 0, "About",
                        {std::string("Quorbit Help Viewer, version ") + kViewerVersion + ".",
                         setup_.title + ": " + std::to_string(doc_.header.topicCount) + " topics."});
    case kPrintScreen:
      // The screen is read before Print is entered, so the box shown while the command runs is not
      // in the text.
      print(ScreenText(pc_.video, setup_.glyph), "The screen", "Print Current Screen");
      break;
    case kEjectPage:
      print(std::string(1, kFormFeed), "The page eject", "Eject Page");
      break;
    case kDosShell:
      dosShell();
      break;
    case kExit:
      return Next::Exit;
    default:  // Return to Document
      break;
  }
  return Next::Read;
}

// Lists the followed links newest first and opens the chosen one, which then becomes the newest.
void StandAlone::linkHistory(HelpViewer& viewer) {
  if (followed_.empty()) {
    message("Link History", {"No link has been followed yet."});
    return;
  }
  std::vector<std::string> entries;
  for (auto it = followed_.rbegin(); it != followed_.rend(); ++it) entries.push_back(it->text);
  const ListChoice choice = RunList(pc_, look_, "Link History", entries, 0, false);
  if (choice.action != ListChoice::Choose) return;
  // The list runs backwards: with five links, index 0 is element 4 and index 1 element 3. Copied,
  // because the erase below removes the original.
  const FollowedLink link = followed_[followed_.size() - 1 - static_cast<std::size_t>(choice.index)];
  followed_.erase(followed_.end() - 1 - choice.index);
  followed_.push_back(link);
  viewer.open(link.topic);
}

// Marks the current place: first a slot if all are taken, then a name, then the change in memory,
// and at last a check whether it can be kept. Leaving either box changes nothing.
void StandAlone::setBookmark(HelpViewer& viewer) {
  const viewer::HistoryEntry place = viewer.place();
  // The bookmark to overwrite; -1 adds a new one.
  int slot = -1;
  if (static_cast<int>(bookmarks_.size()) == kBookmarkSlots) {
    std::vector<std::string> entries;
    for (const Bookmark& mark : bookmarks_) entries.push_back(ShownName(mark));
    const ListChoice choice =
        RunList(pc_, look_, "All six bookmarks are in use: replace which?", entries, 0, false);
    if (choice.action != ListChoice::Choose) return;
    slot = choice.index;
  }
  // The topic's name is offered as a start, cut to what a bookmark can hold.
  std::string name = topicName(place.topic).substr(0, kBookmarkNameLength);
  if (!EnterName(pc_, look_, "Set Bookmark", "Name:", name, kBookmarkNameLength)) return;
  // A name in use names this place now.
  if (slot < 0)
    for (int i = 0; i < static_cast<int>(bookmarks_.size()); ++i)
      if (pc::AsciiUpper(ShownName(bookmarks_[static_cast<std::size_t>(i)])) == pc::AsciiUpper(name)) slot = i;
  const Bookmark mark{name, place.topic, place.selectedLink, place.firstLine};
  if (slot < 0) bookmarks_.push_back(mark);
  else bookmarks_[static_cast<std::size_t>(slot)] = mark;
  bookmarksChanged_ = true;
  if (keeping_ == Keeping::WhileShown) {
    message("Set Bookmark", {"This document is a plain one and keeps no bookmarks: \"" + name +
                             "\" lasts until the viewer ends."});
    return;
  }
  // Said at once, not only when the viewer ends.
  if (replaceChecked_) return;
  // Asked once a session; finish reports a failure of the save itself.
  replaceChecked_ = true;
  std::string why;
  // A document that cannot be replaced moves its bookmarks to the data directory for good, and the
  // check below then applies to that place.
  if (keeping_ == Keeping::InFile && !CanReplace(pc_, setup_.documentPath, why)) keeping_ = Keeping::InDataFile;
  if (keeping_ != Keeping::InDataFile) return;
  if (bookmarkFile_.empty()) why = "no data directory is known (HOME is not set)";
  // The empty path is tested first, so PrepareBookmarkFile is called only with a real one. The
  // bookmark stays set in memory whatever the answer.
  if (bookmarkFile_.empty() || !PrepareBookmarkFile(pc_, bookmarkFile_, why))
    message("Set Bookmark", {"The bookmarks of " + setup_.title + " cannot be kept: " + why + ".",
                             "\"" + name + "\" lasts until the viewer ends."});
}

void StandAlone::useBookmark(HelpViewer& viewer) {
  if (bookmarks_.empty()) {
    message("Use Bookmark", {"No bookmark is set. Set Bookmark... marks the place you are reading."});
    return;
  }
  int selected = 0;
  // The list comes back after each removal, so several can be removed in a row; it closes when a
  // place is chosen, the list is left or the last bookmark goes.
  while (!bookmarks_.empty()) {
    std::vector<std::string> entries;
    for (const Bookmark& mark : bookmarks_) {
      std::string entry = ShownName(mark);
      // Padded to one width, so that the topic names line up in a column.
      entry.resize(kBookmarkNameLength, ' ');
      entries.push_back(entry + "  " + topicName(mark.topic));
    }
    const ListChoice choice = RunList(pc_, look_, "Use Bookmark", entries, selected, true);
    if (choice.action == ListChoice::Remove) {
      bookmarks_.erase(bookmarks_.begin() + choice.index);
      bookmarksChanged_ = true;
      // Stays at the same place, or moves up when the last entry went: removing index 2 of three
      // selects 1. For an emptied list this is -1, but the loop ends first.
      selected = std::min(choice.index, static_cast<int>(bookmarks_.size()) - 1);
      continue;
    }
    if (choice.action == ListChoice::Choose) {
      const Bookmark& mark = bookmarks_[static_cast<std::size_t>(choice.index)];
      viewer.openAt({mark.topic, mark.link, mark.topLine});
    }
    return;
  }
}

// Shows a page stored in the document at offset, or the paragraphs of without when there is none,
// which offset 0 stands for.
Next StandAlone::showRecord(HelpViewer& viewer, std::uint32_t offset, const std::string& title,
                            const std::vector<std::string>& without) {
  if (offset == 0) {
    message(title, without);
    return Next::Read;
  }
  // A side trip over the document: the record in a viewer of its own, and
  // the document as it was when it ends.
  HelpViewerOptions options;
  // Only Alt+X is passed on from here, and it ends the whole session through the return value; the
  // bottom row is not clickable as no leaveClick is set.
  options.leaveKeys = {kAltX};
  options.linkFollowed = [this](const LinkTarget& target, int topic) { noteLink(target, topic); };
  options.highestKind = kHighestKind;
  HelpViewer side(ctx_, doc_, std::move(options));
  side.startRecord(offset);
  const int why = side.run();
  // First the screen from before the side trip, then the document drawn anew, and only then a
  // message about a failure, so that the box lies over the document.
  side.restoreScreen();
  viewer.redraw();
  if (side.error() != 0) message(title, {"The viewer's " + title + " page cannot be shown: " + FailureText(side.error()) + "."});
  return why == kAltX ? Next::Exit : Next::Read;
}

void StandAlone::print(const std::string& text, const std::string& what, const std::string& title) {
  const PrintOutcome outcome = Print(pc_, look_, setup_.print, text, what, title);
  message(title, {outcome.message});
}

void StandAlone::dosShell() {
  pc::Video& video = pc_.video;
  // Taken before the screen is cleared; cells, cursor place and visibility are all put back after
  // the shell.
  std::vector<std::uint16_t> screen(video.page(0), video.page(0) + kRows * pc::kColumns);
  const int row = video.cursorRow(), column = video.cursorColumn();
  const bool visible = video.cursorVisible();
  int failure = 0;
  {
    MouseHidden hidden(pc_.mouse);
    pc_.console.setColor(7, 0);
    pc_.console.clear();
    pc_.console.print("*** type EXIT to return ***");
    pc_.console.locate(2, 1, true);
    // A failure comes back as a number, so the screen is restored in either case and the message
    // is shown over the document.
    failure = Noted(pc_.errors, [&] { pc_.dos.runCommandInterpreter(""); });
    std::copy(screen.begin(), screen.end(), video.page(0));
    video.setCursorPosition(row, column);
    video.setCursorVisible(visible);
  }
  if (failure != 0) message("DOS Shell", {"The command interpreter could not be started."});
}

// Saves changed bookmarks where keeping_ says; with WhileShown they are dropped. A failed save
// gives exit code 1 and a message in end_, and also a box while there is a terminal to show it on.
void StandAlone::finish() {
  if (bookmarksChanged_ && keeping_ == Keeping::InFile) {
    const SaveOutcome saved =
        SaveTrailer(pc_, setup_.documentPath, doc_.fileSize, trailer_, WithBookmarks(trailer_, bookmarks_));
    if (!saved.saved) {
      if (!terminalGone_)
        message("Bookmarks", {"The bookmarks could not be saved: " + saved.why + ".", setup_.title + " is unchanged."});
      end_.exitCode = 1;
      end_.message = "quorbit-help: the bookmarks could not be saved: " + saved.why + "; " + setup_.documentPath +
                     " is unchanged.";
    }
  } else if (bookmarksChanged_ && keeping_ == Keeping::InDataFile) {
    const SaveOutcome saved = bookmarkFile_.empty() ? SaveOutcome{false, "no data directory is known (HOME is not set)"}
                                                    : WriteBookmarkFile(pc_, bookmarkFile_, bookmarks_);
    if (!saved.saved) {
      const std::string where = bookmarkFile_.empty() ? "" : " in " + bookmarkFile_;
      if (!terminalGone_) message("Bookmarks", {"The bookmarks could not be saved" + where + ": " + saved.why + "."});
      end_.exitCode = 1;
      end_.message = "quorbit-help: the bookmarks could not be saved" + where + ": " + saved.why;
    }
  }
  if (terminalGone_) return;
  // Nothing of the viewer stays on the terminal's normal screen.
  MouseHidden hidden(pc_.mouse);
  for (int i = 0; i < kRows * pc::kColumns; ++i) pc_.video.page(0)[i] = pc::MakeCell(' ', kBackground);
  pc_.video.setCursorPosition(0, 0);
  pc_.video.setCursorVisible(true);
  pc_.mouse.hide();
}

}  // namespace

// Gives 0 or a failure number. Read-only is enough, since saving bookmarks goes through the file's
// path and not through this open document.
int OpenForViewing(HelpDocument& doc, const std::string& path) {
  return OpenDocument(doc, path, DocumentAccess::ReadOnly, HeaderCheck::MagicOnly);
}

StandAloneEnd RunStandAlone(Context& ctx, HelpDocument& doc, const StandAloneSetup& setup) {
  return StandAlone(ctx, doc, setup).run();
}

}  // namespace quorbit::helpview
