#pragma once
#include "shared/context.h"

namespace quorbit {

// The byte coder, run for "byte coder".
void RunByteCoder(Context& ctx);

}  // namespace quorbit
