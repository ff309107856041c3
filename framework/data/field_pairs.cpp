/*
 * Keeps lists of bound variable references and applies one operation to every pair. Init must come
 * first: before it and after Kill the lists are null, AddPair adds nothing, every equality test
 * returns true, and the clear and assign calls do nothing. BufferedPairs keeps its own REALLIST of
 * pairs with buffers and also hands each pair to the base LIST, so the inherited operations cover
 * the same pairs.
 */
#include "framework/data/field_pairs.h"

#include <algorithm>

void FieldPairs::Init() {
  // Kill comes first, so a second Init starts from an empty list rather than adding to the earlier
  // pairs.
  Kill();
  LIST = std::make_unique<std::vector<FieldPair>>();
}

void FieldPairs::Kill() { LIST.reset(); }

void FieldPairs::AddPair(const rt::AnyRef& left, const rt::AnyRef& right) {
  if (LIST) LIST->push_back({left, right});
}

bool FieldPairs::Equal() const {
  if (!LIST) return true;
  return std::all_of(LIST->begin(), LIST->end(),
                     [](const FieldPair& p) { return p.LEFT.compare(p.RIGHT) == 0; });
}

void FieldPairs::ClearLeft() {
  if (LIST) for (auto& p : *LIST) p.LEFT.clear();
}

void FieldPairs::ClearRight() {
  if (LIST) for (auto& p : *LIST) p.RIGHT.clear();
}

void FieldPairs::AssignLeftToRight() {
  if (LIST) for (auto& p : *LIST) p.RIGHT.assign(p.LEFT);
}

void FieldPairs::AssignRightToLeft() {
  if (LIST) for (auto& p : *LIST) p.LEFT.assign(p.RIGHT);
}

void BufferedPairs::Init() {
  // This Kill is BufferedPairs::Kill, so both lists are dropped before the base Init makes a new
  // LIST.
  Kill();
  FieldPairs::Init();
  REALLIST = std::make_unique<std::vector<BufferedPair>>();
}

void BufferedPairs::Kill() {
  REALLIST.reset();
  FieldPairs::Kill();
}

void BufferedPairs::AddPair(const rt::AnyRef& left, const rt::AnyRef& right) {
  // When REALLIST is null this returns before the base AddPair, so neither list gains the pair.
  if (!REALLIST) return;
  // A fresh variable of the right's type is the type's blank, so the right
  // variable never has to be cleared and restored to make one.
  REALLIST->push_back({left, right, rt::Variable::like(right)});
  FieldPairs::AddPair(left, right);
}

namespace {
template <typename Test>
bool every(const std::unique_ptr<std::vector<BufferedPair>>& list, Test test) {
  // A null list counts as all equal, as FieldPairs::Equal does.
  return !list || std::all_of(list->begin(), list->end(), test);
}
}  // namespace

bool BufferedPairs::EqualLeftBuffer() const {
  return every(REALLIST, [](BufferedPair& p) { return p.LEFT.compare(p.BUFFER.ref()) == 0; });
}

bool BufferedPairs::EqualRightBuffer() const {
  return every(REALLIST, [](BufferedPair& p) { return p.RIGHT.compare(p.BUFFER.ref()) == 0; });
}

void BufferedPairs::AssignLeftToBuffer() {
  if (REALLIST) for (auto& p : *REALLIST) p.BUFFER.ref().assign(p.LEFT);
}

void BufferedPairs::AssignRightToBuffer() {
  if (REALLIST) for (auto& p : *REALLIST) p.BUFFER.ref().assign(p.RIGHT);
}

void BufferedPairs::AssignBufferToLeft() {
  if (REALLIST) for (auto& p : *REALLIST) p.LEFT.assign(p.BUFFER.ref());
}

void BufferedPairs::AssignBufferToRight() {
  if (REALLIST) for (auto& p : *REALLIST) p.RIGHT.assign(p.BUFFER.ref());
}
