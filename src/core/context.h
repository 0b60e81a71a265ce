#pragma once
// The program's shared state: everything the subsystems read and write in
// common, in one object that each of them receives by reference. A test
// builds a fresh one on its own machine.
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "pc/pc.h"
#include "ui/input_event.h"
#include "ui/menu_table.h"
#include "ui/window_table.h"

namespace quorbit {

struct ColorScheme {
  int textColor = 0;        // T
  int backgroundColor = 0;  // B
  int windowColor = 0;      // W
  int cursorColor = 0;      // C
};

struct Context {
  explicit Context(pc::Pc& machine) : pc(machine) {}
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;

  pc::Pc& pc;

  // Start-up and configuration.
  std::array<std::uint8_t, 20> configRecord{};  // QUORBIT.CFG in file layout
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
  InputEvent currentEvent{0, 0, 0, ' ', 0, ' ', {}};
  int menuLatch = 0;
  std::string shownTime;

  // Menus and windows.
  MenuTable menus;
  WindowTable windows;

  // Help.
  std::string helpFileName;
  int helpContext = 11;

  // The commands the event loop starts (the dispatcher and the quit
  // question live above the user interface; start-up connects them).
  std::function<void(Context&, const std::string&)> runCommand;
  std::function<void(Context&)> confirmQuit;
};

}  // namespace quorbit
