#pragma once
// What a browse asks of the locator of a sort order: hooks called at fixed
// points of the browse's life, and the keys of the list it may take to
// move the browse to a record by typing. A locator with nothing to do at a
// hook leaves it as it is here.
#include <cstdint>

class BrowseClass;

class BrowseLocator {
 public:
  BrowseLocator() = default;
  BrowseLocator(const BrowseLocator&) = delete;
  BrowseLocator& operator=(const BrowseLocator&) = delete;
  virtual ~BrowseLocator() = default;

  // Override points, in slot order.
  virtual void Kill() {}
  // After a relocation that the locator's own control started.
  virtual void AfterLocate() {}
  // After every scroll, and when the locator's order becomes the current one.
  virtual void SyncToRow() {}
  virtual void RegisterKeys(std::int32_t /*listControl*/) {}
  // The locator's control was accepted; true when the browse must restart
  // at the free element.
  virtual bool HandleAccepted() { return false; }
  // A key the browse does not take itself; true when the browse must
  // restart at the free element.
  virtual bool HandleKey() = 0;
  virtual void Refresh() { SyncToRow(); }

  // Disables the locator's control while the list has no rows.
  void EnableControl(bool hasRows);

  std::int32_t CONTROL = 0;
};
