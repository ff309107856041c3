#pragma once
// The toolbar client of a form procedure: while inserting or changing, the
// navigation buttons save the record and move on (the window carries the
// move out after the save); for any other request the toolbar is idle.
#include <cstdint>

#include "framework/services/toolbar_client.h"

class FormToolbarClient : public ToolbarClient {
 public:
  void ShowButtons() override;
  void Activate() override;
  bool TryActivate() override;
  void TakeButton(std::int32_t* navigationRequest, ToolbarWindow& window) override;

  std::uint8_t REQUEST = 0;
  std::uint8_t HISTORY = 0;
};
