#pragma once
// The letter locator: a typed character steps the selection to the next
// record when its free element begins with that character, and otherwise
// restarts the list at the first record whose free element is at or after
// the character. Pressing one letter again and again thus walks through the
// records that begin with it.
#include <cstdint>

#include "framework/browse/browse_locator.h"
#include "runtime/core/any_ref.h"

class LetterLocator : public BrowseLocator {
 public:
  void Init(std::int32_t control, const rt::AnyRef& freeElement, std::uint8_t noCase, BrowseClass& browse);

  void Kill() override;
  bool HandleKey() override;

  BrowseClass* VIEWMANAGER = nullptr;
  rt::AnyRef FREEELEMENT;
  std::uint8_t NOCASE = 0;
};
