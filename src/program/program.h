#pragma once
// The whole program: start-up, then the main loop. It never returns; the
// program ends by throwing pc::ProgramEnd, which main catches.
#include "shared/context.h"

namespace quorbit {

void RunProgram(Context& ctx);

}  // namespace quorbit
