/*
 * Moves and sizes a window's controls when the user resizes the window. Init measures the window
 * and every control into CONTROLQUEUE and registers a sized handler that calls Resize(0). Resize
 * plans each control's target rectangle with PlaceControl, walking the parent tree from the window
 * down through PlanChildren. AddMove collects the moves in RESIZELIST, and ApplyMoves hands them
 * to the runtime, converting window coordinates back into each control's runtime-parent
 * coordinates. For the whole window, targets come from the rectangles measured at Init and the
 * current size only, never from earlier resizes. After Kill, or before Init, both lists are empty
 * pointers and every resizing call returns without moving anything.
 */
#include "framework/window/window_resizer.h"

#include <algorithm>
#include <cstdlib>
#include <numeric>

namespace ordilan {
namespace {

// Exact fractions: the strategies scale by a ratio of window sizes, and a result is rounded to a
// whole unit only once, half away from zero, as a decimal stored into a LONG is.
struct Ratio {
  std::int64_t num = 0;
  std::int64_t den = 1;

  // Moves the sign into the numerator and reduces by the gcd, so 0 over any d becomes 0/1 because
  // gcd(0, d) is d. PlaceAlong only divides by 2 or by a parent size it has checked is positive,
  // so no zero denominator is built.
  static Ratio Of(std::int64_t n, std::int64_t d = 1) {
    if (d < 0) n = -n, d = -d;
    const std::int64_t g = std::gcd(n, d);
    return g > 1 ? Ratio{n / g, d / g} : Ratio{n, d};
  }
  // Cross-multiplies the denominators in 64 bits and reduces again after every operation.
  friend Ratio operator+(Ratio a, Ratio b) {
    return Of(a.num * b.den + b.num * a.den, a.den * b.den);
  }
  friend Ratio operator-(Ratio a, Ratio b) {
    return Of(a.num * b.den - b.num * a.den, a.den * b.den);
  }
  friend Ratio operator*(Ratio a, Ratio b) { return Of(a.num * b.num, a.den * b.den); }
  // Rounds half away from zero as floor(|num| / den + 1/2). For example, 123/2 gives (246 + 2) / 4
  // = 62, and -123/2 gives -62.
  std::int32_t Rounded() const {
    const std::int64_t magnitude = (2 * std::llabs(num) + den) / (2 * den);
    return static_cast<std::int32_t>(num < 0 ? -magnitude : magnitude);
  }
};

struct Span {
  std::int32_t pos = 0;
  std::int32_t size = 0;
};

// One axis of PlaceControl. `keep_size` and `keep_margin` are the resize bits of this axis.
Span PlaceAlong(Span control, int strategy, bool keep_size, bool keep_margin, Span parent_before,
                Span parent_after) {
  // kAutoSize marks a control the runtime sizes itself. Its size counts as 0 in the arithmetic and
  // is returned unchanged.
  const bool auto_size = control.size == kAutoSize;
  const std::int32_t size = auto_size ? 0 : control.size;
  // A parent without extent cannot give a scale; the control then keeps its size.
  const Ratio scale =
      parent_before.size > 0 ? Ratio::Of(parent_after.size, parent_before.size) : Ratio::Of(1);
  const Ratio offset = Ratio::Of(control.pos - parent_before.pos);
  // With a kept size, distances to the far edge or the centre stay as they were. Otherwise they
  // scale with the parent.
  const Ratio distance_scale = keep_size ? Ratio::Of(1) : scale;
  const Ratio new_pos = Ratio::Of(parent_after.pos);
  const Ratio new_end = Ratio::Of(parent_after.pos + parent_after.size);

  // Picks the nearer edge by comparing the offset from the near edge with the gap between the
  // control's end and the far edge; a tie goes to the far edge. In a 200-wide parent, a 30-wide
  // control at offset 160 leaves a gap of 10, so it keeps its distance to the right.
  if (strategy == kPositionNearestEdge) {
    const std::int64_t to_far_edge = parent_before.size - (control.pos - parent_before.pos) - size;
    strategy = offset.num >= to_far_edge ? kPositionFromRight : kPositionFromLeft;
  }
  Ratio pos = Ratio::Of(control.pos);
  // Take a parent at 10..210 that becomes 30..330 (scale 3/2) and a control at 30. Proportional
  // gives 30 + 20 × 3/2 = 60. From-right with a kept size gives 330 - (200 - 20) = 150. From-left
  // gives 30 + 20 = 50. Centred gives 30 + 150 - (100 - 20) = 100.
  switch (strategy) {
    case kPositionProportional:
      pos = new_pos + offset * scale;
      break;
    case kPositionFromRight:
      pos = new_end - (Ratio::Of(parent_before.size) - offset) * distance_scale;
      break;
    case kPositionFromLeft:
      pos = new_pos + offset;
      break;
    case kPositionCentred:
      pos = new_pos + Ratio::Of(parent_after.size, 2) -
            (Ratio::Of(parent_before.size, 2) - offset) * distance_scale;
      break;
    default:
      break;  // fixed, and values the resizer does not know
  }
  // The position is rounded once, from its exact value, rather than being built from rounded
  // parts.
  Span result{pos.Rounded(), control.size};
  if (auto_size) return result;
  // A kept margin sizes the control so the gap to the far edge stays what it was. In the example,
  // a 40-wide control at offset 20 had 140 left. At position 50 it gets 30 + 300 + 20 + 40 - 200 -
  // 50 = 140.
  if (keep_margin) {
    result.size = static_cast<std::int32_t>(parent_after.pos + parent_after.size + offset.num +
                                            size - parent_before.size - result.pos);
  } else if (!keep_size) {
    // A scaled size is rounded once: 41 × 3/2 = 61.5 becomes 62.
    result.size = (Ratio::Of(size) * scale).Rounded();
  }
  return result;
}

ResizerRect ToRect(const Place& place) { return {place.x, place.y, place.width, place.height}; }

// Inclusive of the last unit inside: a 100-wide rectangle at 10 contains x from 10 to 109, but not
// 110.
bool Contains(const ResizerRect& outer, std::int32_t x, std::int32_t y) {
  return x >= outer.XPOS && x <= outer.XPOS + outer.WIDTH - 1 && y >= outer.YPOS &&
         y <= outer.YPOS + outer.HEIGHT - 1;
}

// Squared diagonal in 64 bits, used only to tell whether an area grew or shrank. For example, 300
// × 150 gives 112500 against 50000 for 200 × 100.
std::int64_t Extent(std::int32_t width, std::int32_t height) {
  return std::int64_t{width} * width + std::int64_t{height} * height;
}

}  // namespace

// Application strategy 3 fixes every control in place with its size. Any strategy other than 1, 2
// or 3 places and scales everything in proportion. Under 1 and 2, buttons keep their size and the
// nearer edge on both axes (0x505 is kPositionNearestEdge in both bytes), and types 12 and 21 keep
// their size. Under 1 the other types are placed in proportion, keeping their height or scaling.
// Under 2 some types keep to the top (0x300), and others keep the near edges and both far margins
// (0x303).
ResizerStrategies DefaultResizerStrategies(std::uint8_t app_strategy, int type) {
  const auto is_one_of = [type](std::initializer_list<int> types) {
    return std::find(types.begin(), types.end(), type) != types.end();
  };
  constexpr std::uint16_t kNearestEdges = 0x505;
  constexpr std::uint16_t kKeepSize = kResizeKeepWidth | kResizeKeepHeight;
  if (app_strategy == 3) return {0x101, kKeepSize};
  if (app_strategy != 1 && app_strategy != 2) return {0, 0};
  if (type == ControlTypeNumber(ControlType::kButton)) return {kNearestEdges, kKeepSize};
  if (is_one_of({12, 21})) return {0, kKeepSize};
  if (app_strategy == 1) {
    if (is_one_of({8, 15, 16, 34})) return {0, kResizeKeepHeight};
    return {0, kResizeScale};
  }
  if (is_one_of({8, 10, 15, 16, 34})) return {0x300, kResizeKeepHeight};
  if (is_one_of({3, 4, 11, 13, 14, 37, 39})) {
    return {0x303, kResizeKeepRightMargin | kResizeKeepBottomMargin};
  }
  return {0, kResizeScale};
}

// Ends the sized registration if Kill has not, so the handler, which captures this, is not left
// registered.
WindowResizer::~WindowResizer() {
  if (sized_handler_ != 0) runtime_.UnregisterEventHandler(sized_handler_);
}

// Each call replaces both lists, so a second Init measures afresh. The handler is registered only
// once, tracked by a non-zero sized_handler_. It passes the event on, so the window's procedure
// still accepts kEventSized. Measure must run before DefaultParents, which reads the measured
// rectangles, and before the size limits, which come from ORIGWIN. Only strategy 2 derives
// parents; under the others every PARENTID stays 0 and all controls are placed against the window.
void WindowResizer::Init(std::uint8_t app_strategy, bool set_min_size, bool set_max_size) {
  CONTROLQUEUE = std::make_unique<std::vector<ResizerControl>>();
  RESIZELIST = std::make_unique<std::vector<ResizerMove>>();
  APPSTRATEGY = app_strategy;
  if (sized_handler_ == 0) {
    sized_handler_ = runtime_.RegisterEventHandler(window_, kEventSized, 0, [this](const Event&) {
      Resize(0);
      return HandlerResult::kPassOn;
    });
  }
  Measure();
  if (app_strategy == 2) DefaultParents();
  const Size original{ORIGWIN.WIDTH, ORIGWIN.HEIGHT};
  if (set_min_size) runtime_.SetMinSize(window_, original);
  if (set_max_size) runtime_.SetMaxSize(window_, original);
}

// Zeroing the id lets a later Init register again and keeps the destructor from unregistering
// twice. With both lists released, every resizing call returns at once.
void WindowResizer::Kill() {
  if (sized_handler_ != 0) runtime_.UnregisterEventHandler(sized_handler_);
  sized_handler_ = 0;
  CONTROLQUEUE.reset();
  RESIZELIST.reset();
}

// Returns 0 both for a control the resizer does not know and for one placed against the window.
std::int32_t WindowResizer::GetParent(std::int32_t control) {
  const ResizerControl* entry = Find(control);
  return entry ? entry->PARENTID : 0;
}

// Records the current window as both the original and the previous size, and rebuilds the queue
// from the runtime's controls. This drops derived parents and overridden strategies, and Init
// calls DefaultParents afterwards for strategy 2. A list with kControlDropList gets the entry type
// and hence an entry's defaults. RESIZECALLED returns to 0, so AUTOTRANSPARENT applies again at
// the next resize.
void WindowResizer::Measure() {
  if (!CONTROLQUEUE) return;
  const Place window = runtime_.WindowPlace(window_);
  ORIGWIN = {window.x,
             window.y,
             window.width,
             window.height,
             static_cast<std::uint8_t>(runtime_.IsMaximized(window_)),
             static_cast<std::uint8_t>(runtime_.IsIconized(window_))};
  PREVIOUSWIN = {window.x, window.y, window.width, window.height};
  CONTROLQUEUE->clear();
  for (int control : runtime_.Controls(window_)) {
    int type = ControlTypeNumber(runtime_.TypeOf(window_, control));
    if (type == ControlTypeNumber(ControlType::kList) &&
        (runtime_.FlagsOf(window_, control) & kControlDropList) != 0) {
      type = ControlTypeNumber(ControlType::kEntry);
    }
    const ResizerStrategies defaults = DefaultResizerStrategies(APPSTRATEGY, type);
    CONTROLQUEUE->push_back({.ID = control,
                             .TYPE = type,
                             .POSITIONALSTRATEGY = defaults.position,
                             .RESIZESTRATEGY = defaults.resize,
                             .POS = AbsolutePlace(control)});
  }
  RESIZECALLED = 0;
}

void WindowResizer::ResizeNow() { Resize(0); }

void WindowResizer::Resize(std::int32_t control) {
  if (!CONTROLQUEUE || !RESIZELIST) return;
  RESIZELIST->clear();
  std::vector<std::int32_t> placed;
  // For one control, this plans its descendants from its initial rectangle to its current one. It
  // leaves PREVIOUSWIN and RESIZECALLED as they were, and does nothing for a control Find does not
  // know.
  if (control != 0) {
    const ResizerControl* parent = Find(control);
    if (parent == nullptr) return;
    const ResizerRect now = AbsolutePlace(control);
    PlanChildren(control, parent->POS, now, placed);
    if (DEFERMOVES) runtime_.BeginDeferredMoves(window_);
    ApplyMoves(Extent(now.WIDTH, now.HEIGHT) >= Extent(parent->POS.WIDTH, parent->POS.HEIGHT));
    if (DEFERMOVES) runtime_.EndDeferredMoves(window_);
    return;
  }

  const Place window = runtime_.WindowPlace(window_);
  // Only a change of size counts; a window that was moved without being resized returns here.
  if (window.width == PREVIOUSWIN.WIDTH && window.height == PREVIOUSWIN.HEIGHT) return;
  if (!RESIZECALLED && AUTOTRANSPARENT) {
    for (const ResizerControl& entry : *CONTROLQUEUE) {
      const bool text_like = entry.TYPE == ControlTypeNumber(ControlType::kString) ||
                             entry.TYPE == ControlTypeNumber(ControlType::kText) ||
                             entry.TYPE == ControlTypeNumber(ControlType::kPrompt);
      if (text_like && !runtime_.IsTransparent(window_, entry.ID)) {
        runtime_.SetTransparent(window_, entry.ID, true);
      }
    }
  }
  if (DEFERMOVES) runtime_.BeginDeferredMoves(window_);
  // Back at the original size, every control returns exactly to its recorded rectangle, with no
  // arithmetic that could round it elsewhere.
  if (window.width == ORIGWIN.WIDTH && window.height == ORIGWIN.HEIGHT) {
    for (const ResizerControl& entry : *CONTROLQUEUE) AddMove(entry, entry.POS);
  } else {
    // Both rectangles start at 0,0 because the queue's rectangles are in client coordinates.
    // Planning starts from the original size, not the previous one.
    const ResizerRect before{0, 0, ORIGWIN.WIDTH, ORIGWIN.HEIGHT};
    const ResizerRect after{0, 0, window.width, window.height};
    PlanChildren(0, before, after, placed);
    // Controls out of reach of the window's tree (parents in a ring) follow the window.
    for (const ResizerControl& entry : *CONTROLQUEUE) {
      if (std::find(placed.begin(), placed.end(), entry.ID) == placed.end()) {
        AddMove(entry, PlaceControl(entry, before, after));
      }
    }
  }
  // Growth is judged against the previous size, which decides the order in which ApplyMoves makes
  // room.
  ApplyMoves(Extent(window.width, window.height) >= Extent(PREVIOUSWIN.WIDTH, PREVIOUSWIN.HEIGHT));
  if (DEFERMOVES) runtime_.EndDeferredMoves(window_);
  PREVIOUSWIN = {window.x, window.y, window.width, window.height};
  RESIZECALLED = 1;
}

// Puts the window back to ORIGWIN and reads back the place the runtime actually gave it for
// PREVIOUSWIN. Every control goes to its recorded rectangle, applied in shrinking order.
// RESIZECALLED is left as it was.
void WindowResizer::RestoreOriginal() {
  if (!CONTROLQUEUE || !RESIZELIST) return;
  runtime_.SetWindowPlace(window_, {ORIGWIN.XPOS, ORIGWIN.YPOS, ORIGWIN.WIDTH, ORIGWIN.HEIGHT});
  const Place window = runtime_.WindowPlace(window_);
  RESIZELIST->clear();
  for (const ResizerControl& entry : *CONTROLQUEUE) AddMove(entry, entry.POS);
  if (DEFERMOVES) runtime_.BeginDeferredMoves(window_);
  ApplyMoves(false);
  if (DEFERMOVES) runtime_.EndDeferredMoves(window_);
  PREVIOUSWIN = {window.x, window.y, window.width, window.height};
}

// Starts from the runtime's parents, then lets each tab take in every control whose top-left
// corner lies inside it. Tabs are visited in queue order, so a control inside two tabs ends with
// the later one. IsAncestor reads the parents assigned so far, so when two tabs cover each other,
// the one visited first becomes the parent. HASCHILDREN is then set on each control that some
// entry names as its parent.
void WindowResizer::DefaultParents() {
  if (!CONTROLQUEUE) return;
  for (ResizerControl& entry : *CONTROLQUEUE) {
    entry.PARENTID = runtime_.ParentOf(window_, entry.ID);
    entry.HASCHILDREN = 0;
  }
  for (const ResizerControl& tab : *CONTROLQUEUE) {
    if (tab.TYPE != ControlTypeNumber(ControlType::kTab)) continue;
    for (ResizerControl& other : *CONTROLQUEUE) {
      // A tab never takes in its own sheet or other container: that would make a ring.
      if (other.ID != tab.ID && Contains(tab.POS, other.POS.XPOS, other.POS.YPOS) &&
          !IsAncestor(other.ID, tab.ID)) {
        other.PARENTID = tab.ID;
      }
    }
  }
  for (ResizerControl& entry : *CONTROLQUEUE) {
    if (ResizerControl* parent = Find(entry.PARENTID)) parent->HASCHILDREN = 1;
  }
}

// The low byte of POSITIONALSTRATEGY drives the horizontal axis and the high byte the vertical
// one. The width bit and the right margin apply across, and the height bit and the bottom margin
// apply down.
ResizerRect WindowResizer::PlaceControl(const ResizerControl& control,
                                        const ResizerRect& parent_before,
                                        const ResizerRect& parent_after) {
  const std::uint16_t resize = control.RESIZESTRATEGY;
  const Span across = PlaceAlong(
      {control.POS.XPOS, control.POS.WIDTH}, control.POSITIONALSTRATEGY & 0xFF,
      (resize & kResizeKeepWidth) != 0, (resize & kResizeKeepRightMargin) != 0,
      {parent_before.XPOS, parent_before.WIDTH}, {parent_after.XPOS, parent_after.WIDTH});
  const Span down = PlaceAlong(
      {control.POS.YPOS, control.POS.HEIGHT}, control.POSITIONALSTRATEGY >> 8,
      (resize & kResizeKeepHeight) != 0, (resize & kResizeKeepBottomMargin) != 0,
      {parent_before.YPOS, parent_before.HEIGHT}, {parent_after.YPOS, parent_after.HEIGHT});
  return {across.pos, down.pos, across.size, down.size};
}

// Changes only the queue entry, so a later Measure or Init brings back the defaults.
bool WindowResizer::SetStrategy(std::int32_t control, std::uint16_t position,
                                std::uint16_t resize) {
  ResizerControl* entry = Find(control);
  if (entry == nullptr) return false;
  entry->POSITIONALSTRATEGY = position;
  entry->RESIZESTRATEGY = resize;
  return true;
}

const ResizerControl* WindowResizer::Entry(std::int32_t control) const {
  if (!CONTROLQUEUE) return nullptr;
  for (const ResizerControl& entry : *CONTROLQUEUE) {
    if (entry.ID == control) return &entry;
  }
  return nullptr;
}

// 0 stands for the window and is never looked up as a control.
ResizerControl* WindowResizer::Find(std::int32_t control) {
  if (!CONTROLQUEUE || control == 0) return nullptr;
  for (ResizerControl& entry : *CONTROLQUEUE) {
    if (entry.ID == control) return &entry;
  }
  return nullptr;
}

// The walk stops after one step more than the queue has entries, so parents in a ring end it with
// false instead of looping.
bool WindowResizer::IsAncestor(std::int32_t ancestor, std::int32_t control) {
  std::int32_t parent = GetParent(control);
  for (std::size_t depth = 0; parent != 0 && depth <= CONTROLQUEUE->size(); ++depth) {
    if (parent == ancestor) return true;
    parent = GetParent(parent);
  }
  return false;
}

// Adds the places of the runtime's parents, each of which the runtime gives relative to its own
// parent.
ResizerRect WindowResizer::AbsolutePlace(int control) const {
  ResizerRect rect = ToRect(runtime_.PlaceOf(window_, control));
  // Bounded: a definition whose parents form a ring must not hang the window.
  int parent = runtime_.ParentOf(window_, control);
  for (int depth = 0; parent != 0 && depth < 64; ++depth) {
    const Place place = runtime_.PlaceOf(window_, parent);
    rect.XPOS += place.x;
    rect.YPOS += place.y;
    parent = runtime_.ParentOf(window_, parent);
  }
  return rect;
}

// Depth first: each child is placed against its parent's initial and new rectangles, then its own
// children against the child's initial and target rectangles. The placed list plans each control
// once, which also ends a ring among resizer parents.
void WindowResizer::PlanChildren(std::int32_t parent, const ResizerRect& before,
                                 const ResizerRect& after, std::vector<std::int32_t>& placed) {
  for (const ResizerControl& entry : *CONTROLQUEUE) {
    if (GetParent(entry.ID) != parent || entry.ID == parent) continue;
    if (std::find(placed.begin(), placed.end(), entry.ID) != placed.end()) continue;
    placed.push_back(entry.ID);
    const ResizerRect target = PlaceControl(entry, before, after);
    AddMove(entry, target);
    if (entry.HASCHILDREN) PlanChildren(entry.ID, entry.POS, target, placed);
  }
}

// BEFORE is where the control is now, and a negative width or height counts as 0. Growing the form
// to 300 × 150, Cancel gets -(150 + 40 + 80 + 14) = -284 and the prompt gets -48, so Cancel moves
// first.
void WindowResizer::AddMove(const ResizerControl& control, const ResizerRect& after) {
  const ResizerRect before = AbsolutePlace(control.ID);
  // Far corners first while growing (ascending), near ones first while shrinking (descending):
  // a control never moves onto one that has yet to make way.
  const std::int32_t far_corner =
      before.XPOS + std::max(before.WIDTH, 0) + before.YPOS + std::max(before.HEIGHT, 0);
  RESIZELIST->push_back({-far_corner, control.ID, control.TYPE, before, after});
}

// stable_sort keeps queue order among equal priorities.
void WindowResizer::ApplyMoves(bool grew) {
  std::stable_sort(RESIZELIST->begin(), RESIZELIST->end(),
                   [grew](const ResizerMove& a, const ResizerMove& b) {
                     return grew ? a.PRIORITY < b.PRIORITY : a.PRIORITY > b.PRIORITY;
                   });
  // The runtime places a control within its runtime parent: find where each parent ends up.
  const auto new_origin = [this](int parent) {
    for (const ResizerMove& move : *RESIZELIST) {
      if (move.CONTROLID == parent) return move.AFTER;
    }
    return AbsolutePlace(parent);
  };
  for (const ResizerMove& move : *RESIZELIST) {
    // Unchanged moves are skipped, so a fixed layout makes no SetPlace calls.
    if (move.AFTER == move.BEFORE) continue;
    const int runtime_parent = runtime_.ParentOf(window_, move.CONTROLID);
    // A control without a runtime parent is placed in window coordinates as they stand.
    const ResizerRect origin = runtime_parent != 0 ? new_origin(runtime_parent) : ResizerRect{};
    runtime_.SetPlace(window_, move.CONTROLID,
                      {move.AFTER.XPOS - origin.XPOS, move.AFTER.YPOS - origin.YPOS,
                       move.AFTER.WIDTH, move.AFTER.HEIGHT});
  }
}

}  // namespace ordilan
