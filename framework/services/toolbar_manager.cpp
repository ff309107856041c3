/*
 * Keeps the clients in a vector sorted by control number, plus one current client that ShowButtons
 * and TakeAccepted forward to. Initialise must come first: until LIST exists, AddClient and
 * SelectClient do nothing.
 */
#include "framework/services/toolbar_manager.h"

#include <algorithm>

void ToolbarManager::Initialise() {
  LIST = std::make_unique<std::vector<ToolbarClientEntry>>();
  current_ = nullptr;
}

void ToolbarManager::Release() {
  LIST.reset();
  current_ = nullptr;
}

void ToolbarManager::ShowButtons() {
  if (current_) current_->ShowButtons();
}

void ToolbarManager::TakeAccepted(std::int32_t* navigationRequest, ToolbarWindow& window) {
  if (LIST && !LIST->empty() && current_) current_->TakeButton(navigationRequest, window);
}

void ToolbarManager::AddClient(ToolbarClient& client, std::int32_t control) {
  if (!LIST) return;
  client.CONTROL = control;
  // upper_bound puts a client after any already registered with the same number, so equal numbers
  // keep the order in which they were added.
  auto at = std::upper_bound(LIST->begin(), LIST->end(), control,
                             [](std::int32_t id, const ToolbarClientEntry& e) { return id < e.ID; });
  LIST->insert(at, ToolbarClientEntry{control, &client});
}

void ToolbarManager::SelectClient(std::int32_t control) {
  if (!LIST) return;
  if (control != 0) {
    auto it = std::find_if(LIST->begin(), LIST->end(), [control](const auto& e) { return e.ID == control; });
    if (it == LIST->end()) return;
    current_ = it->ITEM;
    current_->Activate();
    return;
  }
  ToolbarClient* accepted = nullptr;
  // A ListToolbarClient that accepts has already run Activate inside TryActivate. The last
  // accepting client wins, and when none accepts the current client is kept.
  for (const ToolbarClientEntry& entry : *LIST)
    if (entry.ITEM->TryActivate()) accepted = entry.ITEM;
  if (accepted) current_ = accepted;
}
