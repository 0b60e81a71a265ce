// The Debian package as a user gets it: CPack makes it from this build, it
// is unpacked into a scratch root, its dependencies are checked against
// what the unpacked programs really load, the unpacked program runs in a
// real terminal and finds its own installed help document, and the
// unpacked stand-alone help viewer shows its help.
#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "quorbit_version.h"
#include "terminal_checks.h"
#include "tmux_session.h"
#include "viewer_steps.h"

namespace quorbit::e2e {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string Trimmed(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
  while (!s.empty() && s.front() == ' ') s.erase(s.begin());
  return s;
}

// The package names of a Depends field: "libc6 (>= 2.34), libtinfo6 (>= 6)".
std::set<std::string> DependedOn(const std::string& depends) {
  std::set<std::string> names;
  std::string item;
  std::istringstream in(depends);
  while (std::getline(in, item, ',')) {
    item = Trimmed(item);
    const auto space = item.find_first_of(" (");
    names.insert(item.substr(0, space));
  }
  return names;
}

// The screen below the clock after F1 on the desktop, in a directory
// without a help document of its own; "" when the program did not get
// there.
std::string HelpScreenOf(const std::string& binary) {
  TmuxSession t;
  WriteConfig(t);
  if (!t.start(80, 25, {}, false, binary)) return {};
  EXPECT_TRUE(t.waitForText("Quorbit, Version 1.0")) << t.lastScreen();
  t.keys("Space");
  EXPECT_TRUE(t.waitGone("Quorbit, Version 1.0")) << t.lastScreen();
  EXPECT_TRUE(t.waitForText("F2 Quit")) << t.lastScreen();
  const std::string desktop = t.screen();
  const std::string belowClock = desktop.substr(desktop.find('\n') + 1);
  t.keys("F1");
  // Help draws its window over the desktop; wait until it has stopped
  // changing.
  std::string help;
  EXPECT_TRUE(t.waitFor([&](const std::string& s) {
    const std::string below = s.substr(s.find('\n') + 1);
    if (below == belowClock || below != help) {
      help = below;
      return false;
    }
    return true;
  })) << "F1 showed no help:\n" << t.lastScreen();
  t.keys("Escape");
  EXPECT_TRUE(t.waitFor([&](const std::string& s) { return s.substr(s.find('\n') + 1) == belowClock; }))
      << t.lastScreen();
  QuitAndExpectOrderlyEnd(t);
  return help;
}

class PackageEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/quorbit-package-XXXXXX";
    const char* d = mkdtemp(pattern);
    ASSERT_NE(d, nullptr);
    scratch_ = d;
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(scratch_, ec);
  }
  fs::path scratch_;
};

TEST_F(PackageEndToEnd, UnpacksWithTrueDependenciesAndRunsWithItsOwnHelp) {
  int status = 0;
  const std::string made = Shell("cpack --config " + Quote(TestPath("QUORBIT_CPACK_CONFIG")) + " -B " +
                                     Quote((scratch_ / "out").string()),
                                 &status);
  ASSERT_EQ(status, 0) << made;
  fs::path deb;
  for (const auto& entry : fs::directory_iterator(scratch_ / "out"))
    if (entry.path().extension() == ".deb") deb = entry.path();
  ASSERT_FALSE(deb.empty()) << made;

  // What it holds: the program, its help document, its manual pages, its
  // copyright.
  const fs::path root = scratch_ / "root";
  const std::string unpacked = Shell("dpkg-deb -x " + Quote(deb.string()) + " " + Quote(root.string()), &status);
  ASSERT_EQ(status, 0) << unpacked;
  const fs::path program = root / "usr/bin/quorbit";
  const fs::path viewer = root / "usr/bin/quorbit-help";
  EXPECT_TRUE(fs::exists(program));
  EXPECT_TRUE(fs::exists(viewer));
  EXPECT_TRUE(fs::exists(root / "usr/share/quorbit/QUORBIT.HYP"));
  EXPECT_TRUE(Has(FileText(root / "usr/share/doc/quorbit/copyright"), "Upstream-Name: quorbit\n"));
  for (const char* page : {"quorbit.1.gz", "quorbit-help.1.gz"}) {
    const fs::path path = root / "usr/share/man/man1" / page;
    ASSERT_TRUE(fs::exists(path)) << page;
    const std::string warnings = Shell("zcat " + Quote(path.string()) + " | groff -ww -z -b -man -Tutf8", &status);
    EXPECT_EQ(status, 0) << page;
    EXPECT_EQ(warnings, "") << page;
  }
  EXPECT_EQ(Shell(Quote(program.string()) + " --version"), "quorbit " QUORBIT_VERSION "\n");
  EXPECT_TRUE(Has(Shell(Quote(viewer.string()) + " --version"), "quorbit-help"));
  // The viewer carries the help behind itself: the package kept it whole.
  EXPECT_EQ(fs::file_size(viewer), fs::file_size(TestPath("QUORBIT_HELP_VIEWER")));

  const std::string control = Shell("dpkg-deb -f " + Quote(deb.string()) + " Package Version Architecture", &status);
  ASSERT_EQ(status, 0) << control;
  EXPECT_TRUE(Has(control, "Package: quorbit\n")) << control;
  EXPECT_TRUE(Has(control, "Version: " QUORBIT_VERSION "\n")) << control;
  EXPECT_TRUE(Has(control, "Architecture: " + Trimmed(Shell("dpkg --print-architecture")))) << control;

  // Every shared library the unpacked programs load comes from a package
  // that the package depends on, and every such package is there on this
  // machine.
  const std::set<std::string> depends = DependedOn(Shell("dpkg-deb -f " + Quote(deb.string()) + " Depends"));
  EXPECT_TRUE(depends.count("libc6")) << "Depends lacks libc6";
  const std::string loaded =
      Shell("ldd " + Quote(program.string()) + " && ldd " + Quote(viewer.string()), &status);
  ASSERT_EQ(status, 0) << loaded;
  EXPECT_FALSE(Has(loaded, "not found")) << loaded;
  int libraries = 0;
  for (const std::string& line : Lines(loaded)) {
    const auto arrow = line.find("=> /");
    if (arrow == std::string::npos) continue;
    const std::string path = line.substr(arrow + 3, line.find(" (", arrow) - arrow - 3);
    // dpkg knows a library by the path it installed, which on a merged /usr
    // may be the /usr/lib spelling of a /lib path or the other way round.
    const std::string other = path.rfind("/usr/", 0) == 0 ? path.substr(4) : "/usr" + path;
    std::string owner = Shell("dpkg -S " + Quote(path), &status);
    if (status != 0) owner = Shell("dpkg -S " + Quote(other), &status);
    ASSERT_EQ(status, 0) << path << " belongs to no package: " << owner;
    std::string package = owner.substr(0, owner.find_first_of(":,"));
    EXPECT_TRUE(depends.count(package)) << path << " comes from " << package << ", which Depends lacks";
    ++libraries;
  }
  EXPECT_GE(libraries, 4) << loaded;  // the C library and the terminfo library at least, twice
  for (const std::string& package : depends) {
    EXPECT_TRUE(Has(Shell("dpkg-query -W -f='${Status}' " + Quote(package)), "install ok installed"))
        << package << " is not installed here";
  }

  // The unpacked program, started in a directory without a help document,
  // shows the same help as the program of the build folder.
  const std::string installedHelp = HelpScreenOf(program.string());
  const std::string builtHelp = HelpScreenOf(TestPath("QUORBIT_BINARY"));
  ASSERT_FALSE(builtHelp.empty());
  EXPECT_EQ(installedHelp, builtHelp);

  // And the unpacked stand-alone viewer shows its help, then ends on Alt+X.
  // A bookmark set there (as root, who could write the file) leaves the
  // installed file as the package has it and is found at the next start,
  // kept in the user's data directory.
  const std::string installed = FileText(viewer);
  const fs::path data = scratch_ / "data";
  {
    TmuxSession t;
    t.setCommand("XDG_DATA_HOME=" + Quote(data.string()) + " " + Quote(viewer.string()));
    ASSERT_TRUE(t.start(80, 25));
    EXPECT_TRUE(t.waitForAll({"Esc Menu", "Alt+X Exit", "quorbit-help"})) << t.lastScreen();
    ASSERT_TRUE(SetBookmark(t, "Name:", "Packaged"));
    t.keys("M-x");
    ASSERT_TRUE(t.waitEnded()) << t.screen();
    EXPECT_EQ(t.exitStatus(), 0) << t.screen();
  }
  EXPECT_TRUE(FileText(viewer) == installed) << "the installed viewer was rewritten";
  EXPECT_TRUE(fs::exists(data / "quorbit"));
  TmuxSession again;
  again.setCommand("XDG_DATA_HOME=" + Quote(data.string()) + " " + Quote(viewer.string()));
  ASSERT_TRUE(again.start(80, 25));
  ASSERT_TRUE(again.waitForText("Esc Menu")) << again.lastScreen();
  ASSERT_TRUE(OpenViewerMenu(again));
  again.keys("u");
  EXPECT_TRUE(again.waitForText("Packaged")) << again.lastScreen();
  again.keys("Escape");
  again.keys("M-x");
  ASSERT_TRUE(again.waitEnded()) << again.screen();
}

}  // namespace
}  // namespace quorbit::e2e
