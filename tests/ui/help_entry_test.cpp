#include "help/help.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/harness.h"
#include "support/screen_reader.h"
#include "support/work_dir.h"

namespace quorbit {
namespace {

using test::Machine;
using test::Outcome;

class HelpEntryTest : public ::testing::Test {
 protected:
  HelpEntryTest() {
    m.useDefaults();
    // The program's trap: it must never hear of the help entry's failures.
    m.pc.errors.install([this](const pc::PcError& e) {
      trapped.push_back(e.number);
      return pc::ErrorAction::Ignore;
    });
    for (int i = 0; i < 25 * 80; ++i)
      m.pc.video.page(0)[i] = pc::MakeCell(static_cast<std::uint8_t>('A' + i % 26), 0x1E);
    screen.assign(m.pc.video.page(0), m.pc.video.page(0) + 25 * 80);
  }
  ~HelpEntryTest() override {
    // A read-only document must not keep its directory from going.
    std::error_code ignored;
    std::filesystem::permissions(dir_.file("QUORBIT.HYP"), std::filesystem::perms::owner_all, ignored);
  }

  void WriteDocument() {
    std::ofstream out(dir_.file("QUORBIT.HYP"), std::ios::binary);
    out << "not yet a document";
  }
  int Show(int resultIn) {
    int result = resultIn;
    EXPECT_EQ(m.run([&] { ShowHelp(m.ctx, "QUORBIT.HYP", 11, result); }), Outcome::Returned);
    return result;
  }
  void ExpectNothingDrawnNothingTrapped() {
    EXPECT_EQ(std::vector<std::uint16_t>(m.pc.video.page(0), m.pc.video.page(0) + 25 * 80), screen);
    EXPECT_TRUE(trapped.empty());
    EXPECT_EQ(m.pc.dos.openFiles(), 0);
  }
  // The program's trap is in place again after the call.
  void ExpectTrapBack() {
    trapped.clear();
    m.pc.errors.raise(pc::PcError(61));
    EXPECT_EQ(trapped, std::vector<int>{61});
    trapped.clear();
  }

  test::WorkDir dir_;
  Machine m;
  std::vector<int> trapped;
  std::vector<std::uint16_t> screen;
};

TEST_F(HelpEntryTest, MissingDocumentIsFileNotFoundAndIsNotCreated) {
  for (int mode : {0, -99}) {
    EXPECT_EQ(Show(mode), 53) << mode;
    ExpectNothingDrawnNothingTrapped();
    EXPECT_FALSE(std::filesystem::exists(dir_.file("QUORBIT.HYP"))) << mode;
    ExpectTrapBack();
  }
}

TEST_F(HelpEntryTest, DocumentThatOpensCannotBeShownYet) {
  WriteDocument();
  for (int mode : {0, -99}) {
    EXPECT_EQ(Show(mode), -1) << mode;
    ExpectNothingDrawnNothingTrapped();
    ExpectTrapBack();
  }
}

TEST_F(HelpEntryTest, ReadOnlyDocumentOpensOnlyForReading) {
  WriteDocument();
  ::chmod((dir_.file("QUORBIT.HYP")).c_str(), 0444);
  EXPECT_EQ(Show(0), 75);  // access denied
  ExpectNothingDrawnNothingTrapped();
  EXPECT_EQ(Show(-99), -1);
  ExpectNothingDrawnNothingTrapped();
  ExpectTrapBack();
}

TEST_F(HelpEntryTest, DeviceFaultComesBackAsTheResult) {
  WriteDocument();
  pc::InjectedFault notReady;
  notReady.deviceErrorCode = 2;
  m.pc.dos.injectFault(notReady);
  EXPECT_EQ(Show(0), 71);  // drive not ready
  ExpectNothingDrawnNothingTrapped();
  ExpectTrapBack();
}

}  // namespace
}  // namespace quorbit
