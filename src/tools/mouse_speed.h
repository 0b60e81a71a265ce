#pragma once
#include "shared/context.h"

namespace quorbit {

// The mouse speed keypad, run for "mouse speed": speed k sets the driver's
// ratio to 11 - k horizontal and twice that vertical mickeys per 8 pixels.
void RunMouseSpeed(Context& ctx);

}  // namespace quorbit
