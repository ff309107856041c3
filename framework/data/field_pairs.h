#pragma once
// Lists of bound variable pairs that let the framework treat a set of fields
// as one unit: copy, clear or compare all pairs in one call. FieldPairs
// binds (left, right); BufferedPairs adds a private remembered value to each
// pair, so a value can be compared or restored later (linking fields of a
// relation, range limits of a view).
#include <memory>
#include <vector>

#include "runtime/core/any_ref.h"
#include "runtime/core/variable.h"

struct FieldPair {
  rt::AnyRef LEFT;
  rt::AnyRef RIGHT;
};

class FieldPairs {
 public:
  FieldPairs() = default;
  FieldPairs(const FieldPairs&) = delete;
  FieldPairs& operator=(const FieldPairs&) = delete;
  virtual ~FieldPairs() = default;

  virtual void AddPair(const rt::AnyRef& left, const rt::AnyRef& right);

  virtual void Init();
  virtual void Kill();

  // True when every LEFT equals its RIGHT; true for an empty list.
  bool Equal() const;
  bool EqualLeftRight() const { return Equal(); }
  void ClearLeft();
  void ClearRight();
  void AssignLeftToRight();
  void AssignRightToLeft();

  std::size_t Count() const { return LIST ? LIST->size() : 0; }

  std::unique_ptr<std::vector<FieldPair>> LIST;  // null before Init and after Kill
};

struct BufferedPair {
  rt::AnyRef LEFT;
  rt::AnyRef RIGHT;
  rt::Variable BUFFER;  // same type as RIGHT, owned by the entry
};

class BufferedPairs : public FieldPairs {
 public:
  // Binds the pair and makes BUFFER a blank value of RIGHT's type; RIGHT
  // itself keeps its value.
  void AddPair(const rt::AnyRef& left, const rt::AnyRef& right) override;

  void Init() override;
  void Kill() override;

  bool EqualLeftBuffer() const;
  bool EqualRightBuffer() const;
  void AssignLeftToBuffer();
  void AssignRightToBuffer();
  void AssignBufferToLeft();
  void AssignBufferToRight();

  // The entries with their buffers. LIST mirrors LEFT and RIGHT of each entry
  // so that the inherited operations see the same pairs.
  std::unique_ptr<std::vector<BufferedPair>> REALLIST;
};
