// The soak: the whole program, run after run, under random keys, Alt
// chords, clicks, drags, the wheel, buttons held across bursts of keys and
// the passing of time, until a number of events has been played; each
// run's input comes as a terminal sends it (xterm's sequences or the kitty
// keyboard protocol, through the terminal device's decoder), or straight
// into the machine.
// Along the way, after every command the program runs and after every quit
// question answered No:
//   - the screen is cell for cell what it was before the command (unless
//     the colours were changed, which repaints the desktop);
//   - no file is open;
//   - QUORBIT.CFG is 20 valid bytes;
// and after every run: the program ended in an orderly way, it left no file
// descriptor open, and QUORBIT.CFG is still 20 valid bytes (or absent after
// a refused installation). A program that stops taking the keys waiting for
// it fails the run (a watchdog on its virtual time). Under the sanitizer
// build any fault, undefined behaviour or leak ends the test too.
//
// Seeded and reproducible: QUORBIT_SOAK_SEED chooses the seed,
// QUORBIT_SOAK_EVENTS the number of events; a failure names both.
#include <dirent.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "program/program.h"
#include "pc/pc_error.h"
#include "pc/scan_codes.h"
#include "soak/terminal_script.h"
#include "support/harness.h"
#include "support/screen_reader.h"
#include "support/test_paths.h"
#include "support/work_dir.h"

namespace quorbit {
namespace {

using test::ScriptedDevice;
using test::TerminalScript;
using test::TestPath;
using test::WorkDir;

// The program on a machine whose input comes through a terminal's keyboard.
struct Machine {
  Machine(ScriptedDevice::Options options, TerminalScript::Keyboard keyboard)
      : device(options), input(device, keyboard), pc(input), ctx(pc) {}
  ScriptedDevice device;
  TerminalScript input;
  pc::Pc pc;
  Context ctx;
};

constexpr std::uint64_t kDefaultSeed = 20261223;
constexpr long kDefaultEvents = 60000;

std::uint64_t FromEnvironment(const char* name, std::uint64_t fallback) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return fallback;
  return std::strtoull(value, nullptr, 0);
}

int OpenDescriptors() {
  int n = 0;
  if (DIR* d = opendir("/proc/self/fd")) {
    while (readdir(d) != nullptr) ++n;
    closedir(d);
  }
  return n;
}

// What is wrong with QUORBIT.CFG in the current directory; "" when it is
// one valid record.
std::string ConfigProblem(const WorkDir& dir) {
  if (!dir.exists("QUORBIT.CFG")) return "QUORBIT.CFG is missing";
  const std::vector<std::uint8_t> b = dir.read("QUORBIT.CFG");
  if (b.size() != 20) return "QUORBIT.CFG has " + std::to_string(b.size()) + " bytes";
  for (int i : {0, 1, 3, 4, 6, 7, 8, 9})
    if (b[i] < '0' || b[i] > '9') return "QUORBIT.CFG: the date is not MM-DD-YYYY";
  if (b[2] != '-' || b[5] != '-') return "QUORBIT.CFG: the date is not MM-DD-YYYY";
  auto word = [&](int at) { return static_cast<int>(static_cast<std::int16_t>(b[at] | (b[at + 1] << 8))); };
  const int lines = word(10);
  if (lines != 25 && lines != 43 && lines != 50) return "QUORBIT.CFG: " + std::to_string(lines) + " lines";
  for (int at = 12; at < 20; at += 2)
    if (word(at) < 0 || word(at) > 7)
      return "QUORBIT.CFG: colour " + std::to_string(word(at)) + " at offset " + std::to_string(at);
  return {};
}

// A command as text, its control bytes as \xN.
std::string Shown(const std::string& command) {
  std::string shown;
  for (char c : command) shown += c >= 0x20 && c < 0x7F ? std::string(1, c) : "\\x" + std::to_string(c & 0xFF);
  return shown;
}

// Ends the run at the first fault found, through all of the program.
struct SoakFault {
  std::string what;
};

class Soak {
 public:
  Soak(std::uint64_t seed, long events) : seed_(seed), target_(events), rng_(seed) {}

  // Plays the events; returns "" or what went wrong first.
  std::string run() {
    std::ifstream document(TestPath("QUORBIT_HELP_DOCUMENT"), std::ios::binary);
    std::ofstream(dir_.file("QUORBIT.HYP"), std::ios::binary) << document.rdbuf();
    const int descriptors = OpenDescriptors();
    const auto started = std::chrono::steady_clock::now();
    try {
      while (played_ < target_) {
        oneRun();
        const int open = OpenDescriptors();
        if (open != descriptors)
          fail(std::to_string(open - descriptors) + " file descriptors left open after run " + std::to_string(runs_));
      }
    } catch (const SoakFault& f) {
      return f.what;
    }
    seconds_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return {};
  }

  long played() const { return played_; }
  int runs() const { return runs_; }
  double seconds() const { return seconds_; }
  double virtualHours() const { return virtualMs_ / 3.6e6; }
  const std::map<std::string, int>& commands() const { return commands_; }
  int quits() const { return quits_; }
  int installations() const { return installations_; }

 private:
  int pick(int n) { return static_cast<int>(rng_() % static_cast<std::uint64_t>(n)); }
  int between(int low, int high) { return low + pick(high - low + 1); }

  [[noreturn]] void fail(const std::string& what) {
    std::ostringstream s;
    s << what << "\n  seed " << seed_ << ", run " << runs_ << " (" << keyboard_ << " keyboard), event " << played_
      << " (QUORBIT_SOAK_SEED=" << seed_ << " QUORBIT_SOAK_EVENTS=" << target_ << " repeats it)"
      << "\n  the last events:";
    for (const std::string& e : recent_) s << " " << e;
    if (machine_ != nullptr) {
      // The text of the screen, graphics and all other bytes as dots.
      s << "\n  shift flags " << machine_->pc.keyboard.peekFlags() << ", mouse buttons "
        << machine_->pc.mouse.buttons() << "\n  the screen:";
      const pc::Video& video = machine_->pc.video;
      for (int row = 0; row < video.lines(); ++row) {
        s << "\n  |";
        for (int column = 0; column < 80; ++column) {
          const int c = pc::CellChar(video.cell(0, column, row));
          s << (c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '.');
        }
        s << "|";
      }
    }
    throw SoakFault{s.str()};
  }

  void note(std::string event) {
    recent_.push_back(std::move(event));
    if (recent_.size() > 40) recent_.pop_front();
  }

  // The configuration the next run starts with: mostly the last one's;
  // sometimes none (the installation runs), one edited by hand for 43 or 50
  // lines, or one of the wrong length.
  void prepareConfig() {
    const int choice = pick(20);
    if (choice < 2) {
      std::filesystem::remove(dir_.file("QUORBIT.CFG"));
      note("[no QUORBIT.CFG]");
    } else if (choice < 4) {
      static constexpr int kLines[] = {25, 43, 50};
      const int lines = kLines[pick(3)];
      dir_.write("QUORBIT.CFG", test::ConfigBytes(lines, pick(8), pick(8), pick(8), pick(8)));
      note("[QUORBIT.CFG of " + std::to_string(lines) + " lines]");
    } else if (choice < 5) {
      static constexpr std::size_t kSizes[] = {0, 19, 21, 40};
      const std::size_t size = kSizes[pick(4)];
      std::vector<std::uint8_t> bytes = test::ConfigBytes(25);
      bytes.resize(size, 0x01);
      dir_.write("QUORBIT.CFG", bytes);
      note("[QUORBIT.CFG of " + std::to_string(size) + " bytes]");
    } else if (!dir_.exists("QUORBIT.CFG")) {
      note("[still no QUORBIT.CFG]");
    }
  }

  void oneRun() {
    ++runs_;
    prepareConfig();
    const bool startExists = dir_.exists("QUORBIT.CFG");
    const std::vector<std::uint8_t> startConfig = startExists ? dir_.read("QUORBIT.CFG") : std::vector<std::uint8_t>{};
    const bool hadConfig = startConfig.size() == 20;
    if (!hadConfig) ++installations_;

    ScriptedDevice::Options options;
    options.mouse = pick(10) != 0;
    // Any day from 1980 to 2099, now and then a few seconds before
    // midnight or the new year.
    options.start = {between(1980, 2099), between(1, 12), between(1, 28), between(0, 23), between(0, 59),
                     between(0, 59), 0};
    if (pick(10) == 0) options.start = {options.start.year, 12, 31, 23, 59, between(40, 59), 0};
    static constexpr const char* kKeyboards[] = {"the machine's", "xterm's", "kitty's"};
    const int keyboard = pick(3);
    keyboard_ = kKeyboards[keyboard];
    Machine m(options, static_cast<TerminalScript::Keyboard>(keyboard));
    machine_ = &m;
    m.device.then([this, &m] {
      // Start-up has installed the hooks by the first wait: look at every
      // command from here on.
      auto inner = m.ctx.hooks.runCommand;
      m.ctx.hooks.runCommand = [this, inner](Context& ctx, const std::string& command) {
        checkedCommand(ctx, command, inner);
      };
      // F2 on the desktop asks the quit question without a command.
      auto quit = m.ctx.hooks.confirmQuit;
      m.ctx.hooks.confirmQuit = [this, quit](Context& ctx) {
        checkedCommand(ctx, "(F2)", [quit](Context& c, const std::string&) { quit(c); });
      };
    });
    refill(m);

    bool ended = false;
    try {
      RunProgram(m.ctx);
    } catch (const pc::ProgramEnd&) {
      ended = true;
    } catch (const test::ScriptExhausted& e) {
      // Only the last run stops for want of events.
      if (played_ < target_) fail(std::string("the program stopped playing its input: ") + e.what());
    } catch (const pc::PcError& e) {
      fail("a PC error escaped the program: error " + std::to_string(e.number));
    } catch (const test::InputIgnored& e) {
      fail(std::string("the program hung: ") + e.what());
    }
    if (ended) {
      ++quits_;
      if (m.pc.dos.openFiles() != 0) fail("files open at the end of the program");
    }
    // A refused installation ends the program and writes nothing: a
    // damaged file stays as the user left it, a missing one missing.
    const std::string problem = ConfigProblem(dir_);
    const bool refused = !hadConfig && ended &&
                         test::ScreenDump(m.pc.video).find("Quorbit IS NOT INSTALLED!") != std::string::npos;
    const std::vector<std::uint8_t> now = dir_.exists("QUORBIT.CFG") ? dir_.read("QUORBIT.CFG") : std::vector<std::uint8_t>{};
    if (refused && (now != startConfig || dir_.exists("QUORBIT.CFG") != startExists))
      fail("a refused installation changed QUORBIT.CFG");
    if (!problem.empty() && !refused) fail(problem + " after the run");
    machine_ = nullptr;
  }

  // One command of the program, between the checks.
  void checkedCommand(Context& ctx, const std::string& command,
                      const std::function<void(Context&, const std::string&)>& inner) {
    ++commands_[command];
    note("<" + Shown(command) + ">");
    const pc::Video& video = ctx.pc.video;
    const int lines = video.lines();
    const std::vector<std::uint16_t> before(video.page(0), video.page(0) + 80 * lines);
    const ColorScheme colors = ctx.colors;
    inner(ctx, command);
    note("</" + Shown(command) + ">");
    if (ctx.pc.dos.openFiles() != 0) fail("\"" + Shown(command) + "\" left a file open");
    const std::string problem = ConfigProblem(dir_);
    if (!problem.empty()) fail(problem + " after \"" + Shown(command) + "\"");
    const bool recoloured = ctx.colors.textColor != colors.textColor ||
                            ctx.colors.backgroundColor != colors.backgroundColor ||
                            ctx.colors.windowColor != colors.windowColor ||
                            ctx.colors.cursorColor != colors.cursorColor;
    if (recoloured || video.lines() != lines) return;
    for (int i = 0; i < 80 * lines; ++i) {
      const int row = i / 80 + 1, column = i % 80 + 1;
      if (row == 1 && column >= 68) continue;  // the clock runs
      if (video.page(0)[i] != before[i]) {
        std::ostringstream s;
        s << "\"" << Shown(command) << "\" left row " << row << " column " << column << " as " << std::hex
          << video.page(0)[i] << " where it found " << before[i];
        fail(s.str());
      }
    }
  }

  // The next batch of events, then itself again; nothing once all events
  // are played, so the last run ends when it next waits.
  void refill(Machine& m) {
    if (played_ >= target_) return;
    for (int i = 0; i < 64; ++i) addEvent(m);
    m.device.then([this, &m] { refill(m); });
  }

  void elapse(ScriptedDevice& d, int ms) {
    d.elapse(ms);
    virtualMs_ += ms;
    ++played_;
  }
  void step(const std::string& what) {
    note(what);
    ++played_;
  }

  void addEvent(Machine& m) {
    ScriptedDevice& d = m.device;
    const int lines = m.ctx.screenLines > 0 ? m.ctx.screenLines : 25;
    static constexpr char kCharacters[] = "0123456789abcdefABCDEFinomxqINOMXQyYnNhHsSlLgGcCtT .-/\r\r\r\t\t\b";
    using namespace pc;
    static constexpr int kScans[] = {
        kScanF1,   kScanF1,   kScanF2,   kScanF10,      kScanF10,     kScanF10,      kScanF3,      kScanF4,
        kScanF5,   kScanF6,   kScanF7,   kScanF8,       kScanF9,      kScanUp,       kScanUp,      kScanDown,
        kScanDown, kScanLeft, kScanRight, kScanHome,    kScanEnd,     kScanPageUp,   kScanPageUp,  kScanPageDown,
        kScanPageDown, kScanInsert, kScanDelete, kScanShiftTab, kScanCtrlLeft, kScanCtrlRight, kScanAltQ,
        kScanAltA, kScanAlt1, kScanAltF1};
    static constexpr char kAltLetters[] = "GGGCCCSSSHLQABMNX123456789";

    auto cell = [&](int& column, int& row) {
      const int where = pick(10);
      row = where < 3 ? 1 : where < 4 ? lines - 1 : between(1, lines);
      column = where < 4 ? between(1, 40) : between(1, 80);
    };
    auto pressLeft = [&] {
      int column, row;
      cell(column, row);
      d.mouseMove(column, row).press(0);
      step("move " + std::to_string(column) + "," + std::to_string(row));
      step("left down");
    };

    const int kind = pick(100);
    if (kind < 24) {
      const char c = kCharacters[pick(sizeof kCharacters - 1)];
      d.key(c);
      step("key " + std::to_string(static_cast<unsigned char>(c)));
    } else if (kind < 28) {
      d.key('\x1b');
      step("Esc");
    } else if (kind < 44) {
      const int scan = kScans[pick(sizeof kScans / sizeof kScans[0])];
      d.scan(scan);
      step("scan " + std::to_string(scan));
    } else if (kind < 52) {
      // An Alt chord as a terminal plays it: Alt down, the keystroke, Alt up
      // at most 300 ms later, read or not.
      const char letter = kAltLetters[pick(sizeof kAltLetters - 1)];
      d.shift(8);
      step("Alt down");
      elapse(d, pick(30));
      const int scan = letter >= '1' && letter <= '9' ? pc::kScanAlt1 + (letter - '1') : AltScan(letter);
      d.scan(scan);
      step(std::string("Alt+") + letter);
      elapse(d, between(20, 300));
      d.shift(0);
      step("Alt up");
    } else if (kind < 55) {
      d.shift(8);
      step("Alt down");
      elapse(d, between(5, 200));
      d.shift(0);
      step("Alt up");
    } else if (kind < 58) {
      const int flags = 1 << pick(3);
      d.shift(flags);
      step("shift " + std::to_string(flags));
      d.scan(kScans[pick(sizeof kScans / sizeof kScans[0])]);
      step("scan");
      d.shift(0);
      step("shift 0");
    } else if (kind < 66) {
      int column, row;
      cell(column, row);
      d.mouseMove(column, row);
      step("move " + std::to_string(column) + "," + std::to_string(row));
    } else if (kind < 70) {
      int column, row;
      cell(column, row);
      const int notches = pick(2) == 0 ? between(1, 4) : -between(1, 4);
      d.mouseMove(column, row).wheel(notches);
      step("move " + std::to_string(column) + "," + std::to_string(row));
      step("wheel " + std::to_string(notches));
    } else if (kind < 84) {
      int column, row;
      cell(column, row);
      const int button = pick(5) == 0 ? 1 : 0;
      d.mouseMove(column, row).press(button);
      step("move " + std::to_string(column) + "," + std::to_string(row));
      step(button ? "right down" : "left down");
      // Dragging now and then.
      for (int i = pick(4) == 0 ? between(1, 3) : 0; i > 0; --i) {
        cell(column, row);
        d.mouseMove(column, row);
        step("drag " + std::to_string(column) + "," + std::to_string(row));
      }
      d.release(button);
      step(button ? "right up" : "left up");
    } else if (kind < 87) {
      pressLeft();
      const int held = between(50, 1500);
      elapse(d, held);
      note("held " + std::to_string(held) + " ms");
      d.release(0);
      step("left up");
    } else if (kind < 90) {
      // A button held while more keys are typed than the BIOS buffer holds,
      // Esc among them now and then.
      pressLeft();
      const int keys = between(10, 40);
      std::string burst;
      for (int i = 0; i < keys; ++i) {
        const char c = pick(8) == 0 ? '\x1b' : kCharacters[pick(sizeof kCharacters - 1)];
        d.key(c);
        burst += c;
        ++played_;
      }
      note("burst \"" + Shown(burst) + "\"");
      if (pick(2) == 0) elapse(d, between(1, 300));
      d.release(0);
      step("left up");
    } else {
      const int range = pick(20);
      const int ms = range < 14 ? between(1, 100) : range < 19 ? between(100, 2000) : between(2000, 70000);
      elapse(d, ms);
      note("time " + std::to_string(ms) + " ms");
    }
  }

  // The scan code of Alt + letter on a US keyboard.
  static int AltScan(char letter) {
    static const char* const rows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
    // Z follows the # of the German layout in the third row.
    static const int firsts[] = {pc::kScanAltQ, pc::kScanAltA, pc::kScanAltHash + 1};
    for (int r = 0; r < 3; ++r)
      for (int i = 0; rows[r][i]; ++i)
        if (rows[r][i] == letter) return firsts[r] + i;
    return pc::kScanAltQ;
  }

  const std::uint64_t seed_;
  const long target_;
  std::mt19937_64 rng_;
  WorkDir dir_;
  Machine* machine_ = nullptr;
  const char* keyboard_ = "";
  long played_ = 0;
  int runs_ = 0;
  int quits_ = 0;
  int installations_ = 0;
  double virtualMs_ = 0;
  double seconds_ = 0;
  std::deque<std::string> recent_;
  std::map<std::string, int> commands_;
};

TEST(Soak, RandomInputOverEveryToolHelpAndTheMenus) {
  const std::uint64_t seed = FromEnvironment("QUORBIT_SOAK_SEED", kDefaultSeed);
  const long events = static_cast<long>(FromEnvironment("QUORBIT_SOAK_EVENTS", kDefaultEvents));
  std::cout << "soak: seed " << seed << ", " << events << " events" << std::endl;
  Soak soak(seed, events);
  const std::string fault = soak.run();
  if (!fault.empty()) FAIL() << fault;

  std::cout << "soak: " << soak.played() << " events in " << soak.runs() << " runs (" << soak.quits()
            << " quit, " << soak.installations() << " installations), " << soak.seconds() << " s, "
            << soak.virtualHours() << " hours of the program's time\nsoak: commands:";
  for (const auto& [command, count] : soak.commands()) std::cout << " \"" << Shown(command) << "\" " << count;
  std::cout << std::endl;

  // Random as it is, the input reaches every command of the menus.
  if (events >= kDefaultEvents) {
    for (const char* command : {"Calendar", "Help", "dos-command Line", "dos-Shell", "Quit", "Calculate base",
                                "Ascii list", "Scan codes", "Byte coder", "Color scheme", "Mouse speed",
                                "F1 Help", "F2 Quit", "(F2)"}) {
      EXPECT_GT(soak.commands().count(command), 0u) << "\"" << command << "\" never ran";
    }
  }
}

}  // namespace
}  // namespace quorbit
