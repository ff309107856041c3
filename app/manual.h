#pragma once
// Where the program's manual is: installed beside the program
// (<prefix>/share/tarsk/manual.md for <prefix>/bin/tarsk), else the source
// tree's docs/manual.md for a program run from its build folder.
#include <string>

// The manual's path; empty when there is none.
std::string ManualPath();
