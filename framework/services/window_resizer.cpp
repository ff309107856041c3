/*
 * Keeps the controls of one window in step with its size. Initialise captures the window's client
 * rectangle and each eligible control's rectangle into CONTROLQUEUE with default strategies, links
 * controls to containers under application strategy 2, and hooks the Resized event to Resize. Each
 * resize fills RESIZELIST by walking from the window down through ComputeChildren, always
 * computing from the captured initial rectangles rather than the previous ones, so rounding does
 * not build up over repeated resizes. It then moves each control whose rectangle differs. Prompts
 * that label a control are placed from that control instead of by their own rule.
 */
#include "framework/services/window_resizer.h"

#include <algorithm>

#include "framework/services/resize_decimal.h"
#include "runtime/ui/window.h"

namespace {

constexpr std::int32_t TypePrompt = 2;
constexpr std::int32_t TypeEntry = 8;
constexpr std::int32_t TypeList = 14;
constexpr std::int32_t TypeMenu = 19;
constexpr std::int32_t TypeItem = 20;
constexpr std::int32_t TypeTab = 38;

ResizeRect fromRect(const rt::Rect& r) { return {r.x, r.y, r.width, r.height}; }
rt::Rect toRect(const ResizeRect& r) { return {r.XPOS, r.YPOS, r.WIDTH, r.HEIGHT}; }

bool sameSize(const ResizeRect& a, const ResizeRect& b) { return a.WIDTH == b.WIDTH && a.HEIGHT == b.HEIGHT; }

bool flag(rt::Window& window, int control, int property) {
  return window.get(control, property).toInteger() != 0;
}

// One axis of the positional rule.
std::int32_t place(int rule, bool lockSize, std::int32_t c0, std::int32_t p0,
                   std::int32_t p0Size, std::int32_t p1, std::int32_t p1Size, ResizeDecimal scale) {
  // offset is the control's distance from the container's initial near edge. Worked on one axis,
  // with the container at 0 growing from 200 to 300 (scale 1.5) and a control at 150: FixLeft
  // gives 150, FixRight with locked size keeps the 50 gap and gives 250, and the scaled default
  // gives 225.
  ResizeDecimal offset = c0 - p0;
  switch (rule) {
    // LockX keeps the initial absolute coordinate and ignores both container rectangles.
    case resize::LockX: return c0;
    case resize::FixRight: {
      ResizeDecimal gap = ResizeDecimal(p0Size) - offset;
      // With a free size the far-edge gap scales too: a control 50 from the edge ends 75 from it
      // at scale 1.5.
      if (!lockSize) gap = gap * scale;
      return (ResizeDecimal(p1) + p1Size - gap).Whole();
    }
    case resize::FixLeft: return (ResizeDecimal(p1) + offset).Whole();
    case resize::FixCenterX: {
      // This is the distance of the control's near edge from the container's centre. It is
      // re-applied about the new centre, scaled unless the size is locked.
      ResizeDecimal fromCentre = offset - ResizeDecimal(p0Size).Half();
      if (!lockSize) fromCentre = fromCentre * scale;
      return (ResizeDecimal(p1) + ResizeDecimal(p1Size).Half() + fromCentre).Whole();
    }
    // Scaled: the place inside the container scales, the container's own
    // place does not (it has moved already), so the control stays inside it.
    default: return (ResizeDecimal(p1) + offset * scale).Whole();
  }
}

}  // namespace

// The Resized handler captures this, so destruction unregisters it through Release.
WindowResizer::~WindowResizer() { Release(); }

// The window is looked up by the saved id on every call, so methods return early whenever no
// window is found. An id of 0 skips the lookup.
rt::Window* WindowResizer::window() const { return windowId_ ? rt::findWindow(windowId_) : nullptr; }

// Linear search by control number. It returns null before Initialise, after Release, or for a
// control that was never queued.
ResizeControlEntry* WindowResizer::Find(std::int32_t control) {
  if (!CONTROLQUEUE) return nullptr;
  for (ResizeControlEntry& e : *CONTROLQUEUE)
    if (e.ID == control) return &e;
  return nullptr;
}

std::int32_t WindowResizer::TypeOf(std::int32_t control) const {
  rt::Window* w = window();
  if (!w) return 0;
  auto type = static_cast<std::int32_t>(w->get(control, rt::prop::Type).toInteger());
  // A list with Drop set is treated as an entry, so drop lists get entry strategies.
  if (type == TypeList && flag(*w, control, rt::prop::Drop)) type = TypeEntry;
  return type;
}

// Positional values decode by the header's constants: 1285 is FixNearestX plus FixNearestY, 771 is
// FixLeft plus FixTop, 768 is FixTop with horizontal 0 (scaled in place), and 257 is LockX plus
// LockY. For resize values, 3 locks width and height, 2 locks height only, and 12 is ConstantRight
// plus ConstantBottom. Any unlisted case gets {0, 0}, which scales both position and size.
std::pair<std::uint16_t, std::uint16_t> WindowResizer::DefaultStrategies(std::uint8_t appStrategy,
                                                                         std::int32_t type) {
  auto among = [type](std::initializer_list<std::int32_t> types) {
    return std::find(types.begin(), types.end(), type) != types.end();
  };
  switch (appStrategy) {
    case 1:
      if (type == 9) return {1285, 3};
      if (among({12, 21})) return {0, 3};
      if (among({8, 15, 16, 34})) return {0, 2};
      return {0, 0};
    case 2:
      if (among({3, 4, 11, 13, 14, 37, 39})) return {771, 12};
      if (among({8, 10, 15, 16, 34})) return {768, 2};
      if (type == 9) return {1285, 3};
      if (among({12, 21})) return {0, 3};
      return {0, 0};
    case 3: return {257, 3};
    default: return {0, 0};
  }
}

void WindowResizer::Initialise(std::uint8_t appStrategy, bool setMinimum, bool setMaximum) {
  // Calling Release first means a second Initialise drops the old handler, queues and labels
  // before capturing again.
  Release();
  CONTROLQUEUE = std::make_unique<std::vector<ResizeControlEntry>>();
  RESIZELIST = std::make_unique<std::vector<ResizeMoveEntry>>();
  APPSTRATEGY = appStrategy;
  rt::Window* w = rt::topWindow();
  windowId_ = w ? w->id() : 0;
  if (w) {
    sizeHandler_ = w->registerHandler(rt::event::Resized, [this] { ResizeWindow(); });
    w->set(0, rt::prop::ImmediateResize, 1);
  }
  CaptureOriginal();
  // Only strategy 2 links controls to containers. Otherwise every PARENTID stays 0 and every
  // control is placed directly against the window.
  if (appStrategy == 2) SetParents();
  // The captured client size becomes the minimum and/or maximum size; setting both fixes the
  // window at its opened size.
  if (w && setMinimum) {
    w->set(0, rt::prop::MinWidth, ORIGWIN.RECT.WIDTH);
    w->set(0, rt::prop::MinHeight, ORIGWIN.RECT.HEIGHT);
  }
  if (w && setMaximum) {
    w->set(0, rt::prop::MaxWidth, ORIGWIN.RECT.WIDTH);
    w->set(0, rt::prop::MaxHeight, ORIGWIN.RECT.HEIGHT);
  }
  // Deferred moves are on after Initialise, which also skips the priority sort in Resize.
  DEFERMOVES = 1;
}

void WindowResizer::Release() {
  // The handler is unregistered before windowId_ is cleared, because window() needs that id.
  if (rt::Window* w = window(); w && sizeHandler_) w->unregisterHandler(sizeHandler_);
  sizeHandler_ = 0;
  windowId_ = 0;
  CONTROLQUEUE.reset();
  RESIZELIST.reset();
  labels_.clear();
}

ResizeRect WindowResizer::GetControlRect(std::int32_t control) {
  rt::Window* w = window();
  if (!w) return {};
  ResizeRect r = fromRect(w->position(control));
  // For the window itself, the client width and height replace the size that position reports,
  // while x and y still come from position.
  if (control == 0) {
    r.WIDTH = static_cast<std::int32_t>(w->get(0, rt::prop::ClientWidth).toInteger());
    r.HEIGHT = static_cast<std::int32_t>(w->get(0, rt::prop::ClientHeight).toInteger());
  }
  return r;
}

void WindowResizer::CaptureOriginal() {
  rt::Window* w = window();
  if (!w || !CONTROLQUEUE) return;
  ORIGWIN.RECT = GetControlRect(0);
  ORIGWIN.MAXIMIZED = flag(*w, 0, rt::prop::Maximize) ? 1 : 0;
  ORIGWIN.ICONIZED = flag(*w, 0, rt::prop::Iconize) ? 1 : 0;
  // Starting PREVIOUSWIN at the original size makes a Resized event that keeps this size do
  // nothing.
  PREVIOUSWIN = ORIGWIN.RECT;
  // NextField with 0 yields the first control and with a control yields its successor; the chain
  // ends at 0.
  for (int control = static_cast<int>(w->get(0, {rt::prop::NextField, 0}).toInteger()); control != 0;
       control = static_cast<int>(w->get(0, {rt::prop::NextField, control}).toInteger())) {
    // A control already queued only has its initial rectangle refreshed. It keeps its strategies
    // and container, so a later capture rebases positions without losing settings.
    if (ResizeControlEntry* known = Find(control)) {
      known->POS = GetControlRect(control);
      continue;
    }
    if (flag(*w, control, rt::prop::ExcludeFromResize)) continue;
    auto rawType = static_cast<std::int32_t>(w->get(control, rt::prop::Type).toInteger());
    // Types outside 1 to 127, menus, menu items and tabs are never queued, so they neither move
    // nor act as containers.
    if (rawType < 1 || rawType > 127 || rawType == TypeMenu || rawType == TypeItem || rawType == TypeTab) continue;
    ResizeControlEntry entry;
    entry.ID = control;
    entry.TYPE = TypeOf(control);
    entry.POS = GetControlRect(control);
    std::tie(entry.POSITIONALSTRATEGY, entry.RESIZESTRATEGY) = DefaultStrategies(APPSTRATEGY, entry.TYPE);
    CONTROLQUEUE->push_back(entry);
  }
  FindLabels();
  // Clearing RESIZECALLED lets the next Resize apply automatic transparency again.
  RESIZECALLED = 0;
}

void WindowResizer::FindLabels() {
  labels_.clear();
  rt::Window* w = window();
  if (!w || !CONTROLQUEUE) return;
  for (const ResizeControlEntry& prompt : *CONTROLQUEUE) {
    if (prompt.TYPE != TypePrompt) continue;
    // Only the control that directly follows a prompt in field order can be the control it labels.
    const auto next = static_cast<std::int32_t>(w->get(prompt.ID, rt::prop::NextField).toInteger());
    const ResizeControlEntry* labelled = Find(next);
    if (!labelled || labelled->TYPE == TypePrompt) continue;
    const bool sameContainer = w->get(prompt.ID, rt::prop::Parent).toInteger() == w->get(next, rt::prop::Parent).toInteger();
    // Rows overlap when each top is above the other's bottom, with heights below 1 counted as 1.
    // Example: a prompt at y 10 with height 8 and an entry at y 12 with height 10 overlap, since
    // 10 < 22 and 12 < 18; the prompt must also start further left.
    const bool beside = prompt.POS.YPOS < labelled->POS.YPOS + std::max(labelled->POS.HEIGHT, 1) &&
                        labelled->POS.YPOS < prompt.POS.YPOS + std::max(prompt.POS.HEIGHT, 1) &&
                        prompt.POS.XPOS < labelled->POS.XPOS;
    if (sameContainer && beside) labels_[prompt.ID] = next;
  }
}

std::int32_t WindowResizer::GetParentControl(std::int32_t control) {
  ResizeControlEntry* entry = Find(control);
  return entry ? entry->PARENTID : 0;
}

void WindowResizer::SetParent(std::int32_t child, std::int32_t parent) {
  // A control never becomes its own container. Each call overwrites PARENTID, and a parent that is
  // not queued gets no HASCHILDREN mark.
  if (child == parent) return;
  if (ResizeControlEntry* entry = Find(child)) entry->PARENTID = parent;
  if (parent != 0)
    if (ResizeControlEntry* entry = Find(parent)) entry->HASCHILDREN = 1;
}

void WindowResizer::SetParents() {
  rt::Window* w = window();
  if (!w || !CONTROLQUEUE) return;
  for (std::size_t i = 0; i < CONTROLQUEUE->size(); ++i) {
    const ResizeControlEntry c = (*CONTROLQUEUE)[i];
    // A control with a runtime parent takes that parent, climbing past tab ancestors for at most
    // 64 steps. Reaching 0 makes it top-level.
    auto parent = static_cast<std::int32_t>(w->get(c.ID, rt::prop::Parent).toInteger());
    if (parent != 0) {
      // Tabs are not managed: their contents belong to the sheet.
      for (int depth = 0; parent != 0 && depth < 64; ++depth) {
        if (w->get(parent, rt::prop::Type).toInteger() != TypeTab) break;
        parent = static_cast<std::int32_t>(w->get(parent, rt::prop::Parent).toInteger());
      }
      SetParent(c.ID, parent);
      continue;
    }
    // A control with no runtime parent becomes a container by geometry, taking each other control
    // whose top-left corner lies inside it. With c at (10, 10, 100, 50), the corner (109, 59) is
    // inside and (110, 10) is not. Because SetParent overwrites, the last containing control in
    // queue order wins.
    for (const ResizeControlEntry& other : *CONTROLQUEUE) {
      if (other.ID == c.ID) continue;
      bool inside = other.POS.XPOS >= c.POS.XPOS && other.POS.XPOS <= c.POS.XPOS + c.POS.WIDTH - 1 &&
                    other.POS.YPOS >= c.POS.YPOS && other.POS.YPOS <= c.POS.YPOS + c.POS.HEIGHT - 1;
      if (inside) SetParent(other.ID, c.ID);
    }
  }
}

ResizeRect WindowResizer::ComputePosition(const ResizeRect& p0, const ResizeRect& p1,
                                          const ResizeControlEntry& control) {
  const ResizeRect& c0 = control.POS;
  const std::uint16_t how = control.RESIZESTRATEGY;
  const bool lockWidth = how & resize::LockWidth;
  const bool lockHeight = how & resize::LockHeight;
  // Per-axis scales take the container from its initial to its new size. Control rectangles also
  // come from the initial capture, never from the current layout.
  ResizeDecimal sx = ResizeDecimal::Ratio(p1.WIDTH, p0.WIDTH);
  ResizeDecimal sy = ResizeDecimal::Ratio(p1.HEIGHT, p0.HEIGHT);
  const std::int32_t dx = c0.XPOS - p0.XPOS;
  const std::int32_t dy = c0.YPOS - p0.YPOS;
  ResizeRect c1;
  // Without a Constant bit, the size is kept when locked and scaled otherwise. With the bit set,
  // the size is computed after placement, since it needs c1's position.
  if (!(how & resize::ConstantRight)) c1.WIDTH = lockWidth ? c0.WIDTH : (ResizeDecimal(c0.WIDTH) * sx).Whole();
  if (!(how & resize::ConstantBottom))
    c1.HEIGHT = lockHeight ? c0.HEIGHT : (ResizeDecimal(c0.HEIGHT) * sy).Whole();

  int horizontal = control.POSITIONALSTRATEGY & 0xFF;
  int vertical = control.POSITIONALSTRATEGY >> 8;
  // Nearest picks the edge the control starts closer to. At dx 20 in a 200-wide container with a
  // 50-wide control, the far gap is 130, so FixLeft applies; a tie goes to FixRight.
  if (horizontal == resize::FixNearestX)
    horizontal = dx < p0.WIDTH - dx - c0.WIDTH ? resize::FixLeft : resize::FixRight;
  // The vertical byte is shifted down so place's rule numbers serve both axes: FixTop becomes 3
  // (as FixLeft), FixBottom 2, LockY 1 and FixCenterY 4.
  if (vertical == resize::FixNearestY >> 8)
    vertical = dy < p0.HEIGHT - dy - c0.HEIGHT ? resize::FixTop >> 8 : resize::FixBottom >> 8;

  c1.XPOS = place(horizontal, lockWidth, c0.XPOS, p0.XPOS, p0.WIDTH, p1.XPOS, p1.WIDTH, sx);
  c1.YPOS = place(vertical, lockHeight, c0.YPOS, p0.YPOS, p0.HEIGHT, p1.YPOS, p1.HEIGHT, sy);

  // ConstantRight keeps the initial gap to the container's far edge. Example: a 150-wide control
  // at dx 20 in a 200-wide container has a gap of 30; with the container at 300 and c1.XPOS 20,
  // the width is 300 + 20 + 150 - 200 - 20 = 250, still 30 from the edge.
  if (how & resize::ConstantRight) c1.WIDTH = p1.XPOS + p1.WIDTH + dx + c0.WIDTH - p0.WIDTH - c1.XPOS;
  if (how & resize::ConstantBottom) c1.HEIGHT = p1.YPOS + p1.HEIGHT + dy + c0.HEIGHT - p0.HEIGHT - c1.YPOS;
  return c1;
}

void WindowResizer::ComputeChildren(std::int32_t parent, const ResizeRect& p0, const ResizeRect& p1) {
  if (!CONTROLQUEUE || !RESIZELIST) return;
  for (std::size_t i = 0; i < CONTROLQUEUE->size(); ++i) {
    const ResizeControlEntry entry = (*CONTROLQUEUE)[i];
    if (entry.PARENTID != parent) continue;
    ResizeMoveEntry move;
    move.CONTROLID = entry.ID;
    move.TYPE = entry.TYPE;
    // BEFORE is read from the window now, so only controls that differ from what is on screen get
    // moved.
    move.BEFORE = GetControlRect(entry.ID);
    move.AFTER = ComputePosition(p0, p1, entry);
    if (auto label = labels_.find(entry.ID); label != labels_.end()) {
      if (const ResizeControlEntry* labelled = Find(label->second)) {
        // A labelling prompt is placed from its control's new rectangle, keeping its initial
        // offset and initial size whatever its own strategy.
        const ResizeRect to = ComputePosition(p0, p1, *labelled);
        move.AFTER = {to.XPOS - (labelled->POS.XPOS - entry.POS.XPOS), to.YPOS - (labelled->POS.YPOS - entry.POS.YPOS),
                      entry.POS.WIDTH, entry.POS.HEIGHT};
      }
    }
    RESIZELIST->push_back(move);
    // Contents are recomputed only when the container's new rectangle differs from its current
    // one. They are then placed against its initial POS and its new AFTER.
    if (!(move.BEFORE == move.AFTER) && entry.HASCHILDREN) ComputeChildren(entry.ID, entry.POS, move.AFTER);
  }
}

void WindowResizer::ResizeWindow() { Resize(0); }

bool WindowResizer::Resize(std::int32_t control) {
  rt::Window* w = window();
  if (!w || !CONTROLQUEUE || !RESIZELIST) return false;
  RESIZELIST->clear();
  ResizeRect now = GetControlRect(control);
  // Nothing happens without controls, or when the width and height equal the last ones handled, so
  // a pure move is ignored. Every path returns false.
  if (CONTROLQUEUE->empty() || sameSize(now, PREVIOUSWIN)) return false;
  // On the first handled resize with AUTOTRANSPARENT set, controls of types 1, 2 and 10 are made
  // transparent.
  if (!RESIZECALLED && AUTOTRANSPARENT) {
    for (const ResizeControlEntry& e : *CONTROLQUEUE) {
      bool plain = e.TYPE == 1 || e.TYPE == 2 || e.TYPE == 10;
      if (plain && !flag(*w, e.ID, rt::prop::Transparent)) w->set(e.ID, rt::prop::Transparent, 1);
    }
  }
  std::int64_t rememberedDefer = 0;
  // While moves are deferred, DeferMoves is set to the queue size for the batch. Afterwards it is
  // set back to the remembered value only when that was negative, and to 0 otherwise.
  if (DEFERMOVES) {
    rememberedDefer = rt::systemProperty(rt::prop::DeferMoves).toInteger();
    rt::setSystemProperty(rt::prop::DeferMoves, static_cast<std::int64_t>(CONTROLQUEUE->size()));
  }
  // Back at the original size, controls return exactly to their captured rectangles instead of
  // being scaled.
  if (sameSize(now, ORIGWIN.RECT)) {
    RestoreControls();
  } else {
    ResizeRect p0, p1;
    // For the window, both rectangles are anchored at 0,0 with the original and current client
    // sizes. For a control, its captured rectangle is the initial one, or its current one when it
    // was never queued.
    if (control == 0) {
      p0 = {0, 0, ORIGWIN.RECT.WIDTH, ORIGWIN.RECT.HEIGHT};
      p1 = {0, 0, now.WIDTH, now.HEIGHT};
    } else {
      ResizeControlEntry* entry = Find(control);
      p0 = entry ? entry->POS : now;
      p1 = now;
    }
    ComputeChildren(control, p0, p1);
    // Without deferral, the sort key is y when only the height changed, x when only the width
    // changed, and x² + y² otherwise.
    if (!DEFERMOVES) {
      bool widthChanged = now.WIDTH != PREVIOUSWIN.WIDTH;
      bool heightChanged = now.HEIGHT != PREVIOUSWIN.HEIGHT;
      for (ResizeMoveEntry& move : *RESIZELIST) {
        const std::int64_t x = move.AFTER.XPOS, y = move.AFTER.YPOS;
        move.PRIORITY = static_cast<std::int32_t>(heightChanged && !widthChanged   ? y
                                                  : widthChanged && !heightChanged ? x
                                                                                   : x * x + y * y);
      }
      const std::int64_t before = std::int64_t{PREVIOUSWIN.WIDTH} * PREVIOUSWIN.WIDTH +
                                  std::int64_t{PREVIOUSWIN.HEIGHT} * PREVIOUSWIN.HEIGHT;
      const std::int64_t after = std::int64_t{now.WIDTH} * now.WIDTH + std::int64_t{now.HEIGHT} * now.HEIGHT;
      // A growing (or equal) diagonal moves the farthest controls first; shrinking moves the
      // nearest first. For example, when growing, a control at x 200 moves before one at x 10. The
      // stable sort keeps ComputeChildren's order for equal keys.
      const bool grew = before <= after;
      std::stable_sort(RESIZELIST->begin(), RESIZELIST->end(), [grew](const auto& a, const auto& b) {
        return grew ? a.PRIORITY > b.PRIORITY : a.PRIORITY < b.PRIORITY;
      });
    }
    for (const ResizeMoveEntry& move : *RESIZELIST)
      if (!(move.AFTER == move.BEFORE)) MoveControl(move.CONTROLID, move.AFTER);
  }
  if (DEFERMOVES) rt::setSystemProperty(rt::prop::DeferMoves, rememberedDefer < 0 ? rememberedDefer : 0);
  RESIZECALLED = 1;
  PREVIOUSWIN = now;
  return false;
}

void WindowResizer::MoveControl(std::int32_t control, const ResizeRect& rect) {
  rt::Window* w = window();
  if (!w) return;
  ResizeRect current = GetControlRect(control);
  if (current == rect) return;
  ResizeRect target = rect;
  // The runtime sizes such a control itself: its width is not ours to give.
  if (flag(*w, control, rt::prop::AutoWidth)) target.WIDTH = current.WIDTH;
  w->setPosition(control, toRect(target));
}

void WindowResizer::RestoreControls() {
  if (!CONTROLQUEUE) return;
  // Each queued control goes back to its captured rectangle; MoveControl skips any already there.
  for (const ResizeControlEntry& e : *CONTROLQUEUE) MoveControl(e.ID, e.POS);
}

void WindowResizer::RestoreWindow() {
  rt::Window* w = window();
  if (!w) return;
  // Maximized and iconized states are restored before the size. The window keeps its current x and
  // y and takes the captured client width and height.
  w->set(0, rt::prop::Maximize, ORIGWIN.MAXIMIZED);
  w->set(0, rt::prop::Iconize, ORIGWIN.ICONIZED);
  rt::Rect r = w->position(0);
  w->setPosition(0, {r.x, r.y, ORIGWIN.RECT.WIDTH, ORIGWIN.RECT.HEIGHT});
  RestoreControls();
}
