#pragma once
// A print command while it runs: /bin/sh -c with the text on its standard
// input, in a session of its own (it cannot take the terminal or be stopped
// from it), its standard output and error caught. Only what a message needs
// of its output is kept (the first 4 KB); beyond that the output is read a
// piece at a time and dropped, so a command that prints without end never
// keeps the viewer busy. Its whole process group ends with it: whatever the
// command left running when it ended, when it is stopped, when the job goes
// out of scope, and (through the leftovers) when a signal ends the viewer.
#include <sys/types.h>

#include <cstddef>
#include <string>

namespace quorbit::helpview {

class PrintJob {
 public:
  static constexpr std::size_t kOutputKept = 4096;

  PrintJob() = default;
  ~PrintJob();
  PrintJob(const PrintJob&) = delete;
  PrintJob& operator=(const PrintJob&) = delete;

  // False when the command could not be started.
  bool start(const std::string& command, const std::string& input);
  // Feeds the input, reads a piece of the output and looks whether the
  // command has ended, waiting up to waitMs for the pipes to be ready.
  void service(int waitMs);
  bool ended() const { return ended_; }
  // Ends the command and its process group now.
  void stop();

  // Once ended: the exit status, 128 + the signal that ended it.
  int status() const { return status_; }
  const std::string& output() const { return output_; }

 private:
  void closeInput();
  void readOutput();
  void endGroup();

  pid_t pid_ = 0;  // the command's, and its process group's; 0 when none runs
  int input_ = -1, output_fd_ = -1;
  std::string text_;
  std::size_t sent_ = 0;
  std::string output_;
  bool ended_ = false;
  int status_ = 0;
};

}  // namespace quorbit::helpview
