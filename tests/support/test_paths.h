#pragma once
// Where the build put what the tests use (the programs, the compiled help
// documents) and where the sources lie. The build writes them into the file
// test_paths beside the test programs, one NAME=path a line, instead of
// compiling them in: an object file of a test then does not depend on where
// the tree lies, so a second checkout takes it from the compiler cache, and
// a test program run by hand finds them as under ctest.
namespace quorbit::test {

// The path the build gave name (QUORBIT_BINARY, QUORBIT_SOURCE_DIR, ...),
// valid while the test program runs. Throws when the file does not name it.
const char* TestPath(const char* name);

}  // namespace quorbit::test
