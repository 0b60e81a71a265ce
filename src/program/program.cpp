/*
 * Fills the shared context step by step, then hands it to the main loop; later steps read what
 * earlier ones stored there.
 */
#include "program/program.h"

#include "program/dispatcher.h"
#include "program/error_trap.h"
#include "program/startup.h"
#include "help/help.h"
#include "quorbit_version.h"
#include "ui/boxes.h"
#include "ui/menus.h"
#include "ui/screen.h"
#include "ui/windows.h"

namespace quorbit {

void RunProgram(Context& ctx) {
  // The event loop starts commands and the quit question through these.
  ctx.hooks.runCommand = [](Context& c, const std::string& command) { RunCommand(c, command); };
  ctx.hooks.confirmQuit = [](Context& c) { ConfirmQuit(c); };

  InstallErrorTrap(ctx);
  // Sets configPath, which LoadConfig opens, so it has to run first.
  FindStartPath(ctx);
  CheckVideo(ctx);
  // May run the installation dialog, which draws on the screen, so the video check comes before
  // it.
  LoadConfig(ctx);

  ctx.menus = MenuTable{};
  InitMouse(ctx);
  ctx.mouseSpeed = 6;
  ReadMenus(ctx);

  DrawDesktop(ctx, 3, 0xB0);

  ctx.helpFileName = kHelpFileName;
  ctx.helpDirectories = InstalledHelpDirectories(ctx.pc.dos.programPath());
  ctx.helpContext = topics::kQuorbitHelp;

  ShowMessage(ctx, "Quorbit, Version " QUORBIT_VERSION, 2, 0, 0);

  MouseCursor(ctx, 1);
  ctx.pc.console.showCursor(false);

  MainLoop(ctx);
}

}  // namespace quorbit
