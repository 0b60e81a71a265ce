#pragma once
// The one error trap: every failure of the program's own operations comes
// here, is reported on the two bottom rows, and ends the program or, for
// device errors, is retried or skipped as the user answers.
#include <string>

#include "shared/context.h"
#include "pc/pc_error.h"

namespace quorbit {

// Installs ErrorTrap on the machine's error path.
void InstallErrorTrap(Context& ctx);
// Sets action to 1 End, 2 Retry or 3 Ignore for error.
void ReportError(Context& ctx, const pc::PcError& error, int& action);
void AskDeviceError(Context& ctx, const pc::PcError& error, int& action);

// The message texts.
std::string FatalMessage(int errorNumber);
std::string DeviceErrorMessage(int deviceErrorCode);

}  // namespace quorbit
