#pragma once
// What the window manager needs of the objects registered with it. Browse lists and file drops
// live in a higher layer and the toolbar and resizer beside the window manager; each implements
// the small interface here, so the window layer never includes the browse layer.
//
// The window manager calls these from its event loop, on the window's thread; it does not own
// the objects, but it kills them in its own Kill.
#include <cstdint>

#include "ui/window_runtime.h"

namespace ordilan {

class WindowManager;

// A browse list (BrowseManager).
class WindowBrowse {
 public:
  virtual ~WindowBrowse() = default;
  // The window was called to pick a record (RequestSelect).
  virtual void SetSelecting() = 0;
  // Every event of the window, after the window manager's own handling.
  virtual void TakeEvent(const Event& event) = 0;
  // Whether the window should be refreshed after the event just taken.
  virtual bool NeedsRefresh() = 0;
  // Resets the sort order and contents; `force` reloads even when nothing changed.
  virtual void ResetOrdering(bool force) = 0;
  // Shows its rows, highlight and thumb again.
  virtual void UpdateWindow() = 0;
  // Loads the selected row into the file's record buffer.
  virtual void UpdateBuffer() = 0;
  // Registers its alert keys with the runtime.
  virtual void RegisterListKeys() = 0;
  virtual void Kill() = 0;
};

// A list that takes dropped files.
class WindowFileDrop {
 public:
  virtual ~WindowFileDrop() = default;
  virtual void TakeEvent(const Event& event) = 0;
  virtual void ResetQueue(bool force) = 0;
  virtual void Kill() = 0;
};

// A form's toolbar target (FormToolbarTarget).
class WindowFormTarget {
 public:
  virtual ~WindowFormTarget() = default;
  // Records whether the form keeps a ditto history and the request it was called with, and
  // initialises the target.
  virtual void PrepareForForm(bool has_history, std::uint8_t request) = 0;
};

// The toolbar manager.
class WindowToolbar {
 public:
  virtual ~WindowToolbar() = default;
  // Initialises the toolbar for `window`.
  virtual void Attach(WindowManager& window) = 0;
  // An accepted event on `control`; the current target may leave a navigation request.
  virtual void HandleButton(int control, std::int32_t& navigation_request) = 0;
  // Makes target `id` current; 0 lets the targets decide.
  virtual void ChooseTarget(int id) = 0;
  virtual void RegisterFormTarget(WindowFormTarget& target, int id) = 0;
  virtual void Kill() = 0;
};

// The window resizer lives beside the window manager (framework/window/window_resizer.h).
class WindowResizer;

}  // namespace ordilan
