#pragma once
// Makes the controls of one window follow the window when it is resized:
// records each control's initial rectangle and gives it a positional and a
// resize strategy, works out which control contains which, and on every
// size change computes the new rectangles from the initial ones and the
// ratio of new to initial size, containers first, then their contents.
// Coordinates are the window model's dialog units; computed coordinates are
// rounded to the nearest whole unit, halves away from zero.
//
// A prompt goes with the control it labels (the next control, beside it in
// the same container): it keeps its size and its offset from that control,
// so that a label never drifts away from its entry.
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "runtime/ui/window_definition.h"

namespace rt {
class Window;
}

struct ResizeRect {
  std::int32_t XPOS = 0;
  std::int32_t YPOS = 0;
  std::int32_t WIDTH = 0;
  std::int32_t HEIGHT = 0;
  friend bool operator==(const ResizeRect&, const ResizeRect&) = default;
};

struct ResizeWindowState {
  ResizeRect RECT;
  std::uint8_t MAXIMIZED = 0;
  std::uint8_t ICONIZED = 0;
};

struct ResizeControlEntry {
  std::int32_t ID = 0;
  std::int32_t TYPE = 0;
  std::uint8_t HASCHILDREN = 0;
  std::uint16_t POSITIONALSTRATEGY = 0;
  std::uint16_t RESIZESTRATEGY = 0;
  ResizeRect POS;
  std::int32_t PARENTID = 0;
};

struct ResizeMoveEntry {
  std::int32_t PRIORITY = 0;
  std::int32_t CONTROLID = 0;
  std::int32_t TYPE = 0;
  ResizeRect BEFORE;
  ResizeRect AFTER;
};

// Positional strategies: low byte horizontal, high byte vertical.
namespace resize {
inline constexpr std::uint16_t LockX = 1, FixRight = 2, FixLeft = 3, FixCenterX = 4, FixNearestX = 5;
inline constexpr std::uint16_t LockY = 256, FixBottom = 512, FixTop = 768, FixCenterY = 1024,
                               FixNearestY = 1280;
// Resize strategy bits.
inline constexpr std::uint16_t LockWidth = 1, LockHeight = 2, ConstantRight = 4, ConstantBottom = 8;
}  // namespace resize

class WindowResizer {
 public:
  WindowResizer() = default;
  WindowResizer(const WindowResizer&) = delete;
  WindowResizer& operator=(const WindowResizer&) = delete;
  virtual ~WindowResizer();

  // Override points, in slot order.
  virtual std::int32_t GetParentControl(std::int32_t control);
  virtual void CaptureOriginal();
  virtual void ResizeWindow();
  virtual bool Resize(std::int32_t control);
  virtual void RestoreWindow();
  virtual void SetParents();
  virtual ResizeRect ComputePosition(const ResizeRect& initialParent, const ResizeRect& newParent,
                                     const ResizeControlEntry& control);

  // Works on the calling thread's top window, which must be open.
  void Initialise(std::uint8_t appStrategy, bool setMinimum, bool setMaximum);
  void Release();
  void MoveControl(std::int32_t control, const ResizeRect& rect);
  ResizeRect GetControlRect(std::int32_t control);
  void RestoreControls();
  void ComputeChildren(std::int32_t parent, const ResizeRect& initialParent, const ResizeRect& newParent);
  void SetParent(std::int32_t child, std::int32_t parent);

  // The defaults an application strategy gives a control type (after the
  // drop-list rule): positional strategy, resize strategy.
  static std::pair<std::uint16_t, std::uint16_t> DefaultStrategies(std::uint8_t appStrategy, std::int32_t type);

  std::uint8_t APPSTRATEGY = 0;
  std::uint8_t AUTOTRANSPARENT = 0;
  ResizeWindowState ORIGWIN;
  std::unique_ptr<std::vector<ResizeControlEntry>> CONTROLQUEUE;
  std::uint8_t DEFERMOVES = 0;
  ResizeRect PREVIOUSWIN;
  std::uint8_t RESIZECALLED = 0;
  std::unique_ptr<std::vector<ResizeMoveEntry>> RESIZELIST;

 private:
  rt::Window* window() const;
  ResizeControlEntry* Find(std::int32_t control);
  std::int32_t TypeOf(std::int32_t control) const;

  // Prompts and the controls they label, found by CaptureOriginal.
  void FindLabels();

  int windowId_ = 0;
  int sizeHandler_ = 0;
  std::map<std::int32_t, std::int32_t> labels_;  // prompt -> labelled control
};
