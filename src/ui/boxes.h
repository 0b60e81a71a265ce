#pragma once
// Message boxes and prompts.
#include <string>
#include <string_view>

#include "shared/context.h"

namespace quorbit {

// wait 0: draw and return; wait 2: wait for a key or button, discard it and
// restore the screen. column/row 0 centre the box.
void ShowMessage(Context& ctx, std::string_view text, int wait, int column, int row);
// 1 Yes, 2 No, 0 cancelled; defaultButton is left at the last focus.
int AskYesNo(Context& ctx, std::string_view question, int& defaultButton);
// layout: "[" text lines "][" buttons "]", each list split by "|".
void AlertBox(Context& ctx, std::string_view layout, int& defaultButton, int& result);
void EditField(Context& ctx, std::string& text, int width, int column, int row, int mode,
               int& cursor, int foreground, int background, int eventMode);
std::string PromptLine(Context& ctx, std::string_view prompt, int width, int mode,
                       std::string& text);

}  // namespace quorbit
