// The event loop: every input of the program is polled here, and on the
// desktop the clock, the menus, help and the quit question are run from here.
#include "ui/events.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "help/help.h"
#include "pc/scan_codes.h"
#include "ui/menus.h"
#include "ui/screen.h"
#include "ui/windows.h"

namespace quorbit {

namespace {

using pc::kScanF1;
using pc::kScanF2;
// Most terminals cannot report a lone Alt: on the desktop F10 stands in.
using pc::kScanF10;

// The buttons are bits, left 1 and right 2, so this is false while both are down.
bool LeftAlone(const Context& ctx) { return ctx.mouseButtons == 1; }

void DrawClock(Context& ctx) {
  std::string now = ctx.pc.clock.timeText();
  // GetEvent calls this on every pass of its loop, so the clock is drawn only when its text has
  // changed. Drawing moves the console position and sets its colours, so code that prints after
  // GetEvent must set its own.
  if (now == ctx.shownTime) return;
  ctx.pc.console.showCursor(false);
  ctx.pc.console.setColor(ctx.colors.textColor, ctx.colors.backgroundColor);
  MouseCursor(ctx, 0);
  ctx.pc.console.locate(1, 68);
  ctx.pc.console.print(now + " Time");
  MouseCursor(ctx, 1);
  ctx.shownTime = now;
}

}  // namespace

// The driver counts in pixels, 8 to a character cell, and ctx holds 1-based cells: x = 16 becomes
// column 3. Without a mouse the fields keep their old values, which is why ReadKey clears the
// buttons first.
void ReadMouse(Context& ctx) {
  if (!ctx.mousePresent) return;
  pc::MouseStatus status = ctx.pc.mouse.status();
  ctx.mouseButtons = status.buttons;
  ctx.mouseColumn = RoundDiv(status.x, 8) + 1;
  ctx.mouseRow = RoundDiv(status.y, 8) + 1;
}

void WaitMouseMove(Context& ctx) {
  // Without a driver nothing would ever change.
  if (!ctx.mousePresent) return;
  const int seenColumn = ctx.mouseColumn, seenRow = ctx.mouseRow, seenButtons = ctx.mouseButtons;
  ReadMouse(ctx);
  // A change since the caller's own reading (a button released in between)
  // is the change waited for; otherwise the first reading would swallow it.
  if (ctx.mouseColumn != seenColumn || ctx.mouseRow != seenRow || ctx.mouseButtons != seenButtons)
    return;
  // These equal the caller's values at this point, so the loop ends at the first change of
  // position or buttons.
  const int column = ctx.mouseColumn, row = ctx.mouseRow, buttons = ctx.mouseButtons;
  do {
    ReadMouse(ctx);
  } while (ctx.mouseColumn == column && ctx.mouseRow == row && ctx.mouseButtons == buttons);
}

// On return with a mouse present, mouseButtons is 0 and the position is that of the release. A
// caller that needs the place of the click must use it before calling.
void WaitMouseRelease(Context& ctx) {
  if (!ctx.mousePresent) return;
  do {
    ReadMouse(ctx);
  } while (ctx.mouseButtons != 0);
}

// Makes one poll and leaves its result in ctx. A two-character key is an extended one and its
// second character goes to lastScan; anything else goes to lastKey, so at most one of the two is
// set. A mouse button can be reported together with either.
void ReadKey(Context& ctx) {
  ctx.lastKey.clear();
  ctx.mouseButtons = 0;
  ctx.lastScan = 0;
  ctx.mouseWheel = 0;
  ReadMouse(ctx);
  if (ctx.wheelWanted && ctx.mousePresent) ctx.mouseWheel = ctx.pc.mouse.wheelSteps();
  std::string key = ctx.pc.keyboard.read();
  if (key.size() == 2) {
    // The cast through unsigned char keeps scan codes above 127 positive; EditField, for one,
    // tests for values above 0.
    ctx.lastScan = static_cast<unsigned char>(key[1]);
  } else {
    ctx.lastKey = key;
  }
}

WheelWanted::WheelWanted(Context& ctx) : ctx_(ctx), before_(ctx.wheelWanted) {
  // The result is dropped on purpose, so that turns of the wheel made earlier are not taken for
  // input to the new owner.
  if (ctx.mousePresent) ctx.pc.mouse.wheelSteps();
  ctx.wheelWanted = true;
}

WheelWanted::~WheelWanted() {
  // Putting back the former value rather than false lets these objects be nested.
  ctx_.wheelWanted = before_;
  ctx_.mouseWheel = 0;
}

// The flags are the PC keyboard bits: 1 and 2 for the Shift keys, 4 for Ctrl, 8 for Alt.
int ShiftState(Context& ctx, int mask) { return ctx.pc.keyboard.shiftFlags() & mask; }

void ClearEvent(Context& ctx) {
  std::memset(&ctx.currentEvent, 0, sizeof ctx.currentEvent);
  // A space, not NUL, means that no hot key was pressed.
  ctx.currentEvent.hotKeyField = ' ';
}

void AltLetter(Context& ctx) {
  // Each row of keys with the code of its first key; the German layout's
  // letters at the ends of the rows.
  struct KeyRow {
    int firstScan;
    std::string_view characters;
  };
  static constexpr KeyRow kRows[] = {
      {pc::kScanAltQ, "QWERTYUIOP\x9A"},
      {pc::kScanAltA, "ASDFGHJKL\x99\x8E"},
      {pc::kScanAltHash, "#ZXCVBNM"},
      {pc::kScanAlt1, "1234567890-"},
  };
  const int scan = ctx.lastScan;
  char letter = 0;
  if (scan == pc::kScanAltBackspace) {
    letter = 8;
  } else if (scan >= pc::kScanAltF1 && scan <= pc::kScanAltF10) {
    letter = static_cast<char>(scan - pc::kScanAltF1 + 1);
  } else {
    for (const KeyRow& row : kRows) {
      // The distance from the first key of the row is the index of the letter: kScanAltQ + 2 gives
      // "E". A code outside every row leaves letter at NUL.
      const int at = scan - row.firstScan;
      if (at >= 0 && at < static_cast<int>(row.characters.size())) letter = row.characters[at];
    }
  }
  ctx.currentEvent.hotKeyField = letter;
  // lastKey becomes one character long even when no letter was found, so callers must test for NUL
  // and not just for empty.
  ctx.lastKey = std::string(1, letter);
}

void SetMouseRows(Context& ctx, int top, int bottom) {
  if (!ctx.mousePresent) return;
  // Rows are 1-based and the driver wants pixels: rows 1 to 25 become 0 to 192.
  ctx.pc.mouse.setVerticalRange((top - 1) * 8, (bottom - 1) * 8);
}

namespace {

void PutBackHelpNotice(Context& ctx) {
  // helpNoticeRow is 1-based so that 0 can mean that no notice is showing.
  if (ctx.helpNoticeRow == 0) return;
  const int row = ctx.helpNoticeRow - 1;
  // Cleared before the checks below, so the notice is forgotten even when there is nothing to put
  // back.
  ctx.helpNoticeRow = 0;
  // The screen may have fewer lines now than when the notice was shown.
  if (row >= ctx.screenLines) return;
  // Only while the line still shows it: whatever was drawn there since stays.
  std::vector<std::uint16_t> now(pc::kColumns);
  SaveRegion(ctx, 0, row, pc::kColumns, 1, now.data());
  if (now != ctx.helpNotice) return;
  MouseCursor(ctx, 0);
  RestoreRegion(ctx, 0, row, pc::kColumns, 1, ctx.beneathHelpNotice.data());
  MouseCursor(ctx, 1);
}

// Where no document could show help, the message line says why (the
// installation's question, before there is a help file name, opens none
// and says nothing).
void ShowHelpNotice(Context& ctx, const std::string& text) {
  const int row = ctx.screenLines;
  std::string line = text.substr(0, pc::kColumns);
  line.resize(pc::kColumns, ' ');
  ctx.beneathHelpNotice.resize(pc::kColumns);
  SaveRegion(ctx, 0, row - 1, pc::kColumns, 1, ctx.beneathHelpNotice.data());
  ctx.helpNotice.resize(pc::kColumns);
  // The line is built as cells instead of being printed, because PutBackHelpNotice compares these
  // cells with the screen to see whether the notice is still there.
  for (int i = 0; i < pc::kColumns; ++i)
    ctx.helpNotice[static_cast<std::size_t>(i)] = pc::MakeCell(
        static_cast<std::uint8_t>(line[static_cast<std::size_t>(i)]),
        static_cast<std::uint8_t>(ctx.colors.backgroundColor * 16 + ctx.colors.textColor));
  MouseCursor(ctx, 0);
  RestoreRegion(ctx, 0, row - 1, pc::kColumns, 1, ctx.helpNotice.data());
  MouseCursor(ctx, 1);
  ctx.helpNoticeRow = row;
}

}  // namespace

void HelpStart(Context& ctx, bool keepMouseRange) {
  // An old notice must go before the screen is saved; otherwise it would come back with the
  // restore, and a new notice would store it as the text beneath.
  PutBackHelpNotice(ctx);
  MouseCursor(ctx, 0);
  SaveScreen(ctx);
  MouseCursor(ctx, 1);
  int result = 0;
  std::string unavailable;
  ShowHelp(ctx, ctx.helpFileName, ctx.helpContext, result, &unavailable);
  MouseCursor(ctx, 0);
  RestoreScreen(ctx);
  // Gives the mouse the whole screen again after help; a caller with its own row limits passes
  // keepMouseRange and looks after them itself.
  if (!keepMouseRange) SetMouseRows(ctx, 1, ctx.screenLines);
  MouseCursor(ctx, 1);
  // Comes after the restore, which would otherwise wipe the notice out.
  if (!unavailable.empty() && !ctx.helpFileName.empty()) ShowHelpNotice(ctx, unavailable);
}

std::string CommandText(const Context& ctx) {
  const InputEvent& e = ctx.currentEvent;
  return TrimField(std::string_view(e.commandField, sizeof e.commandField));
}

// The field has a fixed size and no terminator: short text is padded with spaces, longer text is
// cut. Empty text therefore means no command, as CommandText trims the padding.
void SetCommandField(Context& ctx, std::string_view text) {
  char* field = ctx.currentEvent.commandField;
  const std::size_t size = sizeof ctx.currentEvent.commandField;
  const std::size_t n = std::min(text.size(), size);
  std::memset(field, ' ', size);
  std::memcpy(field, text.data(), n);
}

// Polls until there is something to report, except in mode -1, which returns after a single pass.
// Modes -1, 0 and 1 are the desktop ones with menus, help and the quit question, and -1 and 1 also
// keep the clock going. Mode 3 offers help only, and mode 2 does none of this. The answer is
// spread over lastKey, lastScan, the mouse fields and currentEvent.
void GetEvent(Context& ctx, int mode) {
  InputEvent& event = ctx.currentEvent;
  event.hotKeyField = ' ';
  SetCommandField(ctx, "");
  const bool desktop = mode == -1 || mode == 0 || mode == 1;

  for (;;) {
    if (mode == 1 || mode == -1) DrawClock(ctx);

    ReadKey(ctx);
    // The first key or click after a notice takes it away and is then handled as usual.
    if (ctx.helpNoticeRow != 0 && (!ctx.lastKey.empty() || ctx.lastScan != 0 || ctx.mouseButtons != 0))
      PutBackHelpNotice(ctx);

    if (mode == 3) {
      const bool helpClick = LeftAlone(ctx) && ctx.mouseRow == ctx.screenLines - 1 &&
                             ctx.mouseColumn < 8;
      if (ctx.lastScan == kScanF1 || helpClick) {
        if (helpClick) SetCommandField(ctx, "F1 Help");
        HelpStart(ctx);
        // The single NUL ends the wait and tells the caller that help was shown and no key of its
        // own was pressed; AlertBox checks for exactly this.
        ctx.lastKey = std::string(1, '\0');
        ctx.lastScan = 0;
        ctx.mouseButtons = 0;
      }
    }

    // The latch keeps menus from starting inside a menu when GetEvent is called again from there.
    // F1 and F2 lift it, so help and the quit question can still be reached.
    if (ctx.lastScan == kScanF1 || ctx.lastScan == kScanF2) ctx.menuLatch = 0;

    if (desktop && ctx.menuLatch == 0) {
      const bool barClick =
          LeftAlone(ctx) && (ctx.mouseRow == 1 || ctx.mouseRow == ctx.screenLines - 1);
      const bool f10 = ctx.lastScan == kScanF10;
      // Masking with 15 and comparing with 8 accepts Alt only when neither Shift nor Ctrl is held
      // with it.
      if (ShiftState(ctx, 15) == 8 || ctx.lastScan == kScanF1 || ctx.lastScan == kScanF2 ||
          barClick || f10) {
        ctx.menuLatch = 1;
        if (ctx.lastScan == kScanF1) {
          HelpStart(ctx);
          // The F1 press is used up here, so modes 0 and 1 go on waiting instead of returning it.
          ctx.lastKey.clear();
          ctx.mouseButtons = 0;
          ctx.lastScan = 0;
        } else if (ctx.lastScan == kScanF2) {
          if (ctx.hooks.confirmQuit) ctx.hooks.confirmQuit(ctx);
        } else if (barClick) {
          int pulledDown = 1;
          MenuBar(ctx, ctx.selectedMenu, pulledDown);
        } else if (f10) {
          // As Alt pressed and released alone: the bar on menu 1, no pull-down.
          ctx.lastScan = 0;
          DrawMenuBar(ctx, 1);
          int menu = 1, pulledDown = 0;
          MenuBar(ctx, menu, pulledDown);
        } else {
          AltMenu(ctx);
        }
        std::string command = CommandText(ctx);
        if (!command.empty()) {
          // Released before the command runs, so that the menus work in any desktop event loop the
          // command has of its own.
          ctx.menuLatch = 0;
          if (ctx.hooks.runCommand) ctx.hooks.runCommand(ctx, command);
        }
        ctx.menuLatch = 0;
        // Waits until Alt is up; otherwise the next pass would see the same press and open the
        // menu again.
        while (ShiftState(ctx, 8) != 0) {
        }
      }
    }

    // This applies in every mode, so a left click is matched against the windows before the caller
    // sees it.
    if (LeftAlone(ctx)) HitTestWindows(ctx);

    if (!ctx.lastKey.empty() || ctx.mouseButtons != 0 || mode == -1 || ctx.lastScan != 0 ||
        event.hotKeyField == '?' || !CommandText(ctx).empty() || ctx.mouseWheel != 0) {
      break;
    }
  }

  // With no character the field holds a space, so a pressed space bar can be told apart only
  // through lastKey.
  event.keyField = ctx.lastKey.empty() ? ' ' : ctx.lastKey[0];
  event.scanField = static_cast<std::int16_t>(ctx.lastScan);
}

}  // namespace quorbit
