#pragma once
// Long work the user should see as such (a cascade over many records, a
// page being read): while a BusyScope lives, the screen shows the busy
// cursor, however the scope is left. The window layer says how when a
// screen is installed; without a screen a scope does nothing, so the data
// layers can mark their long work without knowing of any screen.
namespace rt {

// Shows (true) or ends (false) the busy indication; null for none.
using BusyIndicator = void (*)(bool busy);
void setBusyIndicator(BusyIndicator indicator);

class BusyScope {
 public:
  BusyScope();
  ~BusyScope();
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;
};

}  // namespace rt
