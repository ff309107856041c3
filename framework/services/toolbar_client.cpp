/*
 * Shared toolbar behaviour for forms and browse lists. TakeCommonButton maps the accepted toolbar
 * press to the help key or to an accepted event for the window's own Insert, Change or Delete.
 * FollowButton copies the disabled state of a window button onto a toolbar button.
 */
#include "framework/services/toolbar_client.h"

#include "framework/services/toolbar_buttons.h"
#include "runtime/ui/event.h"
#include "runtime/ui/window.h"

void ToolbarClient::TakeCommonButton() {
  switch (rt::acceptedControl()) {
    case TbHelp: rt::pressKey(TbHelpKey); break;
    case TbInsert: if (INSERTBUTTON) rt::postToThread(0, rt::event::Accepted, INSERTBUTTON); break;
    case TbChange: if (CHANGEBUTTON) rt::postToThread(0, rt::event::Accepted, CHANGEBUTTON); break;
    case TbDelete: if (DELETEBUTTON) rt::postToThread(0, rt::event::Accepted, DELETEBUTTON); break;
    default: break;
  }
}

void ToolbarClient::FollowButton(std::int32_t toolbarButton, std::int32_t ownButton) {
  rt::Window* window = rt::topWindow();
  if (!window) return;
  if (ownButton == 0 || window->get(ownButton, rt::prop::Disabled).toInteger() != 0)
    window->disable(toolbarButton);
  else
    window->enable(toolbarButton);
}
