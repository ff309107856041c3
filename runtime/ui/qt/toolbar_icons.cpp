/*
 * Draws the program's built-in toolbar icons in code: each name maps to a function that paints on
 * a 16 by 16 grid, and toolbarIcon renders the chosen drawing into pixmaps of 16, 24 and 32
 * pixels. Names are matched after normalising case, a trailing .ICO or _ICO and a leading tilde,
 * so one drawing serves each spelling. toolbarIconNames lists the names in the toolbar's order.
 */
#include "runtime/ui/qt/toolbar_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <algorithm>
#include <functional>
#include <map>

#include "runtime/core/text.h"

namespace rt::qt {
namespace {

using Drawing = std::function<void(QPainter&)>;

const QColor kArrow(0, 0, 128);
const QColor kPaper(255, 255, 240);
const QColor kOutline(64, 64, 64);

// All drawings use a 16 x 16 grid; the painter is scaled to the pixmap.
void triangle(QPainter& p, QPointF a, QPointF b, QPointF c) {
  QPainterPath path;
  path.moveTo(a);
  path.lineTo(b);
  path.lineTo(c);
  path.closeSubpath();
  p.fillPath(path, kArrow);
}

// Both triangles span 5 units across and 10 down, from y 3 to 13 with the point at y 8; x is the
// left edge of that box, so rightTriangle(p, 3) has its point at x 8.
void leftTriangle(QPainter& p, double x) { triangle(p, {x, 8}, {x + 5, 3}, {x + 5, 13}); }
void rightTriangle(QPainter& p, double x) { triangle(p, {x + 5, 8}, {x, 3}, {x, 13}); }
void bar(QPainter& p, double x) { p.fillRect(QRectF(x, 3, 2, 10), kArrow); }

void page(QPainter& p) {
  p.setPen(QPen(kOutline, 1));
  p.setBrush(kPaper);
  p.drawRect(QRectF(2.5, 1.5, 10, 13));
  p.setPen(QPen(QColor(160, 160, 160), 1));
  // Rule lines fall at y 4.5, 7, 9.5 and 12; the half-unit offsets put 1-unit lines on whole
  // pixels at 16 pixels.
  for (double y = 4.5; y < 13; y += 2.5) p.drawLine(QPointF(4.5, y), QPointF(10.5, y));
}

const std::map<std::string, Drawing>& drawings() {
  // Built once on first call as a function-local static, so the map exists before any caller uses
  // it.
  static const std::map<std::string, Drawing> all = {
      {"VCRFIRST", [](QPainter& p) { bar(p, 2); leftTriangle(p, 4); leftTriangle(p, 9); }},
      {"VCRPRIOR", [](QPainter& p) { leftTriangle(p, 2); leftTriangle(p, 8); }},
      {"VCRUP", [](QPainter& p) { triangle(p, {8, 3}, {2, 12}, {14, 12}); }},
      {"VCRDOWN", [](QPainter& p) { triangle(p, {8, 13}, {2, 4}, {14, 4}); }},
      {"VCRNEXT", [](QPainter& p) { rightTriangle(p, 3); rightTriangle(p, 9); }},
      {"VCRLAST", [](QPainter& p) { rightTriangle(p, 2); rightTriangle(p, 7); bar(p, 12); }},
      {"FIND",
       [](QPainter& p) {
         p.setPen(QPen(kOutline, 2));
         p.setBrush(QColor(200, 230, 255));
         p.drawEllipse(QRectF(2, 2, 8, 8));
         p.setPen(QPen(QColor(120, 60, 0), 3, Qt::SolidLine, Qt::RoundCap));
         p.drawLine(QPointF(9.5, 9.5), QPointF(14, 14));
       }},
      {"MARK",
       [](QPainter& p) {
         p.setPen(QPen(QColor(0, 128, 0), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
         p.drawPolyline(QPolygonF({QPointF(3, 8), QPointF(6.5, 12), QPointF(13, 3)}));
       }},
      {"INSERT",
       [](QPainter& p) {
         page(p);
         p.fillRect(QRectF(9, 6, 6, 2), QColor(0, 128, 0));
         p.fillRect(QRectF(11, 4, 2, 6), QColor(0, 128, 0));
       }},
      {"EDIT",
       [](QPainter& p) {
         page(p);
         p.setPen(QPen(QColor(200, 140, 0), 3, Qt::SolidLine, Qt::FlatCap));
         p.drawLine(QPointF(14, 3), QPointF(6, 11));
         triangle(p, {6, 11}, {4, 14}, {7, 13});
       }},
      {"DELETE",
       [](QPainter& p) {
         p.setPen(QPen(QColor(192, 0, 0), 2.5, Qt::SolidLine, Qt::RoundCap));
         p.drawLine(QPointF(3, 3), QPointF(13, 13));
         p.drawLine(QPointF(13, 3), QPointF(3, 13));
       }},
      {"DITTO",
       [](QPainter& p) {
         p.setPen(QPen(kArrow, 2.5, Qt::SolidLine, Qt::RoundCap));
         for (double x : {5.0, 10.0}) p.drawLine(QPointF(x, 3), QPointF(x - 1, 8));
         p.setPen(QPen(kOutline, 1));
         p.drawLine(QPointF(2, 12.5), QPointF(14, 12.5));
       }},
      {"HELP",
       [](QPainter& p) {
         p.setPen(Qt::NoPen);
         p.setBrush(QColor(255, 230, 0));
         p.drawEllipse(QRectF(1, 1, 14, 14));
         QFont font;
         font.setPixelSize(12);
         font.setBold(true);
         p.setFont(font);
         p.setPen(kArrow);
         p.drawText(QRectF(1, 1, 14, 14), Qt::AlignCenter, QStringLiteral("?"));
       }},
  };
  return all;
}

std::string normalised(std::string name) {
  name = rt::upperAscii(name);
  // Each ending is stripped only when something is left before it, so "FIND.ICO" becomes "FIND"
  // while ".ICO" alone stays. The tilde goes after the ending: "~find_ico" becomes "~FIND_ICO",
  // then "~FIND", then "FIND".
  for (const char* ending : {".ICO", "_ICO"}) {
    std::string suffix(ending);
    if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
      name.resize(name.size() - suffix.size());
  }
  // A leading "~" marks an icon linked into the program.
  if (!name.empty() && name.front() == '~') name.erase(0, 1);
  return name;
}

QPixmap render(const Drawing& draw, int size) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  // Scaling by size / 16 lets each drawing use the 16-unit grid; at 24 pixels one unit is 1.5
  // pixels.
  painter.scale(size / 16.0, size / 16.0);
  draw(painter);
  return pixmap;
}

}  // namespace

QIcon toolbarIcon(const std::string& name) {
  auto it = drawings().find(normalised(name));
  // An unknown name gives a null icon, which callers test with isNull before using it.
  if (it == drawings().end()) return QIcon();
  QIcon icon;
  // Three sizes in one icon let Qt take the nearest pixmap for the size a widget asks for instead
  // of scaling one image.
  for (int size : {16, 24, 32}) icon.addPixmap(render(it->second, size));
  return icon;
}

const std::vector<std::string>& toolbarIconNames() {
  static const std::vector<std::string> names = {
      "VCRFIRST.ICO", "VCRPRIOR.ICO", "VCRUP.ICO",  "FIND.ICO",   "VCRDOWN.ICO",
      "VCRNEXT.ICO",  "VCRLAST.ICO",  "MARK.ICO",   "INSERT.ICO", "EDIT.ICO",
      "DELETE.ICO",   "DITTO.ICO",    "HELP.ICO"};
  // Each of these 13 names normalises to a key of drawings(), so toolbarIcon draws every one of
  // them.
  return names;
}

}  // namespace rt::qt
