#pragma once
// WindowResizer: keeps a window's controls in sensible places when the user changes the window's
// size. Each control has a horizontal and a vertical position strategy and a resize strategy;
// the defaults come from one application-wide strategy and the control's type, and a procedure
// may override them per control with SetStrategy.
//
// Geometry: every rectangle the resizer keeps (ORIGWIN's controls in CONTROLQUEUE, the move
// records) is in window coordinates, in the window's units, the window's client area starting at
// (0, 0). The runtime places a control relative to its parent control; the resizer converts both
// ways, so parents it works out for itself (a tab containing a control) need not be the runtime's.
//
// Ownership: Init creates CONTROLQUEUE and RESIZELIST and registers for the window's sized event;
// Kill (or destruction) ends the registration and releases both. The runtime is not owned and
// must outlive the resizer. All calls on the window's (UI) thread.
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "ui/window_runtime.h"

namespace ordilan {

struct ResizerRect {
  std::int32_t XPOS = 0;
  std::int32_t YPOS = 0;
  std::int32_t WIDTH = 0;
  std::int32_t HEIGHT = 0;
  friend bool operator==(const ResizerRect&, const ResizerRect&) = default;
};

struct ResizerWindowState {
  std::int32_t XPOS = 0;
  std::int32_t YPOS = 0;
  std::int32_t WIDTH = 0;
  std::int32_t HEIGHT = 0;
  std::uint8_t MAXIMIZED = 0;
  std::uint8_t ICONIZED = 0;
};

// POSITIONALSTRATEGY: the low byte across, the high byte down (the same values times 256).
enum ResizerPosition : std::uint16_t {
  kPositionProportional = 0,
  kPositionFixed = 1,
  kPositionFromRight = 2,  // keep the distance to the right (bottom) edge
  kPositionFromLeft = 3,   // keep the distance to the left (top) edge
  kPositionCentred = 4,
  kPositionNearestEdge = 5,
};

// RESIZESTRATEGY bits.
enum ResizerResize : std::uint16_t {
  kResizeScale = 0,
  kResizeKeepWidth = 1,
  kResizeKeepHeight = 2,
  kResizeKeepRightMargin = 4,
  kResizeKeepBottomMargin = 8,
};

struct ResizerControl {
  std::int32_t ID = 0;
  std::int32_t TYPE = 0;
  std::uint8_t HASCHILDREN = 0;
  std::uint16_t POSITIONALSTRATEGY = 0;
  std::uint16_t RESIZESTRATEGY = 0;
  ResizerRect POS;  // the initial position
  std::int32_t PARENTID = 0;
};

struct ResizerMove {
  std::int32_t PRIORITY = 0;
  std::int32_t CONTROLID = 0;
  std::int32_t TYPE = 0;
  ResizerRect BEFORE;
  ResizerRect AFTER;
};

struct ResizerStrategies {
  std::uint16_t position = 0;
  std::uint16_t resize = 0;
  friend bool operator==(const ResizerStrategies&, const ResizerStrategies&) = default;
};

// The default strategies of a control type under application strategy 1, 2 or 3.
ResizerStrategies DefaultResizerStrategies(std::uint8_t app_strategy, int control_type);

class WindowResizer {
 public:
  WindowResizer(WindowRuntime& runtime, WindowId window) : runtime_(runtime), window_(window) {}
  virtual ~WindowResizer();
  WindowResizer(const WindowResizer&) = delete;
  WindowResizer& operator=(const WindowResizer&) = delete;

  virtual void Init(std::uint8_t app_strategy, bool set_min_size, bool set_max_size);
  virtual void Kill();

  // Virtual slots, in slot order.
  virtual std::int32_t GetParent(std::int32_t control);
  virtual void Measure();
  virtual void ResizeNow();
  // 0: the whole window after a size change; a control: its descendants, from its initial
  // rectangle to where it is now (after a procedure moved or sized it).
  virtual void Resize(std::int32_t control);
  virtual void RestoreOriginal();
  virtual void DefaultParents();
  // Where `control` goes when its parent's rectangle changes from `parent_before` (its initial
  // one) to `parent_after`.
  virtual ResizerRect PlaceControl(const ResizerControl& control, const ResizerRect& parent_before,
                                   const ResizerRect& parent_after);

  // Overrides the strategies of one control; false when the resizer does not know it.
  bool SetStrategy(std::int32_t control, std::uint16_t position, std::uint16_t resize);
  const ResizerControl* Entry(std::int32_t control) const;
  WindowId Window() const { return window_; }

  // Fields, in declaration order.
  std::uint8_t APPSTRATEGY = 0;
  std::uint8_t AUTOTRANSPARENT = 0;
  ResizerWindowState ORIGWIN;
  std::unique_ptr<std::vector<ResizerControl>> CONTROLQUEUE;
  std::uint8_t DEFERMOVES = 0;
  ResizerRect PREVIOUSWIN;
  std::uint8_t RESIZECALLED = 0;
  std::unique_ptr<std::vector<ResizerMove>> RESIZELIST;

 private:
  ResizerControl* Find(std::int32_t control);
  bool IsAncestor(std::int32_t ancestor, std::int32_t control);
  // The runtime's place of a control, in window coordinates.
  ResizerRect AbsolutePlace(int control) const;
  // Fills RESIZELIST with the moves of the descendants of `parent` (0: the window).
  void PlanChildren(std::int32_t parent, const ResizerRect& before, const ResizerRect& after,
                    std::vector<std::int32_t>& placed);
  void AddMove(const ResizerControl& control, const ResizerRect& after);
  // Applies RESIZELIST in priority order (ascending when `grew`).
  void ApplyMoves(bool grew);

  WindowRuntime& runtime_;
  WindowId window_;
  int sized_handler_ = 0;
};

}  // namespace ordilan
