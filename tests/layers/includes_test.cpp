// The rooms of src/ point down only. This reads every include of the sources
// and fails on one that reaches a room its file may not see. The build guards
// the same thing (each room compiles against a view of the rooms below it,
// made from the same table); this test names the offending line.
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "layer_table.h"
#include "support/test_paths.h"

namespace {

namespace fs = std::filesystem;

// What each room may include, itself included: the layer table the build
// makes the rooms from.
const std::map<std::string, std::set<std::string>>& Allowed() { return quorbit::test::kLayerTable; }

// The room an include names ("ui/boxes.h" -> "ui"), or nothing for a system
// header or a file of the same folder.
std::optional<std::string> RoomOf(const std::string& include) {
  auto slash = include.find('/');
  if (slash == std::string::npos) return std::nullopt;
  return include.substr(0, slash);
}

// Why the include of a file in room is forbidden, or "" when it is allowed.
std::string Violation(const std::string& room, const std::string& include) {
  auto rules = Allowed().find(room);
  if (rules == Allowed().end()) return {};  // main.cpp and anything outside the rooms
  auto target = RoomOf(include);
  if (!target || Allowed().count(*target) == 0) return {};
  if (rules->second.count(*target)) return {};
  return room + " may not include " + include;
}

// The quoted includes of one source text.
std::vector<std::string> Includes(std::istream& in) {
  static const std::regex line(R"(^\s*#\s*include\s*"([^"]+)\")");
  std::vector<std::string> found;
  std::string text;
  std::smatch match;
  while (std::getline(in, text))
    if (std::regex_search(text, match, line)) found.push_back(match[1]);
  return found;
}

TEST(Layers, TheRulesCatchAnUpwardInclude) {
  struct Case {
    std::string room, include;
    bool forbidden;
  };
  const Case cases[] = {
      {"pc", "term/terminal.h", true},   {"pc", "shared/context.h", true},
      {"term", "shared/context.h", true},   {"term", "ui/screen.h", true},
      {"shared", "ui/screen.h", true},      {"help", "ui/screen.h", true},
      {"help", "program/startup.h", true},  {"help", "tools/calculator.h", true},
      {"ui", "program/dispatcher.h", true}, {"ui", "tools/convert_base.h", true},
      {"tools", "program/startup.h", true}, {"tools", "term/terminal.h", true},
      {"program", "term/terminal.h", true}, {"shared", "pc/pc.h", false},
      {"help", "shared/context.h", false},  {"ui", "help/help.h", false},
      {"tools", "ui/dialogs.h", false},  {"program", "tools/calculator.h", false},
      {"term", "pc/video.h", false},     {"pc", "pc/video.h", false},
      {"authoring", "shared/context.h", true}, {"authoring", "ui/screen.h", true},
      {"help", "authoring/compiler.h", true}, {"authoring", "document/document_format.h", false},
      {"helpview", "term/cp437.h", true},    {"helpview", "ui/boxes.h", true},
      {"helpview", "program/program.h", true},  {"help", "helpview/menu.h", true},
      {"helpview", "help/viewer.h", false},  {"helpview", "shared/context.h", false},
      {"web", "term/key_table.h", true},     {"web", "ui/screen.h", true},
      {"pc", "web/page.h", true},            {"term", "web/key_map.h", true},
      {"web", "pc/video.h", false},
      {"options", "pc/pc.h", true},          {"helpview", "options/option_parser.h", false},
      {"program", "options/option_parser.h", true},
      {"authoring", "help/viewer.h", true},   {"authoring", "document/document.h", false},
      {"document", "help/viewer.h", true},    {"document", "shared/context.h", true},
      {"document", "authoring/compiler.h", true}, {"document", "pc/dos.h", false},
      {"help", "document/document.h", false}, {"helpview", "document/document.h", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(!Violation(c.room, c.include).empty(), c.forbidden)
        << c.room << " including " << c.include;
}

TEST(Layers, APlantedIncludeIsFoundInASourceText) {
  std::istringstream source(
      "#include <string>\n"
      "#include \"help/help.h\"\n"
      "  #  include \"program/dispatcher.h\"  // the wrong way\n");
  std::vector<std::string> violations;
  for (const std::string& include : Includes(source))
    if (auto why = Violation("ui", include); !why.empty()) violations.push_back(why);
  EXPECT_EQ(violations, std::vector<std::string>{"ui may not include program/dispatcher.h"});
}

TEST(Layers, NoRoomOfTheSourcesIncludesUpward) {
  const fs::path src = fs::path(quorbit::test::TestPath("QUORBIT_SOURCE_DIR")) / "src";
  ASSERT_TRUE(fs::is_directory(src)) << src;
  std::vector<std::string> violations;
  int files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(src)) {
    if (!entry.is_regular_file()) continue;
    const fs::path rel = fs::relative(entry.path(), src);
    if (rel.begin() == rel.end() || std::next(rel.begin()) == rel.end()) continue;  // main.cpp
    const std::string room = rel.begin()->string();
    std::ifstream in(entry.path());
    ++files;
    for (const std::string& include : Includes(in))
      if (auto why = Violation(room, include); !why.empty())
        violations.push_back(rel.string() + ": " + why);
  }
  EXPECT_GT(files, 0);
  for (const std::string& v : violations) ADD_FAILURE() << v;
  for (const auto& [room, rules] : Allowed())
    EXPECT_TRUE(fs::is_directory(src / room)) << "the room " << room << " is missing";
}

}  // namespace
