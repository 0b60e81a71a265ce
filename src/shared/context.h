#pragma once
// The program's shared state: everything the subsystems read and write in
// common, in one object that each of them receives by reference. A test
// builds a fresh one on its own machine.
#include <functional>
#include <string>
#include <vector>

#include "shared/color_scheme.h"
#include "shared/config_record.h"
#include "shared/help_viewer_flags.h"
#include "shared/input_event.h"
#include "shared/menu_table.h"
#include "shared/window_table.h"
#include "pc/pc.h"
// The help document's topic numbers by name, made by the build.
#include "help_topics.h"

namespace quorbit {

struct Context;

// The only calls that run upward: the event loop starts a menu command or
// the quit question, which live in the program room above the toolkit.
// Start-up installs them; without them the event loop does nothing there.
struct Hooks {
  std::function<void(Context&, const std::string&)> runCommand;
  std::function<void(Context&)> confirmQuit;
};

struct Context {
  explicit Context(pc::Pc& machine) : pc(machine) {}
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;

  pc::Pc& pc;

  // Start-up and configuration.
  ConfigBuffer configRecord{};  // QUORBIT.CFG in file layout
  int screenLines = 0;
  ColorScheme colors;
  std::string startPath;
  std::string configPath;
  int displayCode = 0;
  bool mousePresent = true;
  int mouseSpeed = 6;
  bool configChanged = false;
  int selectedMenu = 1;
  std::string dosCommand;
  pc::FindResult* transferArea = nullptr;  // the DOS disk transfer address

  // Input state of the event loop.
  std::string lastKey;
  int lastScan = 0;
  int mouseColumn = 1, mouseRow = 1, mouseButtons = 0;
  // The wheel's notches at the last ReadKey (negative up), read only while
  // a screen that scrolls by the wheel asks for them (WheelWanted).
  int mouseWheel = 0;
  bool wheelWanted = false;
  InputEvent currentEvent{0, 0, 0, ' ', 0, ' ', {}};
  int menuLatch = 0;
  std::string shownTime;

  // Menus and windows.
  MenuTable menus;
  WindowTable windows;

  // Help.
  std::string helpFileName;
  // Where the help document is looked for when the current directory has
  // none: the copy installed with the program.
  std::vector<std::string> helpDirectories;
  int helpContext = topics::kQuorbitHelp;
  HelpViewerFlags helpViewer;
  // While the message line says that no help could be shown: its row, the
  // cells the notice covers and the notice's own, so that the next key or
  // click puts the line back as it was.
  int helpNoticeRow = 0;
  std::vector<std::uint16_t> beneathHelpNotice, helpNotice;

  Hooks hooks;
};

}  // namespace quorbit
