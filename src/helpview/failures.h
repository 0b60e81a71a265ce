#pragma once
// The stand-alone viewer's own handling of DOS failures: no error trap
// above it asks the user, so a failing call is skipped and its number
// noted, and the user is told in words.
#include <string>

#include "pc/errors.h"

namespace quorbit::helpview {

using pc::FailureNoted;
using pc::Noted;

// What a DOS error number (or a help reader's result) means, in a few words:
// "file not found", "the disk is full", ...
std::string FailureText(int number);

}  // namespace quorbit::helpview
