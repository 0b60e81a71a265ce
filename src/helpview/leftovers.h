#pragma once
// What the viewer must not leave behind however it ends: the process group
// of a print command that runs, and the new copy of a file while it is
// written beside the old one. Where they are made they are also ended and
// removed, on an orderly end and on an exception; EndLeftovers is for a
// signal that ends the viewer in between, and is async-signal-safe.
#include <sys/types.h>

#include <string>

namespace quorbit::helpview {

// The print command's process group while it runs; 0 when none runs. Its
// leader is not reaped while it is noted, so the group's number cannot be
// another's.
void NoteGroup(pid_t group);
// The new file while it is written, until it is renamed or removed; ""
// when none.
void NoteNewFile(const std::string& path);

// Kills the noted group and removes the noted file. Async-signal-safe.
void EndLeftovers();

}  // namespace quorbit::helpview
