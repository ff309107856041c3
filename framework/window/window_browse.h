#pragma once
// What a window procedure asks of each browse list it runs: events, resets,
// alert keys, re-reading the selected row, and the end of the procedure.
// The browse list implements it; the window knows browses only through it.
#include <cstdint>

class WindowBrowse {
 public:
  virtual ~WindowBrowse() = default;

  virtual void HandleEvent() = 0;
  // True when the browse must be reloaded (its list size or range changed).
  virtual bool LimitsChanged() = 0;
  virtual bool ApplySort(std::uint8_t force) = 0;
  virtual void RefreshControls() = 0;
  virtual void RereadCurrent() = 0;
  virtual void SetupListControl() = 0;
  virtual void Kill() = 0;
  // The window was opened to select a record.
  virtual void SetSelecting(std::uint8_t selecting) = 0;
};

// A drop list fed from a file; no procedure of this program has one, but a
// window forwards events and resets to any it is given.
class WindowFileDrop {
 public:
  virtual ~WindowFileDrop() = default;
  virtual void TakeEvent() = 0;
  virtual void ResetQueue(std::uint8_t force) = 0;
  virtual void Kill() = 0;
};
