#pragma once
// The real binary in a real terminal: a tmux server of the test's own (its
// own socket, in the session's directory), a pane of a given size running
// the program from a script in a fresh temporary directory, keys sent with
// send-keys, the screen read back with capture-pane. After the program the script records its exit
// status and `stty -a`, then keeps the pane open so its terminal state can
// be asked.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/file_contents.h"
#include "support/test_paths.h"

namespace quorbit::e2e {

using test::FileText;
using test::TestPath;

inline std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) {
    if (c == '\'') q += "'\\''";
    else q += c;
  }
  return q + "'";
}

inline std::string Shell(const std::string& command, int* status = nullptr) {
  std::string out;
  FILE* p = popen((command + " 2>&1").c_str(), "r");
  if (!p) return out;
  char buffer[4096];
  std::size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
  int rc = pclose(p);
  if (status) *status = rc;
  return out;
}

// A captured screen's rows, as capture-pane gives them (without the blank
// rows at its end).
inline std::vector<std::string> ScreenRows(const std::string& screen) {
  std::vector<std::string> rows;
  std::istringstream in(screen);
  for (std::string row; std::getline(in, row);) rows.push_back(row);
  return rows;
}

class TmuxSession {
 public:
  TmuxSession() {
    char pattern[] = "/tmp/quorbit-e2e-XXXXXX";
    const char* d = mkdtemp(pattern);
    if (d) dir_ = d;
    // The server's socket lives in the session's own directory, so that it
    // goes with it: tmux leaves its socket file behind when the server ends.
    socket_ = (dir_.empty() ? std::filesystem::path("/nonexistent") : dir_) / "tmux.socket";
  }
  ~TmuxSession() {
    if (dir_.empty()) return;
    Shell(tmux() + " kill-server");
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  const std::filesystem::path& dir() const { return dir_; }
  // What start() runs instead of the binary: a command line for sh, its
  // words quoted as they need.
  void setCommand(const std::string& command) { command_ = command; }

  // Before start: lines of tmux configuration for the server ("set -g
  // alternate-screen off"), and a prompt the script prints after the
  // program, as a shell would.
  void configure(const std::string& lines) { config_ = lines; }
  void promptAfter(const std::string& prompt) { prompt_ = prompt; }
  // Before start: shell lines the script runs right after the program has
  // ended or stopped, before its status is recorded ("fg", with job control).
  void whenProgramReturns(const std::string& lines) { returned_ = lines; }

  // Starts the program in a pane of columns x rows; env is put in front of
  // the binary ("TERM=vt100", ...).
  // With jobControl the script runs the program as a job of its own, as an
  // interactive shell would, so that it can be stopped. The program starts
  // in directory, relative to dir(), and may be another binary.
  bool start(int columns, int rows, const std::string& env = {}, bool jobControl = false,
             const std::string& binary = TestPath("QUORBIT_BINARY"), const std::string& directory = ".") {
    if (dir_.empty()) return false;
    const std::string script = (dir_ / "run.sh").string();
    std::ofstream(dir_ / "start.sh") << "ulimit -c 0\necho $$ > pid\ncd " << Quote(directory) << "\n"
                                     << "exec env -u COLORTERM " << env << " "
                                     << (command_.empty() ? Quote(binary) : command_) << "\n";
    std::ofstream(script) << (jobControl ? "set -m\n" : "") << "cd " << Quote(dir_.string()) << "\n"
                          << "sh start.sh\n"
                          << returned_ << (returned_.empty() ? "" : "\n")
                          << "echo $? > rc.tmp; mv rc.tmp rc\n"
                          << (prompt_.empty() ? "" : "printf '%s' " + Quote(prompt_) + "\n")
                          << "stty -a > stty.txt\n"
                          << "echo done > done\n"
                          << "exec sleep 600\n";
    std::string config = "/dev/null";
    if (!config_.empty()) {
      config = (dir_ / "tmux.conf").string();
      std::ofstream(config) << config_ << "\n";
    }
    int status = 0;
    std::string out = Shell(tmux() + " -f " + Quote(config) + " new-session -d -x " + std::to_string(columns) +
                                " -y " + std::to_string(rows) + " " + Quote("sh " + Quote(script)),
                            &status);
    if (status != 0) {
      ADD_FAILURE() << "tmux did not start: " << out;
      return false;
    }
    return true;
  }

  std::string tmux() const { return "tmux -S " + Quote(socket_.string()); }
  // The pane's text, one line per row.
  std::string screen() const { return Shell(tmux() + " capture-pane -p -t 0"); }
  // With colours, as escape sequences.
  std::string screenWithColors() const { return Shell(tmux() + " capture-pane -p -e -t 0"); }
  // One of the pane's format variables (alternate_on, mouse_any_flag, ...).
  std::string paneFlag(const std::string& name) const {
    std::string v = Shell(tmux() + " display -p -t 0 " + Quote("#{" + name + "}"));
    while (!v.empty() && (v.back() == '\n' || v.back() == '\r')) v.pop_back();
    return v;
  }
  void keys(const std::string& args) const { Shell(tmux() + " send-keys -t 0 " + args); }
  void literal(const std::string& bytes) const { Shell(tmux() + " send-keys -t 0 -l " + Quote(bytes)); }
  // A left click at a 1-based cell, as an SGR mouse report.
  void click(int column, int row) const {
    literal("\x1b[<0;" + std::to_string(column) + ";" + std::to_string(row) + "M");
    literal("\x1b[<0;" + std::to_string(column) + ";" + std::to_string(row) + "m");
  }
  void resize(int columns, int rows) const {
    Shell(tmux() + " resize-window -t 0 -x " + std::to_string(columns) + " -y " + std::to_string(rows));
  }

  // Waits (up to 10 s) until the screen satisfies want; the last screen is
  // kept for the failure message.
  bool waitFor(const std::function<bool(const std::string&)>& want) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    do {
      last_ = screen();
      if (want(last_)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < end);
    return false;
  }
  bool waitForText(const std::string& text) {
    return waitFor([&](const std::string& s) { return s.find(text) != std::string::npos; });
  }
  // A screen is written in pieces: wait until all of it is there.
  bool waitForAll(std::initializer_list<std::string> texts) {
    return waitFor([&](const std::string& s) {
      for (const std::string& text : texts)
        if (s.find(text) == std::string::npos) return false;
      return true;
    });
  }
  bool waitGone(const std::string& text) {
    return waitFor([&](const std::string& s) { return s.find(text) == std::string::npos; });
  }
  const std::string& lastScreen() const { return last_; }

  // Waits until the program has ended and the script has recorded it.
  bool waitEnded() {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
      if (std::filesystem::exists(dir_ / "done")) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }
  int exitStatus() const { return std::stoi("0" + FileText(dir_ / "rc")); }
  std::string stty() const { return FileText(dir_ / "stty.txt"); }
  int pid() const { return std::stoi("0" + FileText(dir_ / "pid")); }

  // Waits (up to 10 s) until a command the program started runs in the
  // terminal's foreground: a process group other than the program's has the
  // terminal, and the process leading it is no longer a copy of the program
  // (until its exec it may still ignore what a Ctrl+C or Ctrl+Z sends).
  bool waitForCommandInForeground() const {
    const std::string program = "/proc/" + std::to_string(pid());
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    do {
      // pid (name) state ppid pgrp session tty tpgid ...
      const std::string stat = FileText(program + "/stat");
      const std::size_t name = stat.rfind(')');
      std::istringstream fields(name == std::string::npos ? "" : stat.substr(name + 1));
      std::string state;
      long ppid = 0, group = 0, session = 0, tty = 0, foreground = 0;
      if (fields >> state >> ppid >> group >> session >> tty >> foreground && foreground > 0 &&
          foreground != group) {
        std::error_code ours, theirs;
        const auto binary = std::filesystem::read_symlink(program + "/exe", ours);
        const auto leader = std::filesystem::read_symlink("/proc/" + std::to_string(foreground) + "/exe", theirs);
        if (!ours && !theirs && leader != binary) return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < end);
    return false;
  }

 private:
  std::filesystem::path dir_;
  std::filesystem::path socket_;
  std::string config_, prompt_, returned_;
  std::string command_;
  std::string last_;
};

}  // namespace quorbit::e2e
