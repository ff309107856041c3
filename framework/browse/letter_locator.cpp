/*
 * Drives a browse's letter locator from the keyboard. HandleKey first steps the selection one row
 * when the list has rows, then compares the typed character with the first character of the free
 * element. A match keeps things as they are; a mismatch stores the typed character in the free
 * element. EnableControl greys out the locator's control while the list is empty.
 */
#include "framework/browse/letter_locator.h"

#include <string>

#include "framework/browse/browse_class.h"
#include "runtime/core/text.h"
#include "runtime/core/queue.h"
#include "runtime/ui/event.h"
#include "runtime/ui/properties.h"
#include "runtime/ui/window.h"

void BrowseLocator::EnableControl(bool hasRows) {
  // A control number of 0 means the locator has no control of its own.
  if (CONTROL == 0) return;
  if (rt::Window* w = rt::topWindow()) w->set(CONTROL, rt::prop::Disabled, hasRows ? 0 : 1);
}

void LetterLocator::Init(std::int32_t control, const rt::AnyRef& freeElement, std::uint8_t noCase,
                         BrowseClass& browse) {
  FREEELEMENT = freeElement;
  CONTROL = control;
  NOCASE = noCase;
  VIEWMANAGER = &browse;
}

void LetterLocator::Kill() { FREEELEMENT = rt::AnyRef(); }

bool LetterLocator::HandleKey() {
  // No character, as for a function key, leaves the key to others.
  const std::string typed = rt::keyChar() > 0 ? rt::utf8Of(static_cast<char32_t>(rt::keyChar())) : std::string();
  if (typed.empty() || !VIEWMANAGER) return false;
  bool answer = false;
  // The step happens before the comparison, so the comparison reads the row just moved to; its
  // result is the answer when that row still matches.
  if (VIEWMANAGER->LISTQUEUE && VIEWMANAGER->LISTQUEUE->count() > 0) {
    answer = true;
    VIEWMANAGER->ScrollRow(rt::event::ScrollDown);
    VIEWMANAGER->CopyFromRow();
  }
  // A number compares by the first character of its text.
  const rt::Value value = FREEELEMENT.get();
  const std::string text = value.isText() ? value.text() : value.toText();
  const std::string_view first = text.empty() ? std::string_view(" ") : rt::cutText(text, 1);
  const bool same = NOCASE ? rt::equalsNoCase(first, typed) : first == typed;
  if (same) return answer;
  // On a mismatch the typed character replaces the free element, and the key counts as handled.
  FREEELEMENT.set(rt::Value(typed));
  return true;
}
