#pragma once
#include "shared/context.h"

namespace quorbit {

// The number-base calculator, run for "calculate base".
void RunCalculator(Context& ctx);

}  // namespace quorbit
