#pragma once
// The main loop behind the menus and the command dispatcher.
#include <string>

#include "shared/context.h"

namespace quorbit {

// Waits for input on the desktop and hands the chosen command to RunCommand.
// Never returns: the program ends inside ConfirmQuit or the error trap.
void MainLoop(Context& ctx);
// Runs one command: a menu item's label in any case, or "?" + a hot letter.
void RunCommand(Context& ctx, const std::string& command);
// Help at the document's entry topic.
void RunHelpCommand(Context& ctx);
// Asks whether to quit; ends the program on Yes.
void ConfirmQuit(Context& ctx);
// Writes the record buffer as record 1 of QUORBIT.CFG in the start
// directory, then settles for a moment.
void SaveConfig(Context& ctx);
// What follows the colour dialog: changed 1 puts the new colours into the
// record buffer for SaveConfig; otherwise the user is told nothing changed.
void ColorSchemeStep(Context& ctx, int changed);
// Waits until a key is pressed (and takes it) or one second has passed.
void SettleWait(Context& ctx);

// The lower-case form of a command: only A-Z are lowered.
std::string LowerCommand(const std::string& command);

}  // namespace quorbit
