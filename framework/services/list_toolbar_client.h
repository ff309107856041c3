#pragma once
// The toolbar client of a browse list: the navigation buttons scroll the
// list, Insert/Change/Delete press the browse's own buttons, Select
// completes the selection and closes the window.
#include <cstdint>

#include "framework/services/toolbar_client.h"

class ListToolbarClient : public ToolbarClient {
 public:
  void ShowButtons() override;
  void Activate() override;
  // Accepts only while the browse's list is visible (e.g. its tab is the
  // selected one).
  bool TryActivate() override;
  void TakeButton(std::int32_t* navigationRequest, ToolbarWindow& window) override;

  ToolbarListTarget* BROWSE = nullptr;
};
