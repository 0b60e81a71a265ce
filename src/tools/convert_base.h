#pragma once
#include <string>

namespace quorbit {

// Converts the digit string from fromBase to toBase (2, 8, 10 or 16). Upper-
// cases digits in place. "-1": a digit not valid in fromBase; "-2": a value
// above 65535.
std::string ConvertBase(std::string& digits, int fromBase, int toBase);

}  // namespace quorbit
