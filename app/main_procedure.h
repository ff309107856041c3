#pragma once
// The application's first procedure: shows "Initializing Database" while it
// makes the first connection to the database, then runs the application
// frame, starts parent browses on threads of their own and relays the
// frame's toolbar to whichever child window is active.

// Control numbers of the frame's menu bar.
inline constexpr int MenuFile = -1, ItemPrintSetup = -2, ItemExit = -3;
inline constexpr int MenuEdit = -4, ItemCut = -5, ItemCopy = -6, ItemPaste = -7;
inline constexpr int MenuBrowse = -8, ItemBrowseParents = -9;
inline constexpr int MenuWindow = -10, ItemTile = -11, ItemCascade = -12, ItemArrangeIcons = -13;
inline constexpr int MenuHelp = -14, ItemHelpContents = -15, ItemHelpSearch = -16, ItemHelpOnHelp = -17;

// The parent browse that Main starts on a thread of its own when the frame
// opens and each time the user asks for one. Null (the default) in a build
// that has no browse: then nothing is started.
using ParentBrowseProcedure = void (*)();
void SetParentBrowse(ParentBrowseProcedure browse);
ParentBrowseProcedure ParentBrowse();

// Runs on the program's first thread; sets GlobalResponse to its result.
void Main();
