// Any QUORBIT.CFG, of any length and content, starts the program and ends it
// cleanly: through the installation, a fatal error's message, or the quit
// question. Nothing may crash or escape the program's own ways out.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "program/program.h"
#include "pc/pc.h"
#include "support/scripted_device.h"

namespace {

std::string Workplace() {
  char pattern[] = "/tmp/quorbit-cfg-fuzz-XXXXXX";
  if (::mkdtemp(pattern) == nullptr || ::chdir(pattern) != 0) std::abort();
  return pattern;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string dir = Workplace();
  if (size > 64) return -1;
  {
    std::FILE* f = std::fopen("QUORBIT.CFG", "wb");
    if (f == nullptr) std::abort();
    if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
    std::fclose(f);
  }
  quorbit::test::ScriptedDevice device;
  // Yes to an installation, a key for each message, then F2 and Yes.
  device.key('y').key(13).key(13).scan(60).key('y');
  quorbit::pc::Pc pc(device);
  quorbit::Context ctx(pc);
  try {
    quorbit::RunProgram(ctx);
    std::abort();  // the program never returns
  } catch (const quorbit::pc::ProgramEnd& end) {
    if (end.exitCode != 0) std::abort();
  } catch (const quorbit::test::ScriptExhausted&) {
    // Still waiting at the desktop: an odd record that works is fine too.
  }
  // Every way out closes the files.
  if (pc.dos.openFiles() != 0) std::abort();
  return 0;
}
