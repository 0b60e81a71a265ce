// The program as the end-to-end tests of disk faults run it: a test build,
// never installed, whose disk fails while a marker file exists. While the
// file named by QUORBIT_FAULT_MARKER is there, every file operation meets a
// write fault (DOS critical-error code 10), as on a disk that has gone bad,
// or, when the file says "full", finds the disk full (ENOSPC);
// once the test removes it, the disk works again. The shipped program has
// no such hook.
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <string>

#include "pc/device.h"
#include "pc/dos.h"
#include "pc/pc.h"
#include "terminal_main.h"

namespace {

class FaultyDisk : public quorbit::DeviceFront, public quorbit::pc::Device {
 public:
  explicit FaultyDisk(std::string marker) : marker_(std::move(marker)) {}

  quorbit::pc::Device& device(quorbit::pc::Device& terminal) override {
    inner_ = &terminal;
    return *this;
  }
  void attach(quorbit::pc::Pc& machine) override { machine_ = &machine; }

  bool color() const override { return inner_->color(); }
  bool mouseDriver() const override { return inner_->mouseDriver(); }
  void present(const quorbit::pc::Video& video, const quorbit::pc::Mouse& mouse) override {
    follow();
    inner_->present(video, mouse);
  }
  void pump(quorbit::pc::InputSink& sink) override {
    inner_->pump(sink);
    follow();
  }
  void wait(quorbit::pc::InputSink& sink, std::int64_t deadlineMs) override {
    inner_->wait(sink, deadlineMs);
    follow();
  }
  std::int64_t monotonicMs() override { return inner_->monotonicMs(); }
  quorbit::pc::LocalTime localTime() override { return inner_->localTime(); }
  void beep() override { inner_->beep(); }
  int runCommand(const std::string& commandLine) override { return inner_->runCommand(commandLine); }

 private:
  // The disk fails from the moment the marker is seen until it is gone.
  void follow() {
    if (!machine_) return;
    struct stat st {};
    const bool failing = ::stat(marker_.c_str(), &st) == 0;
    if (failing == failing_) return;
    failing_ = failing;
    if (!failing) {
      machine_->dos.clearFault();
    } else if (MarkerSays("full")) {
      // A disk without room: what the host says when a write finds none.
      machine_->dos.injectFault({.errnoValue = ENOSPC, .persistent = true});
    } else {
      machine_->dos.injectFault({.deviceErrorCode = 10, .persistent = true});
    }
  }

  bool MarkerSays(const std::string& word) const {
    std::ifstream in(marker_);
    std::string first;
    in >> first;
    return first == word;
  }

  std::string marker_;
  quorbit::pc::Device* inner_ = nullptr;
  quorbit::pc::Pc* machine_ = nullptr;
  bool failing_ = false;
};

}  // namespace

int main() {
  const char* marker = std::getenv("QUORBIT_FAULT_MARKER");
  if (!marker || !*marker) return quorbit::RunInTerminal();
  FaultyDisk disk(marker);
  return quorbit::RunInTerminal(&disk);
}
