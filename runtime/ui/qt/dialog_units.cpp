#include "runtime/ui/qt/dialog_units.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <algorithm>

namespace rt::qt {
namespace {

int divideRounded(long long numerator, long long denominator) {
  if (denominator <= 0) return 0;
  long long half = denominator / 2;
  return static_cast<int>(numerator >= 0 ? (numerator + half) / denominator
                                         : -((-numerator + half) / denominator));
}

}  // namespace

QFont dialogFont(const FontDefinition& definition) {
  // The classic dialog fonts are bitmap fonts that this system does not
  // have; the desktop's own sans-serif font of the same size stands in.
  QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  QString family = QString::fromStdString(definition.name);
  if (!family.isEmpty() && family != QLatin1String("MS Sans Serif") &&
      family != QLatin1String("MS Shell Dlg")) {
    font.setFamily(family);
  }
  font.setPointSize(definition.size > 0 ? definition.size : 8);
  return font;
}

DialogUnits::DialogUnits(const QFont& font) {
  QFontMetrics metrics(font);
  // Averaged over the alphabet, as dialog templates have always measured it;
  // averageCharWidth() of scalable fonts is often far off.
  static const QString alphabet =
      QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  charWidth_ = std::max(1, (metrics.horizontalAdvance(alphabet) / 26 + 1) / 2);
  charHeight_ = std::max(1, metrics.height());
}

int DialogUnits::toPixelsX(int units) const { return divideRounded(1LL * units * charWidth_, 4); }
int DialogUnits::toPixelsY(int units) const { return divideRounded(1LL * units * charHeight_, 8); }
int DialogUnits::toUnitsX(int pixels) const { return divideRounded(4LL * pixels, charWidth_); }
int DialogUnits::toUnitsY(int pixels) const { return divideRounded(8LL * pixels, charHeight_); }

QRect DialogUnits::toPixels(const Rect& rect) const {
  return QRect(toPixelsX(rect.x), toPixelsY(rect.y), toPixelsX(rect.width), toPixelsY(rect.height));
}

}  // namespace rt::qt
