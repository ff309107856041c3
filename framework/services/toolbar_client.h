#pragma once
// One client of a window's toolbar: a form or a browse list. It sets the
// frame toolbar's enabled states and tips to match what it can do, and turns
// a toolbar press into an action of its own window.
#include <cstdint>

#include "framework/services/toolbar_targets.h"

class ToolbarClient {
 public:
  ToolbarClient() = default;
  ToolbarClient(const ToolbarClient&) = delete;
  ToolbarClient& operator=(const ToolbarClient&) = delete;
  virtual ~ToolbarClient() = default;

  // Override points, in slot order.
  virtual void ShowButtons() = 0;
  virtual void Activate() = 0;
  virtual bool TryActivate() = 0;
  // navigationRequest may be null (the window keeps no pending request).
  virtual void TakeButton(std::int32_t* navigationRequest, ToolbarWindow& window) = 0;

  // Help, and the presses of the window's own Insert, Change and Delete.
  void TakeCommonButton();

  std::int32_t CONTROL = 0;
  std::int32_t HELPBUTTON = 0;
  std::int32_t INSERTBUTTON = 0;
  std::int32_t CHANGEBUTTON = 0;
  std::int32_t DELETEBUTTON = 0;
  std::int32_t SELECTBUTTON = 0;

 protected:
  // Toolbar button `toolbarButton` is usable only when the window's own
  // button exists and is enabled.
  static void FollowButton(std::int32_t toolbarButton, std::int32_t ownButton);
};
