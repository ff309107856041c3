/*
 * Sizes the bytes by the type's numeric width, else the given size (minimum one), and blanks them.
 */
#include "runtime/core/variable.h"

#include <algorithm>

namespace rt {

Variable::Variable(FieldType type, std::size_t size)
    : type_(type), bytes_(numericWidth(type) > 0 ? numericWidth(type) : std::max<std::size_t>(size, 1)) {
  ref().clear();
}

Variable Variable::like(const AnyRef& like) {
  return like.bound() ? Variable(like.type(), like.size()) : Variable(FieldType::Long, 4);
}

}  // namespace rt
