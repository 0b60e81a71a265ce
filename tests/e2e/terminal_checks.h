#pragma once
// What the end-to-end tests check of the terminal and give the program.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>

#include "tmux_session.h"

namespace quorbit::e2e {

inline std::set<std::string> SttyWords(const std::string& stty) {
  std::set<std::string> words;
  std::string word;
  for (char c : stty + " ") {
    if (c == ' ' || c == '\n' || c == ';' || c == '\t') {
      if (!word.empty()) words.insert(word);
      word.clear();
    } else {
      word += c;
    }
  }
  return words;
}

// Cooked mode with echo, the alternate screen left, mouse reporting off,
// the cursor shown.
inline void ExpectTerminalRestored(TmuxSession& t) {
  std::set<std::string> words = SttyWords(t.stty());
  for (const char* on : {"icanon", "echo", "isig", "icrnl", "opost", "ixon"}) {
    EXPECT_TRUE(words.count(on)) << on << " not restored:\n" << t.stty();
  }
  EXPECT_EQ(t.paneFlag("alternate_on"), "0");
  EXPECT_EQ(t.paneFlag("mouse_any_flag"), "0");
  EXPECT_EQ(t.paneFlag("mouse_sgr_flag"), "0");
  EXPECT_EQ(t.paneFlag("mouse_button_flag"), "0");
  EXPECT_EQ(t.paneFlag("cursor_flag"), "1");
  EXPECT_EQ(t.paneFlag("wrap_flag"), "1");
}

// A configuration record of the given lines in the installation's colours.
inline std::string ConfigRecord(int lines = 25, int text = 7, int background = 1) {
  std::string record = "12-23-2026";
  for (int v : {lines, text, background, 1, 4}) {
    record += static_cast<char>(v & 0xFF);
    record += static_cast<char>(v >> 8);
  }
  return record;
}

inline void WriteConfig(TmuxSession& t, int lines = 25) {
  std::ofstream(t.dir() / "QUORBIT.CFG", std::ios::binary) << ConfigRecord(lines);
}

inline bool Has(const std::string& screen, const std::string& text) {
  return screen.find(text) != std::string::npos;
}

// A captured screen without its first row, where the clock runs.
inline std::string BelowTheClock(const std::string& screen) {
  const auto newline = screen.find('\n');
  return newline == std::string::npos ? std::string() : screen.substr(newline + 1);
}

// Starts the program on a configuration of the given lines (env and
// jobControl as TmuxSession::start has them) and leaves the banner: the
// desktop, waiting.
inline bool StartOnTheDesktop(TmuxSession& t, int lines = 25, const std::string& env = {},
                              bool jobControl = false) {
  WriteConfig(t, lines);
  if (!t.start(80, lines, env, jobControl)) return false;
  if (!t.waitForText("Quorbit, Version 1.0")) return false;
  t.keys("Space");
  return t.waitFor([](const std::string& s) { return !Has(s, "Quorbit, Version 1.0") && Has(s, "F2 Quit"); });
}

// F2 and Yes: the program ends with status 0 and gives the terminal back
// as it found it.
inline void QuitAndExpectOrderlyEnd(TmuxSession& t) {
  t.keys("F2");
  ASSERT_TRUE(t.waitForText("Would you like to Quit ?")) << t.lastScreen();
  t.keys("Y");
  ASSERT_TRUE(t.waitEnded()) << t.screen();
  EXPECT_EQ(t.exitStatus(), 0);
  ExpectTerminalRestored(t);
}

}  // namespace quorbit::e2e
