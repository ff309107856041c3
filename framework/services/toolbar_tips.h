#pragma once
// The toolbar's tool-tip tables, kept as packed static data (a count byte,
// then per entry the control number as unsigned 16-bit little-endian, a
// length byte and the text), and the step that puts a table's tips on the
// frame's toolbar buttons.
#include <string_view>

std::string_view FormInsertTips();
std::string_view FormChangeTips();
std::string_view BrowseTips();

// Sets the tool tip of each toolbar control the table names, on the calling
// thread's window (the frame's toolbar answers for the child windows).
void ApplyTips(std::string_view table);
