#pragma once
// Moving the selection among a topic's links. Links are numbered from 1 in
// the order of their records; 0 is no link.
#include <string>
#include <vector>

#include "document/document_format.h"

namespace quorbit::viewer {

// What a keystroke means to the viewer: a character by its code, a to z as
// upper case; an extended key as minus its scan code; no key 0.
int KeyCode(const std::string& key);

// The link nearest to the point one line below (direction 1) or above (-1)
// the selected one at its column, searched onwards from the next (previous)
// link; an earlier link wins a tie. The selection stays when it is already
// the last (first) link. With none selected it is link 1.
int NearestLink(const std::vector<LinkRecord>& links, int selected, int direction);

// The next link after the selected one, going on from link 1 after the
// last, whose hot letter is key; the selection itself when none is.
int NextHotLink(const std::vector<LinkRecord>& links, int selected, int key);

}  // namespace quorbit::viewer
