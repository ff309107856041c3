/*
 * Fetches a window's stored place, then stores it again on CloseWindow and on CloseDown.
 */
#include "app/window_places.h"

#include <string>

#include "app/globals.h"
#include "runtime/ui/window.h"

void KeepPlace(std::string_view procedure, rt::Window& window) {
  INIMgr.Fetch(procedure, window);
  // Copies the name because the handlers can outlive the view's text.
  auto store = [name = std::string(procedure), &window] { INIMgr.Update(name, window); };
  window.registerHandler(rt::event::CloseWindow, store);
  window.registerHandler(rt::event::CloseDown, store);
}
