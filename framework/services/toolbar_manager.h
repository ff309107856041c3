#pragma once
// A window procedure's toolbar dispatcher: keeps the window's toolbar
// clients (its form, each of its browse lists) ordered by control number
// and routes every toolbar press to the one that is current.
#include <cstdint>
#include <memory>
#include <vector>

#include "framework/services/toolbar_client.h"

struct ToolbarClientEntry {
  std::int32_t ID = 0;  // the client's control number; -1 for a form
  ToolbarClient* ITEM = nullptr;
};

class ToolbarManager {
 public:
  ToolbarManager() = default;
  ToolbarManager(const ToolbarManager&) = delete;
  ToolbarManager& operator=(const ToolbarManager&) = delete;
  virtual ~ToolbarManager() = default;

  // Override points, in slot order.
  virtual void ShowButtons();
  virtual void Release();
  virtual void TakeAccepted(std::int32_t* navigationRequest, ToolbarWindow& window);

  void Initialise();
  void AddClient(ToolbarClient& client, std::int32_t control);
  // A control number activates that client; 0 lets every client that can
  // take the toolbar activate itself in turn, and the last one stays current.
  void SelectClient(std::int32_t control);
  // The current client, nullptr when none has been selected yet.
  ToolbarClient* Current() const { return current_; }

  std::unique_ptr<std::vector<ToolbarClientEntry>> LIST;

 private:
  ToolbarClient* current_ = nullptr;
};
