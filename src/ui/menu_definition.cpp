// The menu definition lines: a menu is its title line, its item lines and
// one empty line; an empty line where a title is expected ends the table.
// Each line holds the label ("&" before the hot letter) and the message
// text, separated by a comma. ReadMenus parses them at start-up.
#include "ui/menus.h"

namespace quorbit {

std::string_view MenuDefinitionLines() {
  static constexpr std::string_view kLines =
      " &General, General Options\n"
      " &Help, Display Help Index\n"
      " &Calendar, Display 6 Month Calendar\n"
      " dos-command &Line, Execute DOS-Command\n"
      " dos-&Shell, Call COMMAND.COM\n"
      " &Quit, End Program\n"
      "\n"
      " &Convert, Change Bases\n"
      " &Calculate base, Change Bases\n"
      " &Ascii list, ASCII Character Lists\n"
      " &Scan codes, Function Key Scan Codes\n"
      " &Byte coder, Code an Attribute Byte\n"
      "\n"
      " &Settings, Change Program Settings\n"
      " &Color scheme, Change Colors\n"
      " &Mouse speed, Select Mouse Speed\n"
      "\n"
      " F1 Help, Display Help Index\n"
      "\n"
      " F2 Quit, End Program\n"
      "\n"
      "\n";
  return kLines;
}

}  // namespace quorbit
