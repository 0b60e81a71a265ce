// quorbit-author as a user runs it.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "authoring/compiler.h"
#include "authoring/topics_header.h"
#include "support/file_contents.h"
#include "support/test_paths.h"
#include "support/work_dir.h"

namespace quorbit {
namespace {

struct AuthorRun {
  int status = -1;
  std::string output;  // standard output and error
};

// Runs the program through the shell, so the arguments are split and quoted as on a command line,
// and 2>&1 puts error messages into the same pipe. Bare file names in the arguments are found
// through the current directory. A run that could not start, or that a signal ended, has status
// -1, which matches none of the expected statuses.
AuthorRun Author(const std::string& arguments) {
  AuthorRun run;
  FILE* p = ::popen((std::string(test::TestPath("QUORBIT_AUTHOR")) + " " + arguments + " 2>&1").c_str(), "r");
  if (!p) return run;
  // The pipe is read to its end before pclose waits for the child, so a long output cannot block
  // it.
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) run.output.append(buffer, n);
  const int status = ::pclose(p);
  // pclose returns a wait status, not the exit code, and WEXITSTATUS has a meaning after a normal
  // exit alone.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// The temporary stream is destroyed at the end of the statement, so the file is flushed and closed
// before a child process reads it.
void Write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

const char kGood[] =
    "color-set C frame 07 text 07 link 70 selected 0F\n"
    "topic \"ONE\"\nwindow 1 1 20 3\nframe single\ncolors C\n|One [ Two ]\n"
    "topic \"TWO\"\nwindow 1 1 20 3\nframe single\ncolors C\n|Two\n";

class AuthorProgramTest : public ::testing::Test {
 protected:
  // A default-constructed iterator marks the end, so the distance is the number of entries
  // directly in the directory.
  std::size_t FilesInDir() const {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(dir.path()),
                                                  std::filesystem::directory_iterator()));
  }
  test::WorkDir dir;
};

TEST_F(AuthorProgramTest, WritesTheDocumentOrTheTopicsHeaderTheCompilerMakes) {
  Write(dir.file("good.hsrc"), kGood);
  // The expected bytes come from the same compiler called in this process under the bare name,
  // while the program gets the path from dir.file. They can match only if the source's path does
  // not enter the output.
  const CompileResult result = CompileHelp({{"good.hsrc", kGood}});
  ASSERT_TRUE(result.ok());
  struct Case {
    std::string option, file, bytes;
  };
  const Case cases[] = {
      {"-o", "OUT.HYP", std::string(result.document.begin(), result.document.end())},
      {"--topics-header", "topics.h", MakeTopicsHeader(result.topics).text},
  };
  for (const Case& c : cases) {
    const AuthorRun run = Author(c.option + " " + dir.file(c.file) + " " + dir.file("good.hsrc"));
    EXPECT_EQ(run.status, 0) << c.option << ": " << run.output;
    EXPECT_EQ(run.output, "") << c.option;
    ASSERT_TRUE(dir.exists(c.file)) << c.option;
    EXPECT_EQ(test::FileText(dir.file(c.file)), c.bytes) << c.option;
    // Leaves good.hsrc as the one entry, so a leftover of this run shows in the count below.
    std::filesystem::remove(dir.file(c.file));
    EXPECT_EQ(FilesInDir(), 1u) << c.option;  // no temporary file left behind
  }
}

TEST_F(AuthorProgramTest, AnErrorIsReportedAndLeavesTheOldDocument) {
  Write(dir.file("bad.hsrc"), std::string(kGood) + "|[ Three ]\n|" + std::string(21, 'x') + "\n");
  Write(dir.file("OUT.HYP"), "the old document");
  const AuthorRun run = Author("--output OUT.HYP bad.hsrc");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.output,
            "bad.hsrc:12: no topic is named \"THREE\"\n"
            "bad.hsrc:13: the line is 21 characters wide, wider than its window (20)\n");
  EXPECT_EQ(test::FileText(dir.file("OUT.HYP")), "the old document");
  EXPECT_EQ(FilesInDir(), 2u);
}

TEST_F(AuthorProgramTest, UsageAndFileProblems) {
  const AuthorRun help = Author("--help");
  EXPECT_EQ(help.status, 0);
  // rfind with position 0 matches at the start alone, which makes this a test for a prefix.
  EXPECT_EQ(help.output.rfind("Usage: quorbit-author [--behind PROGRAM] -o DOCUMENT SOURCE...\n", 0), 0u);
  EXPECT_NE(help.output.find("[VISIBLE|DESTINATION|TEXT]"), std::string::npos);
  EXPECT_NE(help.output.find("-V, --version"), std::string::npos);
  for (const char* version : {"--version", "-V", "-V --help"}) {
    const AuthorRun run = Author(version);
    EXPECT_EQ(run.status, 0) << version;
    EXPECT_EQ(run.output, "quorbit-author (Quorbit) " QUORBIT_VERSION "\n") << version;
  }

  struct Case {
    std::string arguments, message;
  };
  Write(dir.file("good.hsrc"), kGood);
  const Case cases[] = {
      {"good.hsrc", "quorbit-author: no document to write (-o DOCUMENT)\n"},
      {"-o OUT.HYP", "quorbit-author: no source to compile\n"},
      {"-o OUT.HYP --verbose good.hsrc", "quorbit-author: unknown option --verbose\n"},
      // Wrong wherever it stands, beside --help and --version too.
      {"--help --verbose", "quorbit-author: unknown option --verbose\n"},
      {"--version good.hsrc", "quorbit-author: unexpected argument good.hsrc\n"},
      {"good.hsrc --output", "quorbit-author: --output needs a file name\n"},
      // After "--" a source's name may start with a dash.
      {"-o OUT.HYP -- -good.hsrc", "quorbit-author: cannot read -good.hsrc: No such file or directory\n"},
      {"-o OUT.HYP missing.hsrc", "quorbit-author: cannot read missing.hsrc: No such file or directory\n"},
      {"-o OUT.HYP --behind missing.exe good.hsrc",
       "quorbit-author: cannot read missing.exe: No such file or directory\n"},
      {"-o nodir/OUT.HYP good.hsrc", "quorbit-author: cannot write nodir/OUT.HYP: No such file or directory\n"},
      {"good.hsrc --topics-header", "quorbit-author: --topics-header needs a file name\n"},
      {"--topics-header T.h -o OUT.HYP good.hsrc",
       "quorbit-author: --topics-header writes the header alone, without -o or --behind\n"},
      {"--topics-header nodir/T.h good.hsrc", "quorbit-author: cannot write nodir/T.h: No such file or directory\n"},
  };
  for (const Case& c : cases) {
    const AuthorRun run = Author(c.arguments);
    // Status 2 stands for a wrong command line or an unusable file; errors in a source give 1.
    EXPECT_EQ(run.status, 2) << c.arguments;
    // Compares the first line with its newline. Without a newline, npos + 1 wraps to 0 and the
    // empty string fails against the message.
    EXPECT_EQ(run.output.substr(0, run.output.find('\n') + 1), c.message) << c.arguments;
  }
  EXPECT_FALSE(dir.exists("OUT.HYP"));
  EXPECT_FALSE(dir.exists("T.h"));
}

TEST_F(AuthorProgramTest, ATopicsHeaderErrorIsReportedAndLeavesTheOldHeader) {
  // A second topic whose constant is the first's.
  Write(dir.file("twice.hsrc"), std::string(kGood) + "topic \"ONE!\"\nwindow 1 1 20 3\nframe single\ncolors C\n|1\n");
  Write(dir.file("topics.h"), "the old header");
  const AuthorRun run = Author("--topics-header topics.h twice.hsrc");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.output, "twice.hsrc:12: the topic's name gives the constant kOne, which topic 1 has already (line 2)\n");
  EXPECT_EQ(test::FileText(dir.file("topics.h")), "the old header");
  EXPECT_EQ(FilesInDir(), 2u);
}

TEST_F(AuthorProgramTest, SelfDisplayingFormIsAProgram) {
  Write(dir.file("good.hsrc"), std::string(kGood) +
                                   "topic keys\nwindow 1 1 10 1\nframe 2\ncolors C\n|Keys\n"
                                   "topic about\nwindow 1 1 10 1\nframe 2\ncolors C\n|About\n");
  Write(dir.file("viewer"), "#!/bin/sh\nexit 0\n");
  const AuthorRun run = Author("--behind viewer -o VIEW good.hsrc");
  EXPECT_EQ(run.status, 0) << run.output;
  const std::string bytes = test::FileText(dir.file("VIEW"));
  EXPECT_EQ(bytes.rfind("#!/bin/sh\nexit 0\n", 0), 0u);
  // The trailer is the last 188 bytes of the file and opens with the mark FB FC.
  EXPECT_EQ(bytes.substr(bytes.size() - 188, 2), "\xFB\xFC");
  // The stream made the viewer file without an execute permission, so the bit found here was set
  // by quorbit-author.
  const auto perms = std::filesystem::status(dir.file("VIEW")).permissions();
  EXPECT_NE(perms & std::filesystem::perms::owner_exec, std::filesystem::perms::none);
}

}  // namespace
}  // namespace quorbit
