#pragma once
// The shared toolbar: a fixed set of buttons with well-known control numbers (2000 to 2012) that
// act on whichever part of the window is current, a browse list or an update form.
//
// ToolbarManager keeps the window's targets in ascending ID order, makes one of them current and
// passes accepted events on to it. A ToolbarTarget enables and disables the toolbar buttons, sets
// their tips and turns presses into work: BrowseToolbarTarget into list events and presses of its
// browse list's buttons, FormToolbarTarget into a save of the form followed by navigation.
//
// Ownership: the manager's Init (through Attach) creates LIST, Kill releases it; the targets, the
// window manager and the browse lists are not owned and must outlive their use. A window without
// the toolbar's buttons is fine: setting properties of controls it lacks does nothing. All calls
// on the window's (UI) thread.
#include <cstdint>
#include <memory>
#include <vector>

#include "framework/window/window_parts.h"

namespace ordilan {

enum ToolbarButton : int {
  kToolbarInsert = 2000,
  kToolbarChange = 2001,
  kToolbarDelete = 2002,
  kToolbarSelect = 2003,
  kToolbarBottom = 2004,
  kToolbarTop = 2005,
  kToolbarPageDown = 2006,
  kToolbarPageUp = 2007,
  kToolbarDown = 2008,
  kToolbarUp = 2009,
  kToolbarLocate = 2010,
  kToolbarHistory = 2011,
  kToolbarHelp = 2012,
};

// What a browse target needs of its browse list (which lives in a higher layer).
class ToolbarBrowse {
 public:
  virtual ~ToolbarBrowse() = default;
  // The list control that shows the rows.
  virtual int ListControl() const = 0;
};

class ToolbarTarget {
 public:
  virtual ~ToolbarTarget() = default;

  // Virtual slots, in slot order.
  virtual void ShowButtons() {}
  // Sets the tips, then ShowButtons.
  virtual void Activate() { ShowButtons(); }
  // Activates this target if it should be current; true if it did.
  virtual bool TryActivate() { return false; }
  // `button` was accepted; the target may leave a navigation request.
  virtual void OnButton(int button, std::int32_t& navigation_request, WindowManager& window);

  // The window manager whose window carries the toolbar (set when the target is registered).
  void SetWindowManager(WindowManager* window) { window_ = window; }

  // Fields, in declaration order: the target's number, then the window's own controls that do
  // these jobs (0 if none).
  std::int32_t CONTROL = 0;
  std::int32_t HELPBUTTON = 0;
  std::int32_t INSERTBUTTON = 0;
  std::int32_t CHANGEBUTTON = 0;
  std::int32_t DELETEBUTTON = 0;
  std::int32_t SELECTBUTTON = 0;

 protected:
  struct Tip {
    int button;
    const char* text;
  };
  void ApplyTips(const std::vector<Tip>& tips);
  void SetButtonEnabled(int button, bool enabled);
  void SetButtonsEnabled(int first, int last, bool enabled);
  // Enables `button` when `control` names a window control that is not disabled.
  void FollowControl(int button, int control);
  bool Attached() const;
  WindowManager* window_ = nullptr;
};

class BrowseToolbarTarget : public ToolbarTarget {
 public:
  void ShowButtons() override;
  void Activate() override;
  bool TryActivate() override;
  void OnButton(int button, std::int32_t& navigation_request, WindowManager& window) override;

  ToolbarBrowse* BROWSE = nullptr;
};

class FormToolbarTarget : public ToolbarTarget, public WindowFormTarget {
 public:
  void ShowButtons() override;
  void Activate() override;
  bool TryActivate() override;
  void OnButton(int button, std::int32_t& navigation_request, WindowManager& window) override;
  void PrepareForForm(bool has_history, std::uint8_t request) override;

  std::uint8_t REQUEST = 0;
  std::uint8_t HISTORY = 0;
};

struct ToolbarListEntry {
  std::int32_t ID = 0;
  ToolbarTarget* ITEM = nullptr;
};

class ToolbarManager : public WindowToolbar {
 public:
  // Creates LIST.
  void Init();
  // The window manager attaches its toolbar (AddToolbar): Init, and the targets work on its
  // window from now on.
  void Attach(WindowManager& window) override;
  void RegisterTarget(ToolbarTarget& target, std::int32_t id);
  // Form targets come from the window manager (AddToolbarTarget).
  void RegisterFormTarget(WindowFormTarget& target, int id) override;
  void ChooseTarget(int id) override;
  // The current target; nullptr when there is none.
  ToolbarTarget* Current() const;

  // Virtual slots, in slot order.
  virtual void ShowButtons();
  void Kill() override;
  void HandleButton(int control, std::int32_t& navigation_request) override;

  std::unique_ptr<std::vector<ToolbarListEntry>> LIST;

 private:
  WindowManager* window_ = nullptr;
  std::size_t current_ = 0;  // index into LIST; none while LIST is empty
};

}  // namespace ordilan
