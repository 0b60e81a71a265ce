#include "program/startup.h"

#include "pc/error_numbers.h"
#include "pc/errors.h"
#include "pc/pc_error.h"
#include "ui/boxes.h"
#include "ui/events.h"
#include "ui/screen.h"

namespace quorbit {

namespace {

constexpr int kDateLength = 10;
// The record's numeric fields and where they lie.
constexpr int kLinesOffset = 10;
constexpr int kTextOffset = 12;
constexpr int kBackgroundOffset = 14;
constexpr int kWindowOffset = 16;
constexpr int kCursorOffset = 18;

void PutWord(ConfigBuffer& buffer, int offset, int value) {
  buffer[offset] = static_cast<std::uint8_t>(value & 0xFF);
  buffer[offset + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

int GetWord(const ConfigBuffer& buffer, int offset) {
  return static_cast<std::int16_t>(buffer[offset] | (buffer[offset + 1] << 8));
}

void Print(Context& ctx, int row, int column, std::string_view text) {
  ctx.pc.console.locate(row, column);
  ctx.pc.console.print(text);
}

// Writes the record buffer as record 1 of the configuration file.
void WriteRecord(Context& ctx, pc::OpenMode mode) {
  auto& dos = ctx.pc.dos;
  int handle = dos.open(ctx.configPath, mode);
  if (handle == 0) return;  // the open was skipped: nothing to write to
  dos.seek(handle, 0);
  dos.write(handle, ctx.configRecord.data(), kConfigRecordSize);
  dos.close(handle);
}

}  // namespace

ConfigBuffer EncodeConfigRecord(const ConfigRecord& record) {
  ConfigBuffer buffer{};
  for (int i = 0; i < kDateLength; ++i)
    buffer[i] = i < static_cast<int>(record.installDate.size())
                    ? static_cast<std::uint8_t>(record.installDate[i])
                    : static_cast<std::uint8_t>(' ');
  PutWord(buffer, kLinesOffset, record.screenLines);
  PutConfigColors(buffer, record.colors);
  return buffer;
}

ConfigRecord DecodeConfigRecord(const ConfigBuffer& buffer) {
  ConfigRecord record;
  record.installDate.assign(buffer.begin(), buffer.begin() + kDateLength);
  record.screenLines = GetWord(buffer, kLinesOffset);
  record.colors.textColor = GetWord(buffer, kTextOffset);
  record.colors.backgroundColor = GetWord(buffer, kBackgroundOffset);
  record.colors.windowColor = GetWord(buffer, kWindowOffset);
  record.colors.cursorColor = GetWord(buffer, kCursorOffset);
  return record;
}

void PutConfigColors(ConfigBuffer& buffer, const ColorScheme& colors) {
  PutWord(buffer, kTextOffset, colors.textColor);
  PutWord(buffer, kBackgroundOffset, colors.backgroundColor);
  PutWord(buffer, kWindowOffset, colors.windowColor);
  PutWord(buffer, kCursorOffset, colors.cursorColor);
}

std::string GetCurrentDrive(Context& ctx) { return ctx.pc.dos.currentDrive(); }

std::string GetCurrentDirectory(Context& ctx) {
  // The host's directory is a string of its own length, not a blank-filled
  // DOS field: blanks at its end belong to the name.
  const std::string directory = ctx.pc.dos.currentDirectory();
  if (directory.empty() || directory[0] != '/') return "/";
  return directory;
}

void SetTransferArea(Context& ctx, pc::FindResult& buffer) { ctx.transferArea = &buffer; }

bool FileExists(Context& ctx, const std::string& path) {
  pc::FindResult area;
  pc::FindResult* previous = ctx.transferArea;
  SetTransferArea(ctx, area);
  // Read-only, hidden, system and archive files count.
  bool found = ctx.pc.dos.findFirst(path, 0x27, ctx.transferArea);
  // The area lives only as long as this call.
  ctx.transferArea = previous;
  return found;
}

void FindStartPath(Context& ctx) {
  ctx.startPath = GetCurrentDrive(ctx);
  std::string directory = GetCurrentDirectory(ctx);
  if (directory != "/") ctx.startPath += directory;
  ctx.configPath = ctx.startPath + "/" + kConfigFileName;
}

void CheckVideo(Context& ctx) {
  auto& console = ctx.pc.console;
  if (VideoSegment(ctx) != 0xB800) {
    console.setColor(7, 1);
    console.clear();
    Print(ctx, 5, 5, "Sorry, Hercules and/or monochrome video not supported, Program ends");
    console.locate(6, 1);
    throw pc::ProgramEnd{0};
  }
  ctx.displayCode = ctx.pc.video.displayCode();
  switch (ctx.displayCode) {
    case 2:  // CGA: 80 x 25 text, video on, blinking off
      ctx.pc.video.writePort(0x3D8, 9);
      break;
    case 4: case 5: case 7: case 8:  // EGA and VGA: bright backgrounds
      ctx.pc.video.setBlinking(false);
      break;
    default:
      break;
  }
}

void RunInstallation(Context& ctx) {
  auto& console = ctx.pc.console;
  ctx.colors = ColorScheme{7, 1, 1, 4};
  ctx.screenLines = 25;
  console.clear();

  const int t = ctx.colors.textColor, b = ctx.colors.backgroundColor, c = ctx.colors.cursorColor;
  DrawBox(ctx, 1, 2, 76, 18, b * 16 + t, 3, " ");
  PrintHot(ctx, 29, 3, c, t, "  Quorbit Installation  ");

  int focus = 1;
  int answer = AskYesNo(ctx, "Install Quorbit?", focus);
  if (answer == 2) {
    console.setColor(7, 0);
    console.clear();
    Print(ctx, 10, 32, "Leaving Install,");
    Print(ctx, 11, 32, "returning to DOS,");
    Print(ctx, 12, 32, "Quorbit IS NOT INSTALLED!");
    throw pc::ProgramEnd{0};
  }
  if (answer == 1) {
    MouseCursor(ctx, 0);
    DrawBox(ctx, 23, 10, 33, 5, t * 16 + b, 0, " ");
    PrintHot(ctx, 27, 11, c, t, "Default Values");
    static constexpr const char* kPanel[] = {
        "Video Display Lines   = 25   ", "Text Color            = White",
        "Background Color      = Blue ", "Window Color          = Blue ",
        "Cursor Color          = Red  "};
    console.setColor(b, t);
    for (int i = 0; i < 5; ++i) Print(ctx, 12 + i, 27, kPanel[i]);
  }
  // Esc or the right button installs as Yes does, only without the panel.
  // The question gives the right button back still held: let it go first,
  // or it would answer the next message before it could be read.
  if (answer == 0) WaitMouseRelease(ctx);

  ConfigRecord record{ctx.pc.clock.dateText(), ctx.screenLines, ctx.colors};
  ctx.configRecord = EncodeConfigRecord(record);
  // Created or cut to one record, so a damaged longer file does not bring
  // the installation back at every start.
  WriteRecord(ctx, pc::OpenMode::Write);

  ShowMessage(ctx, "Hit any key or mouse button to Continue", 2, 20, 5);

  console.setColor(7, 0);
  console.clear();
  // Not loaded yet: start-up reads the values back from the file.
  ctx.screenLines = 0;
  ctx.colors = ColorScheme{};
}

void InitMouse(Context& ctx) {
  if (ctx.pc.mouse.reset() == 0) {
    ctx.mousePresent = false;
    return;
  }
  ctx.mousePresent = true;
  // Software cursor: keep the character and attribute, invert the attribute.
  ctx.pc.mouse.setTextCursor(0, 0xFFFF, 0xFF00);
}

namespace {

// Opens the configuration for reading and writing; one that refuses writing
// (read-only, another user's) is opened for reading instead, as start-up
// only reads it. Every other failure, and a failure of that second open, is
// the error trap's.
int OpenConfig(Context& ctx) {
  auto& errors = ctx.pc.errors;
  bool refused = false;
  int handle = 0;
  {
    pc::ErrorHandler trap;
    trap = errors.install([&](const pc::PcError& error) {
      if (error.number == pc::kErrorPathFileAccess) {
        refused = true;
        return pc::ErrorAction::Ignore;
      }
      if (!trap) throw error;
      return trap(error);
    });
    // The trap is back however the open ends.
    struct PutBack {
      pc::ErrorPath& errors;
      const pc::ErrorHandler& trap;
      ~PutBack() { errors.install(trap); }
    } putBack{errors, trap};
    handle = ctx.pc.dos.open(ctx.configPath, pc::OpenMode::ReadWrite);
  }
  return refused ? ctx.pc.dos.open(ctx.configPath, pc::OpenMode::Read) : handle;
}

}  // namespace

void LoadConfig(Context& ctx) {
  auto& dos = ctx.pc.dos;
  if (!FileExists(ctx, ctx.configPath)) RunInstallation(ctx);

  int handle = OpenConfig(ctx);
  if (handle != 0 && dos.size(handle) != kConfigRecordSize) {
    dos.close(handle);
    RunInstallation(ctx);
    handle = dos.open(ctx.configPath, pc::OpenMode::ReadWrite);
  }
  if (handle != 0) {
    dos.seek(handle, 0);
    dos.read(handle, ctx.configRecord.data(), kConfigRecordSize);
    dos.close(handle);
  }

  ConfigRecord record = DecodeConfigRecord(ctx.configRecord);
  ctx.screenLines = record.screenLines;
  ctx.colors = record.colors;
}

}  // namespace quorbit
