// The command line as any Linux program has it: --help and --version print
// and exit 0, anything else is a usage error with exit status 2, and a
// program whose standard input or output is not a terminal says so and
// ends. None of them may touch the terminal: not a byte of a control
// sequence reaches it, and its modes stay as they were.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "quorbit_version.h"
#include "tmux_session.h"

namespace quorbit::e2e {
namespace {

enum class Stream { Terminal, DevNull, File };

struct Outcome {
  int status = -1;            // the exit status, or -1 when it did not exit
  std::string terminal;       // everything written to the terminal
  std::string file;           // what standard output wrote into a file
  bool modesKept = false;     // the terminal's modes afterwards as before
};

// Runs the program with args on a fresh pseudo-terminal, its standard input
// and output that terminal or redirected, standard error the terminal.
Outcome RunOnTerminal(const std::vector<std::string>& args, Stream in, Stream out,
                      const char* binary = TestPath("QUORBIT_BINARY")) {
  Outcome run;
  char pattern[] = "/tmp/quorbit-options-XXXXXX";
  const int outFile = mkstemp(pattern);
  if (outFile < 0) return run;
  struct winsize ws {};
  ws.ws_col = 80;
  ws.ws_row = 25;
  int master = -1;
  const pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
  if (pid == 0) {
    if (in == Stream::DevNull) dup2(open("/dev/null", O_RDONLY), STDIN_FILENO);
    if (out == Stream::DevNull) dup2(open("/dev/null", O_WRONLY), STDOUT_FILENO);
    if (out == Stream::File) dup2(outFile, STDOUT_FILENO);
    std::vector<char*> argv{const_cast<char*>(binary)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    setenv("TERM", "xterm-256color", 1);
    execv(binary, argv.data());
    _exit(127);
  }
  if (pid < 0) {
    close(outFile);
    unlink(pattern);
    return run;
  }
  struct termios before {};
  tcgetattr(master, &before);

  // Read until the program has ended and its terminal has nothing more; a
  // program that waits for keys instead is ended after 5 s.
  int status = 0;
  bool exited = false;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (std::chrono::steady_clock::now() < end) {
    struct pollfd p = {master, POLLIN, 0};
    if (poll(&p, 1, 10) > 0) {
      char buffer[4096];
      const ssize_t n = read(master, buffer, sizeof buffer);
      if (n > 0) {
        run.terminal.append(buffer, static_cast<std::size_t>(n));
        continue;
      }
      // Hung up: the program has closed the terminal and is ending.
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (exited) break;
    exited = waitpid(pid, &status, WNOHANG) == pid;
  }
  if (!exited) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  } else if (WIFEXITED(status)) {
    run.status = WEXITSTATUS(status);
  }
  struct termios after {};
  tcgetattr(master, &after);
  run.modesKept = before.c_iflag == after.c_iflag && before.c_oflag == after.c_oflag &&
                  before.c_lflag == after.c_lflag && std::memcmp(before.c_cc, after.c_cc, sizeof before.c_cc) == 0;
  close(master);
  run.file = FileText(pattern);
  close(outFile);
  unlink(pattern);
  return run;
}

int Count(const std::string& text, char c) {
  int n = 0;
  for (char x : text) n += x == c;
  return n;
}

struct OptionCase {
  const char* name;
  std::vector<std::string> args;
  Stream out;
  int status;
  std::vector<std::string> printed;  // on the terminal (or in the file for Stream::File)
};
void PrintTo(const OptionCase& c, std::ostream* os) { *os << c.name; }

class Options : public ::testing::TestWithParam<OptionCase> {};

TEST_P(Options, PrintAndEndWithoutTouchingTheTerminal) {
  const OptionCase& c = GetParam();
  const Outcome run = RunOnTerminal(c.args, Stream::Terminal, c.out);
  EXPECT_EQ(run.status, c.status) << run.terminal;
  const std::string& printed = c.out == Stream::File ? run.file : run.terminal;
  for (const std::string& text : c.printed) EXPECT_NE(printed.find(text), std::string::npos) << text << "\n" << printed;
  EXPECT_EQ(run.terminal.find('\x1b'), std::string::npos) << "a control sequence reached the terminal: "
                                                           << run.terminal;
  EXPECT_TRUE(run.modesKept);
}

INSTANTIATE_TEST_SUITE_P(
    EndToEnd, Options,
    ::testing::Values(
        OptionCase{"Help", {"--help"}, Stream::Terminal, 0, {"Usage: quorbit", "--version", "QUORBIT.CFG"}},
        OptionCase{"ShortHelp", {"-h"}, Stream::Terminal, 0, {"Usage: quorbit"}},
        // Into a file as into a terminal: `quorbit --help > file`.
        OptionCase{"HelpIntoAFile", {"--help"}, Stream::File, 0, {"Usage: quorbit", "quorbit(1)"}},
        OptionCase{"Version", {"--version"}, Stream::Terminal, 0, {"quorbit " QUORBIT_VERSION}},
        OptionCase{"VersionIntoAFile", {"--version"}, Stream::File, 0, {"quorbit " QUORBIT_VERSION "\n"}},
        OptionCase{"UnknownOption", {"--colour"}, Stream::Terminal, 2,
                   {"quorbit: unknown option '--colour'", "Usage: quorbit"}},
        OptionCase{"UnknownShortOption", {"-x"}, Stream::Terminal, 2, {"unknown option '-x'"}},
        OptionCase{"AnArgument", {"QUORBIT.CFG"}, Stream::Terminal, 2,
                   {"unexpected argument 'QUORBIT.CFG'", "Usage: quorbit"}},
        OptionCase{"ShortVersion", {"-V"}, Stream::Terminal, 0, {"quorbit " QUORBIT_VERSION}},
        // A wrong word is wrong wherever it stands.
        OptionCase{"UnknownBeforeHelp", {"--bad", "--help"}, Stream::Terminal, 2, {"unknown option '--bad'"}},
        OptionCase{"UnknownAfterHelp", {"--help", "--bogus"}, Stream::Terminal, 2, {"unknown option '--bogus'"}},
        OptionCase{"AnArgumentAfterVersion", {"--version", "extra"}, Stream::Terminal, 2,
                   {"unexpected argument 'extra'"}},
        // After "--" even an option's name is an argument.
        OptionCase{"HelpAfterTheEndOfOptions", {"--", "--help"}, Stream::Terminal, 2,
                   {"unexpected argument '--help'"}}),
    [](const ::testing::TestParamInfo<OptionCase>& c) { return std::string(c.param.name); });

TEST(Options, VersionIsOneLineAndHelpFitsEightyColumns) {
  const Outcome version = RunOnTerminal({"--version"}, Stream::Terminal, Stream::File);
  EXPECT_EQ(version.file, "quorbit " QUORBIT_VERSION "\n");
  const Outcome help = RunOnTerminal({"--help"}, Stream::Terminal, Stream::File);
  std::size_t start = 0;
  for (std::size_t end; (end = help.file.find('\n', start)) != std::string::npos; start = end + 1)
    EXPECT_LE(end - start, 79u) << help.file.substr(start, end - start);
  const Outcome usage = RunOnTerminal({"--nope"}, Stream::Terminal, Stream::File);
  EXPECT_EQ(usage.file, "") << "the usage message belongs on standard error";
  EXPECT_EQ(Count(usage.terminal, '\n'), 2) << usage.terminal;
}

struct NotATerminalCase {
  const char* name;
  Stream in, out;
  const char* message;
  const char* binary = TestPath("QUORBIT_BINARY");
};
void PrintTo(const NotATerminalCase& c, std::ostream* os) { *os << c.name; }

class NotATerminal : public ::testing::TestWithParam<NotATerminalCase> {};

TEST_P(NotATerminal, SaysSoInOneLineAndLeavesTheTerminalAlone) {
  const NotATerminalCase& c = GetParam();
  const Outcome run = RunOnTerminal({}, c.in, c.out, c.binary);
  EXPECT_NE(run.status, 0);
  EXPECT_NE(run.status, -1) << "the program did not end: " << run.terminal;
  EXPECT_NE(run.terminal.find(c.message), std::string::npos) << run.terminal;
  EXPECT_EQ(Count(run.terminal, '\n'), 1) << run.terminal;
  EXPECT_EQ(run.terminal.find('\x1b'), std::string::npos) << "a control sequence reached the terminal: "
                                                           << run.terminal;
  EXPECT_TRUE(run.modesKept);
  EXPECT_EQ(run.file, "");
}

INSTANTIATE_TEST_SUITE_P(
    EndToEnd, NotATerminal,
    ::testing::Values(
        NotATerminalCase{"InputFromDevNull", Stream::DevNull, Stream::Terminal,
                         "quorbit: standard input is not a terminal"},
        NotATerminalCase{"OutputIntoAFile", Stream::Terminal, Stream::File,
                         "quorbit: standard output is not a terminal"},
        NotATerminalCase{"Neither", Stream::DevNull, Stream::DevNull,
                         "quorbit: standard input and output are not a terminal"},
        // The stand-alone help viewer alike.
        NotATerminalCase{"HelpViewerInputFromDevNull", Stream::DevNull, Stream::Terminal,
                         "quorbit-help: standard input is not a terminal", TestPath("QUORBIT_HELP_VIEWER")},
        NotATerminalCase{"HelpViewerOutputIntoAFile", Stream::Terminal, Stream::File,
                         "quorbit-help: standard output is not a terminal", TestPath("QUORBIT_HELP_VIEWER")}),
    [](const ::testing::TestParamInfo<NotATerminalCase>& c) { return std::string(c.param.name); });

// A terminal without colours is refused; it may know no control sequence at
// all, so the refusal reaches it as plain lines and nothing else does.
TEST(EndToEnd, TheMonochromeRefusalSendsOnlyPlainLines) {
  const std::vector<std::vector<std::string>> environments = {
      {"TERM=dumb"}, {"TERM=vt100"}, {"-u", "TERM"}};
  for (std::vector<std::string> env : environments) {
    SCOPED_TRACE(env.back());
    env.push_back(TestPath("QUORBIT_BINARY"));
    const Outcome run = RunOnTerminal(env, Stream::Terminal, Stream::Terminal, "/usr/bin/env");
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.terminal.find("    Sorry, Hercules and/or monochrome video not supported, Program ends\r"),
              std::string::npos)
        << run.terminal;
    EXPECT_NE(run.terminal.find("quorbit: no colours"), std::string::npos) << run.terminal;
    EXPECT_EQ(run.terminal.find('\x1b'), std::string::npos) << "a control sequence reached the terminal: "
                                                             << run.terminal;
    EXPECT_TRUE(run.modesKept);
  }
}

}  // namespace
}  // namespace quorbit::e2e
