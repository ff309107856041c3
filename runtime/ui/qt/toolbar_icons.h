#pragma once
// The program's own small icons for the toolbar buttons ("VCRFIRST.ICO",
// "FIND.ICO", ...), drawn in code so that they ship inside the program and
// stay sharp at any size.
#include <QIcon>
#include <string>
#include <vector>

namespace rt::qt {

// A null icon for a name the program has no drawing for. The name may be
// given with or without the ".ICO" ending, or as "VCRFIRST_ICO", in any case.
QIcon toolbarIcon(const std::string& name);

// Every name toolbarIcon draws, in the order of the frame's toolbar.
const std::vector<std::string>& toolbarIconNames();

}  // namespace rt::qt
