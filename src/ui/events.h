#pragma once
// The event loop and the keyboard and mouse services below it.
#include <string>
#include <string_view>

#include "shared/context.h"

namespace quorbit {

void ReadMouse(Context& ctx);
void WaitMouseMove(Context& ctx);
void WaitMouseRelease(Context& ctx);
void ReadKey(Context& ctx);
int ShiftState(Context& ctx, int mask);
void ClearEvent(Context& ctx);
void AltLetter(Context& ctx);
// mode 1 desktop, -1 one pass, 2 plain, 3 dialogs (F1 help).
void GetEvent(Context& ctx, int mode);
// Saves the screen, shows help at helpContext, restores the screen. The
// mouse is limited to the screen's rows again afterwards unless
// keepMouseRange (the scan-code tool's Help button leaves the range as help
// left it).
void HelpStart(Context& ctx, bool keepMouseRange = false);
// While it lives, ReadKey also reads the mouse wheel into mouseWheel and
// GetEvent returns on a notch; notches turned before it are dropped.
class WheelWanted {
 public:
  explicit WheelWanted(Context& ctx);
  ~WheelWanted();
  WheelWanted(const WheelWanted&) = delete;
  WheelWanted& operator=(const WheelWanted&) = delete;

 private:
  Context& ctx_;
  bool before_;
};

// Limits the mouse to 1-based rows top..bottom (mouse service 8).
void SetMouseRows(Context& ctx, int top, int bottom);

// The text of commandField, and setting it space-padded to 20 characters.
std::string CommandText(const Context& ctx);
void SetCommandField(Context& ctx, std::string_view text);

}  // namespace quorbit
