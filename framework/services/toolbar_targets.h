#pragma once
// What toolbar clients need of the window procedure and of the browse list
// they serve. The window procedure and the browse implement these, so that
// the toolbar depends on neither.
#include <cstdint>

class ToolbarWindow {
 public:
  virtual ~ToolbarWindow() = default;
  // Completes the form: through the select-everything check for an insert
  // or change form, at once otherwise.
  virtual void PostCompleted() = 0;
  // Re-reads the selected row of every browse into the record buffers.
  virtual void UpdateBrowseBuffers() = 0;
  virtual void SetResponse(std::uint8_t response) = 0;
};

class ToolbarListTarget {
 public:
  virtual ~ToolbarListTarget() = default;
  // The list-box control the browse shows its rows in.
  virtual std::int32_t ToolbarListControl() const = 0;
};
