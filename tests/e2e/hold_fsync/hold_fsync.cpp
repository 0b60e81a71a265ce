// For the end-to-end tests only, loaded into a program with LD_PRELOAD:
// while the file named by QUORBIT_HOLD_MARKER exists, fsync waits, so that
// a test can end the program while it is writing a file and see what it
// leaves behind. The program itself is the shipped one.
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>

extern "C" int fsync(int fd) {
  if (const char* marker = std::getenv("QUORBIT_HOLD_MARKER")) {
    struct stat st {};
    while (::stat(marker, &st) == 0) ::usleep(5000);
  }
  return static_cast<int>(::syscall(SYS_fsync, fd));
}
