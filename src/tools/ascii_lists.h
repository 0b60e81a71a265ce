#pragma once
#include "shared/context.h"

namespace quorbit {

// The two pages of the character set, run for "ascii list".
void ShowAsciiLists(Context& ctx);

}  // namespace quorbit
