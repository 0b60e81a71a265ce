#include "program/error_trap.h"

#include <array>
#include <memory>
#include <string>

#include "pc/ascii.h"
#include "pc/error_messages.h"
#include "pc/error_numbers.h"

namespace quorbit {

namespace {

const std::string kBlankRow(80, ' ');

// The row the messages go to. Before the adapter has been switched to the
// configured line count the screen may show fewer lines than screenLines;
// the bottom row is then the screen's own, so the message can be printed
// at all instead of failing again inside the trap.
int BottomRow(Context& ctx) {
  const int shown = ctx.pc.video.lines();
  return ctx.screenLines > shown ? shown : ctx.screenLines;
}

// A colour the program never sets (outside 0-7, from a damaged
// configuration) counts as unset like 0: the console might refuse it, and
// the report has to be printed in colours it takes.
void RepairColor(int& color, int fallback) {
  if (color <= 0 || color > 7) color = fallback;
}

void RepairSettings(Context& ctx) {
  if (ctx.screenLines != 25 && ctx.screenLines != 43 && ctx.screenLines != 50) ctx.screenLines = 25;
  ColorScheme& c = ctx.colors;
  RepairColor(c.textColor, 7);
  RepairColor(c.backgroundColor, 1);
  RepairColor(c.windowColor, 1);
  RepairColor(c.cursorColor, 4);
}

void BlankRow(Context& ctx, int row) {
  ctx.pc.console.locate(row, 1, false);
  ctx.pc.console.print(kBlankRow);
  ctx.pc.console.locate(row, 1, false);
}

// The message on row L - 1 in window colour on cursor colour, then row L
// blanked in text colour on window colour.
void ShowFatal(Context& ctx, int bottom, const std::string& message) {
  const ColorScheme& c = ctx.colors;
  ctx.pc.console.setColor(c.windowColor, c.cursorColor);
  BlankRow(ctx, bottom - 1);
  ctx.pc.console.print(message);
  ctx.pc.console.setColor(c.textColor, c.windowColor);
  ctx.pc.console.locate(bottom, 1, false);
  ctx.pc.console.print(kBlankRow);
}

// The number as a two-position numeric field shows it: right-aligned, or
// whole behind "%" when it does not fit.
std::string NumberField(int number) {
  const std::string digits = std::to_string(number);
  if (digits.size() > 2) return "%" + digits;
  return std::string(2 - digits.size(), ' ') + digits;
}

}  // namespace

std::string FatalMessage(int errorNumber) {
  if (const char* report = pc::MessagesOf(errorNumber).fatal) return report;
  return "Error Number " + NumberField(errorNumber) + " has occurred. Program Ends.";
}

std::string DeviceErrorMessage(int deviceErrorCode) {
  static const std::array<const char*, 16> kMessages = {
      "Write-protect error",  "Unkown Unit",        "Drive not ready",
      "Unknown command",      "Date error (CRC)",   "Bad request structure length",
      "Seek error",           "Unknown media type", "Sector not found",
      "Printer out of paper", "Write fault",        "Read fault",
      "General failure",      "Reserved",           "Reserved",
      "Invalid disk change"};
  // A device error raised without a DOS code is a general failure.
  if (deviceErrorCode < 0 || deviceErrorCode > 15) return kMessages[12];
  return kMessages[static_cast<std::size_t>(deviceErrorCode)];
}

void ReportError(Context& ctx, const pc::PcError& error, int& action) {
  // What follows is what the user reads when the report ends the program.
  ctx.pc.video.beginLastWords();
  RepairSettings(ctx);
  const int bottom = BottomRow(ctx);
  BlankRow(ctx, bottom);
  switch (error.number) {
    case pc::kErrorDeviceFault:
    case pc::kErrorDeviceIo:
      AskDeviceError(ctx, error, action);
      return;
    default:
      ShowFatal(ctx, bottom, FatalMessage(error.number));
      action = 1;
      return;
  }
}

void AskDeviceError(Context& ctx, const pc::PcError& error, int& action) {
  const int bottom = BottomRow(ctx);
  BlankRow(ctx, bottom);
  ctx.pc.console.print(error.deviceName + " " + DeviceErrorMessage(error.deviceErrorCode) + ". " +
                       "Abort, Retry, or Ignore? ");
  for (;;) {
    const std::string key = ctx.pc.keyboard.read();
    if (key.size() != 1) continue;
    const char letter = pc::AsciiUpper(key[0]);
    if (letter != 'A' && letter != 'R' && letter != 'I') continue;
    ctx.pc.console.print(std::string(1, letter));
    action = letter == 'A' ? 1 : letter == 'R' ? 2 : 3;
    return;
  }
}

void InstallErrorTrap(Context& ctx) {
  // Set while a failure is being reported: a failure of the report itself
  // (a colour out of range read from a damaged configuration, say) ends the
  // program instead of reporting itself again without end.
  auto reporting = std::make_shared<bool>(false);
  ctx.pc.errors.install([&ctx, reporting](const pc::PcError& error) {
    int action = 1;
    if (!*reporting) {
      *reporting = true;
      struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
      } reset{*reporting};
      ReportError(ctx, error, action);
    }
    // Ending the program closes the files it still has open.
    if (action == 1) ctx.pc.dos.closeAll();
    return static_cast<pc::ErrorAction>(action);
  });
}

}  // namespace quorbit
