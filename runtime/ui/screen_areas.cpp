#include "runtime/ui/screen_areas.h"

#include <algorithm>
#include <mutex>

#include "runtime/ui/screen.h"

namespace rt {
namespace {

// The screen reports from the main thread, which never holds the runtime
// lock; the areas need a lock of their own.
std::mutex areasMutex;
std::vector<Rect> areas;

// How much of a window must lie on a screen to be reachable: enough of its
// title to take hold of it.
constexpr int kGrip = 24;

long overlap(const Rect& a, const Rect& b) {
  const long w = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
  const long h = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
  return w > 0 && h > 0 ? w * h : 0;
}

bool reachable(const Rect& place, const Rect& area) {
  const int grip = std::min(kGrip, std::max(place.width, 1));
  return place.x >= area.x && place.x + grip <= area.x + area.width && place.y >= area.y &&
         place.y < area.y + area.height;
}

}  // namespace

void setScreenAreas(std::vector<Rect> given) {
  std::lock_guard lock(areasMutex);
  areas = std::move(given);
}

std::vector<Rect> screenAreas() {
  std::lock_guard lock(areasMutex);
  return areas;
}

Rect keptOnScreens(const Rect& place, std::span<const Rect> areas) {
  if (areas.empty() || place.x == DefaultPosition || place.y == DefaultPosition) return place;
  for (const Rect& area : areas)
    if (reachable(place, area)) return place;
  const Rect* best = &areas.front();
  for (const Rect& area : areas)
    if (overlap(place, area) > overlap(place, *best)) best = &area;
  Rect moved = place;
  moved.x = std::clamp(place.x, best->x, best->x + std::max(0, best->width - place.width));
  moved.y = std::clamp(place.y, best->y, best->y + std::max(0, best->height - place.height));
  return moved;
}

}  // namespace rt
