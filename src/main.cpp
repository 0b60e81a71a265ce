// Quorbit: the program in the controlling terminal.
#include "terminal_main.h"

int main() { return quorbit::RunInTerminal(); }
