#pragma once
// A variable the runtime allocates: owns the bytes of one type and size and
// hands out typed references to them. Used where a value "of the same type
// as" another variable has to be kept, such as the remembered value of a
// buffered pair. Moving keeps the bytes where they are, so references made
// before a move stay valid; copying is not offered for that reason.
#include <cstddef>
#include <vector>

#include "runtime/core/any_ref.h"
#include "runtime/core/record_description.h"

namespace rt {

class Variable {
 public:
  // Starts as the type's blank.
  Variable(FieldType type, std::size_t size);
  // Same type and size as what `like` names (a Long if it is unbound);
  // `like` itself is not touched.
  static Variable like(const AnyRef& like);

  Variable(Variable&&) noexcept = default;
  Variable& operator=(Variable&&) noexcept = default;
  Variable(const Variable&) = delete;
  Variable& operator=(const Variable&) = delete;

  AnyRef ref() { return AnyRef(type_, bytes_.data(), bytes_.size()); }
  FieldType type() const { return type_; }
  std::size_t size() const { return bytes_.size(); }

 private:
  FieldType type_;
  std::vector<std::byte> bytes_;
};

}  // namespace rt
