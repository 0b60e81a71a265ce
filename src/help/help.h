#pragma once
// The one entry of the help subsystem.
#include <string>

#include "app/context.h"

namespace quorbit {

// Shows topic of the help document fileName; result receives the error code
// (0 when none).
void ShowHelp(Context& ctx, const std::string& fileName, int topic, int& result);

}  // namespace quorbit
