#pragma once
#include "app/context.h"

namespace quorbit {

// The number-base calculator, run for "calculate base".
void RunCalculator(Context& ctx);

}  // namespace quorbit
