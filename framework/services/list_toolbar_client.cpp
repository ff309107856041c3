/*
 * Drives the frame toolbar for a browse list. ShowButtons sets the top window's toolbar: History
 * always off, and Select, Delete, Change, Insert and Help usable only when the window's own button
 * is. TakeButton turns each navigation press into a scroll event posted to the list control, turns
 * Select into a response that closes the window, and hands any other press to TakeCommonButton.
 */
#include "framework/services/list_toolbar_client.h"

#include "framework/services/toolbar_buttons.h"
#include "framework/services/toolbar_tips.h"
#include "runtime/ui/event.h"
#include "runtime/ui/window.h"

void ListToolbarClient::ShowButtons() {
  rt::Window* window = rt::topWindow();
  if (!window) return;
  window->disable(TbHistory);
  window->enable(TbBottom, TbQuery);
  FollowButton(TbSelect, SELECTBUTTON);
  FollowButton(TbDelete, DELETEBUTTON);
  FollowButton(TbChange, CHANGEBUTTON);
  FollowButton(TbInsert, INSERTBUTTON);
  FollowButton(TbHelp, HELPBUTTON);
}

void ListToolbarClient::Activate() {
  ApplyTips(BrowseTips());
  ShowButtons();
}

bool ListToolbarClient::TryActivate() {
  rt::Window* window = rt::topWindow();
  std::int32_t list = BROWSE ? BROWSE->ToolbarListControl() : CONTROL;
  if (!window || window->get(list, rt::prop::Visible).toInteger() == 0) return false;
  Activate();
  return true;
}

void ListToolbarClient::TakeButton(std::int32_t* /*navigationRequest*/, ToolbarWindow& window) {
  int scroll = 0;
  switch (rt::acceptedControl()) {
    case TbSelect:
      // The browse buffers are updated before the response is set and the window is asked to
      // close.
      window.UpdateBrowseBuffers();
      window.SetResponse(1);
      rt::postToThread(0, rt::event::CloseWindow);
      return;
    case TbBottom: scroll = rt::event::ScrollBottom; break;
    case TbTop: scroll = rt::event::ScrollTop; break;
    case TbPageDown: scroll = rt::event::PageDown; break;
    case TbPageUp: scroll = rt::event::PageUp; break;
    case TbDown: scroll = rt::event::ScrollDown; break;
    case TbUp: scroll = rt::event::ScrollUp; break;
    case TbQuery: scroll = rt::event::Locate; break;
    default: TakeCommonButton(); return;
  }
  rt::postToThread(0, scroll, CONTROL);
}
