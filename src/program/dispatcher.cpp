#include "program/dispatcher.h"

#include <string_view>

#include "program/dos_commands.h"
#include "program/startup.h"
#include "pc/ascii.h"
#include "pc/clock.h"
#include "pc/pc_error.h"
#include "tools/ascii_lists.h"
#include "tools/byte_coder.h"
#include "tools/calculator.h"
#include "tools/calendar.h"
#include "tools/color_scheme.h"
#include "tools/mouse_speed.h"
#include "tools/scan_codes.h"
#include "ui/boxes.h"
#include "ui/events.h"
#include "ui/menus.h"
#include "ui/screen.h"

namespace quorbit {

namespace {

// "ascii list": the character lists, then the key that ended them is spent.
void AsciiListCommand(Context& ctx) {
  ShowAsciiLists(ctx);
  ctx.lastKey.clear();
}

// "color scheme": the dialog, then new colours go into the record buffer for
// saving, or the user hears that nothing changed.
void ColorSchemeCommand(Context& ctx) {
  int changed = 0;
  RunColorScheme(ctx, changed);
  ColorSchemeStep(ctx, changed);
}

struct Command {
  std::string_view name;
  void (*run)(Context&);  // null: the command has no action connected yet
};

// Compared in this order; the first exact match runs.
constexpr Command kCommands[] = {
    {"calendar", ShowCalendar},
    {"help", RunHelpCommand},
    {"quit", ConfirmQuit},
    {"calculate base", RunCalculator},
    {"ascii list", AsciiListCommand},
    {"scan codes", RunScanCodes},
    {"byte coder", RunByteCoder},
    {"color scheme", ColorSchemeCommand},
    {"mouse speed", RunMouseSpeed},
    {"dos-command line", RunDosCommandLine},
    {"dos-shell", RunDosShell},
    {"f1 help", RunHelpCommand},
    {"f2 quit", ConfirmQuit},
};

}  // namespace

std::string LowerCommand(const std::string& command) { return pc::AsciiLower(command); }

void MainLoop(Context& ctx) {
  for (;;) {
    GetEvent(ctx, 1);
    const bool alt = ShiftState(ctx, 8) != 0;
    const bool leftOnBar =
        ctx.mouseButtons == 1 && (ctx.mouseRow == 1 || ctx.mouseRow == ctx.screenLines - 1);
    if (!alt && !leftOnBar) continue;

    if (ctx.mouseButtons == 1 && ctx.mouseRow == 1) {
      int pulledDown = 1;
      MenuBar(ctx, ctx.selectedMenu, pulledDown);
    } else if (ctx.mouseButtons == 1 && ctx.mouseRow == ctx.screenLines - 1) {
      int pulledDown = 0;
      MenuBar(ctx, ctx.selectedMenu, pulledDown);
    }

    AltLetter(ctx);
    // Through the hook, as the event loop starts its commands, so that every
    // command of a run passes the one place that start-up installed.
    auto run = [&ctx](const std::string& command) {
      if (ctx.hooks.runCommand)
        ctx.hooks.runCommand(ctx, command);
      else
        RunCommand(ctx, command);
    };
    const std::string command = CommandText(ctx);
    if (!command.empty())
      run(command);
    else if (ctx.currentEvent.hotKeyField != ' ')
      run(std::string("?") + ctx.currentEvent.hotKeyField);

    ClearEvent(ctx);
    GetEvent(ctx, 1);
  }
}

void RunCommand(Context& ctx, const std::string& commandIn) {
  std::string command = commandIn;
  if (!command.empty() && command[0] == '?')
    command = FindHotCommand(ctx, std::string_view(command).substr(command.size() - 1));

  ctx.dosCommand.clear();
  ctx.lastKey.clear();
  SetCommandField(ctx, command);

  const std::string lower = LowerCommand(command);
  bool found = false;
  for (const Command& entry : kCommands) {
    if (entry.name != lower) continue;
    found = true;
    if (entry.run != nullptr) entry.run(ctx);
    break;
  }
  if (!found) ctx.currentEvent.hotKeyField = '?';

  if (ctx.configChanged) SaveConfig(ctx);

  if (ctx.currentEvent.hotKeyField != '?') {
    ctx.currentEvent.kindField = 0;
    // A command chosen with an Alt hot key must not leave Alt to open the
    // menu bar again.
    while (ShiftState(ctx, 8) != 0) {
    }
  }
  MouseCursor(ctx, 1);
}

void RunHelpCommand(Context& ctx) {
  ctx.helpContext = topics::kQuorbitHelp;
  // The same steps as F1: screen saved, help, screen and mouse range back.
  HelpStart(ctx);
  ctx.helpContext = topics::kQuorbitHelp;
}

void ConfirmQuit(Context& ctx) {
  ctx.helpContext = topics::kF1Quit;
  int focus = 1;
  if (AskYesNo(ctx, "Would you like to Quit ?", focus) != 1) {
    ctx.helpContext = topics::kQuorbitHelp;
    return;
  }
  auto& video = ctx.pc.video;
  switch (ctx.displayCode) {
    case 2:  // CGA: 80 x 25 text, video on, blinking on
      video.writePort(0x3D8, 0x29);
      break;
    case 4: case 5: case 7: case 8:
      video.setBlinking(true);
      break;
    default:
      break;
  }
  MouseCursor(ctx, 0);
  video.setLines(25);
  ctx.pc.console.setColor(7, 0);
  ctx.pc.console.clear();
  ctx.pc.dos.closeAll();
  throw pc::ProgramEnd{0};
}

void SaveConfig(Context& ctx) {
  auto& dos = ctx.pc.dos;
  // Always the start directory, wherever a DOS shell has gone since.
  int handle = dos.open(ctx.startPath + "/" + kConfigFileName, pc::OpenMode::ReadWrite);
  if (handle != 0) {
    dos.seek(handle, 0);
    dos.write(handle, ctx.configRecord.data(), kConfigRecordSize);
    dos.close(handle);
  }
  ctx.configChanged = false;
  SettleWait(ctx);
}

void ColorSchemeStep(Context& ctx, int changed) {
  if (changed == 1) {
    PutConfigColors(ctx.configRecord, ctx.colors);
    ctx.configChanged = true;
    SettleWait(ctx);
  } else {
    ShowMessage(ctx, "Color Scheme unchanged. Hit any key or button to continue.", 2, 0, 0);
  }
}

void SettleWait(Context& ctx) {
  auto& clock = ctx.pc.clock;
  const long start = clock.ticks();
  for (;;) {
    // A key ends the wait and stays for whatever comes next.
    if (ctx.pc.keyboard.keystrokeWaiting()) return;
    long elapsed = clock.ticks() - start;
    if (elapsed < 0) elapsed += pc::kTicksPerDay;  // past midnight
    // 18.2 ticks make a second.
    if (elapsed * 10 >= 182) return;
  }
}

}  // namespace quorbit
