#pragma once
// A small form procedure over the family child table, set up the way the
// program's own forms are: update file, history of the name field, Cancel
// as a close button, OK, a toolbar client, and the relation to the
// grandchildren (restrict on delete). Runs on the calling 4GL thread.
#include <array>
#include <cstddef>

#include "framework/services/form_toolbar_client.h"
#include "framework/services/toolbar_buttons.h"
#include "framework/window/window_manager.h"
#include "runtime/ui/window.h"
#include "tests/framework/data/family_fixture.h"

namespace fwtest {

// Control numbers of the form.
inline constexpr int NameEntry = 4, CodeEntry = 6, OkButton = 12, CancelButton = 13, HelpButton = 14;

struct ChildFormOptions {
  std::uint8_t request = ChangeRecord;
  bool toolbar = true;
  int cancelAction = -1;  // -1: the default
  int insertAction = -1;
  int deleteAction = -1;
};

class ChildForm : public WindowManager {
 public:
  ChildForm(Family& family, ErrorManager& errors, std::span<std::byte> history, ChildFormOptions options)
      : family_(family), errors_(errors), history_(history), options_(options) {}

  ErrorLevel Init() override;
  ErrorLevel Kill() override;

  bool windowOpened = false;
  std::int32_t navigation = 0;

 private:
  rt::WindowDefinition definition();

  Family& family_;
  ErrorManager& errors_;
  std::span<std::byte> history_;
  ChildFormOptions options_;
  std::unique_ptr<rt::Window> window_;
  ToolbarManager toolbar_;
  FormToolbarClient client_;
  bool filesOpened_ = false;
};

}  // namespace fwtest
