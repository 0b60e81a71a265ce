#pragma once
#include "shared/context.h"

namespace quorbit {

// The scan-code viewer, run for "scan codes".
void RunScanCodes(Context& ctx);

}  // namespace quorbit
