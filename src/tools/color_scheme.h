#pragma once
#include "shared/context.h"

namespace quorbit {

// The colour dialog, run for "color scheme". changed becomes 1 when the user
// kept new colours with Ok (the screen is then repainted in them), else 0
// with the starting colours back.
void RunColorScheme(Context& ctx, int& changed);

}  // namespace quorbit
