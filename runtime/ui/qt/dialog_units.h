#pragma once
// Converts the dialog units that window definitions use into pixels and
// back, from the metrics of the window's dialog font: a horizontal unit is
// a quarter of the font's average character width, a vertical unit an
// eighth of its height.
#include <QFont>
#include <QRect>

#include "runtime/ui/window_definition.h"

namespace rt::qt {

// The font a window definition asks for, or the nearest this system has.
QFont dialogFont(const FontDefinition& font);

class DialogUnits {
 public:
  explicit DialogUnits(const QFont& font);
  DialogUnits(int averageCharWidth, int height) : charWidth_(averageCharWidth), charHeight_(height) {}

  int toPixelsX(int units) const;
  int toPixelsY(int units) const;
  int toUnitsX(int pixels) const;
  int toUnitsY(int pixels) const;
  QRect toPixels(const Rect& rect) const;

  int averageCharWidth() const { return charWidth_; }
  int charHeight() const { return charHeight_; }

 private:
  int charWidth_;
  int charHeight_;
};

}  // namespace rt::qt
