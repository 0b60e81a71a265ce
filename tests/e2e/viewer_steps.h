#pragma once
// Steps the end-to-end tests take in the stand-alone viewer, each waiting
// until the viewer has done it.
#include <gtest/gtest.h>

#include <string>

#include "tmux_session.h"

namespace quorbit::e2e {

// Esc: the menu.
inline ::testing::AssertionResult OpenViewerMenu(TmuxSession& t) {
  t.keys("Escape");
  if (!t.waitForText("Return to Document...")) return ::testing::AssertionFailure() << "no menu:\n" << t.lastScreen();
  return ::testing::AssertionSuccess();
}

// Set Bookmark from the menu: the name entry shows prompt ("Name: LONG"),
// typed replaces the name it offers ("" keeps it).
inline ::testing::AssertionResult SetBookmark(TmuxSession& t, const std::string& prompt, const std::string& typed = {}) {
  if (auto menu = OpenViewerMenu(t); !menu) return menu;
  t.keys("s");
  if (!t.waitForText(prompt)) return ::testing::AssertionFailure() << "no " << prompt << ":\n" << t.lastScreen();
  if (!typed.empty()) t.literal(typed);
  t.keys("Enter");
  if (!t.waitGone("Set Bookmark")) return ::testing::AssertionFailure() << "not set:\n" << t.lastScreen();
  return ::testing::AssertionSuccess();
}

}  // namespace quorbit::e2e
