#pragma once
// The help viewer: shows a topic of a help document in its own window over
// the program's screen, scrolls it, follows its links and steps back through
// the topics seen, until Esc or a right click. The program's screen (its top
// 25 rows) and the text cursor are as before when it returns.
#include <string>

#include "app/context.h"
#include "help/document.h"

namespace quorbit {

// Shows topic of the document at path. The result is 0 when help was shown,
// else the reader's error code (-1, -2, -4) or the positive number of a DOS
// failure.
int RunHelpViewer(Context& ctx, const std::string& path, DocumentAccess access, int topic);

}  // namespace quorbit
