// The error path: where a failing service reports, and what the installed
// handler's answer does to the failed operation.
#include "pc/errors.h"

#include <gtest/gtest.h>

#include <vector>

namespace quorbit::pc {
namespace {

TEST(ErrorPath, WithoutHandlerTheErrorReachesTheCaller) {
  ErrorPath errors;
  EXPECT_FALSE(errors.installed());
  try {
    // With nothing installed, raise throws the error it was given, so number, device code and
    // device name must all arrive unchanged.
    errors.raise(PcError(57, 11, "A:"));
    FAIL() << "raise returned";
  } catch (const PcError& e) {
    EXPECT_EQ(e.number, 57);
    EXPECT_EQ(e.deviceErrorCode, 11);
    EXPECT_EQ(e.deviceName, "A:");
  }
}

TEST(ErrorPath, EndEndsTheProgram) {
  ErrorPath errors;
  errors.install([](const PcError&) { return ErrorAction::End; });
  EXPECT_THROW(errors.raise(PcError(5)), ProgramEnd);
  int runs = 0;
  // End also stops guarded: ProgramEnd leaves it after the first failure, so runs stays at 1.
  EXPECT_THROW(errors.guarded([&] {
    ++runs;
    throw PcError(53);
  }),
               ProgramEnd);
  EXPECT_EQ(runs, 1);
}

TEST(ErrorPath, RetryRunsTheOperationAgainUntilItSucceeds) {
  ErrorPath errors;
  std::vector<int> seen;
  errors.install([&](const PcError& e) {
    seen.push_back(e.number);
    return ErrorAction::Retry;
  });
  int runs = 0;
  // Runs 1 to 3 throw and each asks the handler once. Run 4 returns 42, which must come back
  // instead of the fallback -1.
  const int result = errors.guarded(
      [&] {
        if (++runs < 4) throw PcError(57, 11, "A:");
        return 42;
      },
      -1);
  EXPECT_EQ(result, 42);
  EXPECT_EQ(runs, 4);
  EXPECT_EQ(seen, (std::vector<int>{57, 57, 57}));
}

TEST(ErrorPath, IgnoreSkipsTheOperationWithItsNoEffectValue) {
  ErrorPath errors;
  errors.install([](const PcError&) { return ErrorAction::Ignore; });
  int runs = 0;
  EXPECT_EQ(errors.guarded(
                [&]() -> long {
                  ++runs;
                  throw PcError(25, 10, "LPT1    ");
                },
                0L),
            0L);
  bool after = false;
  errors.guarded([&] {
    ++runs;
    throw PcError(61);
    // Never reached: Ignore gives up the rest of the operation and does not resume after the
    // throw. The shared runs counter ends at 2, one run for each guarded call.
    after = true;
  });
  EXPECT_FALSE(after);
  EXPECT_EQ(runs, 2);
}

TEST(ErrorPath, InstallHandsBackThePreviousHandler) {
  ErrorPath errors;
  errors.install([](const PcError&) { return ErrorAction::End; });
  ErrorHandler previous = errors.install([](const PcError&) { return ErrorAction::Ignore; });
  EXPECT_EQ(errors.raise(PcError(5)), ErrorAction::Ignore);
  errors.install(previous);
  EXPECT_THROW(errors.raise(PcError(5)), ProgramEnd);
  // An empty handler uninstalls the current one, so the next raise throws PcError again.
  errors.install({});
  EXPECT_FALSE(errors.installed());
  EXPECT_THROW(errors.raise(PcError(5)), PcError);
}

TEST(ErrorPath, AHandlerMayReplaceItselfWhileItRuns) {
  ErrorPath errors;
  int calls = 0;
  errors.install([&](const PcError&) {
    ++calls;
    // The replacement happens before this handler has returned. Its own Retry must still answer
    // the current raise; the new handler's Ignore counts only from the next one, which keeps calls
    // at 1.
    errors.install([](const PcError&) { return ErrorAction::Ignore; });
    return ErrorAction::Retry;
  });
  EXPECT_EQ(errors.raise(PcError(57)), ErrorAction::Retry);
  EXPECT_EQ(errors.raise(PcError(57)), ErrorAction::Ignore);
  EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace quorbit::pc
