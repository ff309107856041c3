#pragma once
// Whether the program's lists follow what other stations change: on, unless
// the settings file says "LiveLists=0" in its [Preferences] section.
class BrowseClass;

// Makes the browse live when the setting allows; a table that cannot be
// watched leaves the list as it always was, reloaded only when it scrolls or
// its window is reset.
void MakeLiveIfWanted(BrowseClass& browse);
