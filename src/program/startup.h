#pragma once
// Start-up and configuration: the QUORBIT.CFG record, the start directory,
// the video check, the installation dialog and the mouse driver set-up.
#include <string>

#include "shared/context.h"

namespace quorbit {

inline constexpr const char* kHelpFileName = "QUORBIT.HYP";

ConfigBuffer EncodeConfigRecord(const ConfigRecord& record);
ConfigRecord DecodeConfigRecord(const ConfigBuffer& buffer);
// The four colours into their places (offsets 12, 14, 16, 18) of a buffer.
void PutConfigColors(ConfigBuffer& buffer, const ColorScheme& colors);

// The current drive ("" on this platform, which has no drive letters).
std::string GetCurrentDrive(Context& ctx);
// The current directory, "/" at the root.
std::string GetCurrentDirectory(Context& ctx);
// The disk transfer address: where find first leaves what it found.
void SetTransferArea(Context& ctx, pc::FindResult& buffer);
bool FileExists(Context& ctx, const std::string& path);

// startPath from the current drive and directory, and configPath from it.
void FindStartPath(Context& ctx);

// Ends the program on a monochrome adapter; otherwise switches attribute
// bit 7 to bright backgrounds.
void CheckVideo(Context& ctx);
// The installation dialog; returns once QUORBIT.CFG is written, or ends the
// program when the user declines.
void RunInstallation(Context& ctx);
// Resets the mouse driver and sets up its text cursor.
void InitMouse(Context& ctx);
// Loads QUORBIT.CFG into the record buffer, running the installation first
// when the file is missing or not exactly one record long; then decodes it.
void LoadConfig(Context& ctx);

}  // namespace quorbit
