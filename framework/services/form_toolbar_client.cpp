/*
 * Sets the top window's toolbar for a form and routes its button presses. REQUEST 1 loads the
 * insert tips and REQUEST 2 the change tips; each switches buttons on and off and follows Help and
 * HISTORY. Any other value switches buttons off and only redraws. Insert or navigation presses are
 * handed back and the window is told the action completed; any other press goes to common
 * handling.
 */
#include "framework/services/form_toolbar_client.h"

#include "framework/services/toolbar_buttons.h"
#include "framework/services/toolbar_tips.h"
#include "runtime/ui/event.h"
#include "runtime/ui/window.h"

namespace {
void redisplayToolbar(rt::Window& window) {
  for (std::int32_t button = TbFirst; button <= TbLast; ++button) window.display(button);
}
}  // namespace

void FormToolbarClient::ShowButtons() {
  rt::Window* window = rt::topWindow();
  // Without a top window, nothing is changed.
  if (!window) return;
  switch (REQUEST) {
    case 1:
      window->enable(TbDown);
      window->enable(TbInsert);
      window->disable(TbChange, TbPageUp);
      window->disable(TbUp, TbQuery);
      break;
    case 2:
      window->enable(TbBottom, TbUp);
      window->enable(TbInsert);
      window->disable(TbChange, TbSelect);
      break;
    default:
      window->disable(TbInsert, TbHistory);
      redisplayToolbar(*window);
      return;
  }
  FollowButton(TbHelp, HELPBUTTON);
  if (HISTORY)
    window->enable(TbHistory);
  else
    window->disable(TbHistory);
  redisplayToolbar(*window);
}

void FormToolbarClient::Activate() {
  if (REQUEST == 1) ApplyTips(FormInsertTips());
  if (REQUEST == 2) ApplyTips(FormChangeTips());
  ShowButtons();
}

bool FormToolbarClient::TryActivate() {
  Activate();
  return true;
}

void FormToolbarClient::TakeButton(std::int32_t* navigationRequest, ToolbarWindow& window) {
  std::int32_t accepted = rt::acceptedControl();
  if (accepted == TbInsert || (accepted >= TbBottom && accepted <= TbUp)) {
    // A null pointer is allowed: the window is still told, and only the request goes unreported.
    if (navigationRequest) *navigationRequest = accepted;
    window.PostCompleted();
    return;
  }
  TakeCommonButton();
}
