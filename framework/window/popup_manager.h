#pragma once
// PopupManager: a context menu built from named items. Ask shows it at the mouse and turns the
// choice into an event on the window: an item's own event on its control, or, for an item that
// mimics a control (its text, enabled state and icon follow the control), an accepted event on
// that control. Items are addressed by name, never by position, so callers can enable, check or
// remove them without knowing the menu's layout.
//
// Names: AddItem derives a name from the text (its letters, digits and "_"; "Separator" for "-")
// and appends 1, 2, ... until it is free. A lookup by name finds the first item with that name.
//
// A mimicking item takes its control's state each time the menu is shown, without changing its
// own fields, so it keeps following the control from one showing to the next.
//
// Ownership: POPUPITEMS is created by Init and released by Kill; the runtime, the window and the
// optional managers are not owned. Used on the thread that created it.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ui/window_runtime.h"

namespace ordilan {

class IniManager;

struct PopupItem {
  std::int16_t CONTROLID = 0;  // the control the event goes to; 0: the window
  std::uint16_t DEPTH = 0;     // an item followed by deeper items opens a submenu
  std::uint16_t EVENT = 0;     // 0: none
  std::uint8_t MIMICMODE = 0;
  std::uint8_t DISABLED = 0;  // 0 follow the mimicked control, 1 disabled, 2 enabled
  std::uint8_t CHECK = 0;     // 0 no mark, 1 checked, other: an unchecked check box
  std::uint8_t ONTOOLBOX = 0;
  std::string ICON;
  std::string NAME;
  std::string TEXT;  // "-" a separator; a leading "!" takes the mimicked control's text
};

class PopupManager {
 public:
  static constexpr std::size_t kTextLimit = 1024;
  static constexpr std::size_t kIconLimit = 255;

  PopupManager() = default;
  virtual ~PopupManager() = default;
  PopupManager(const PopupManager&) = delete;
  PopupManager& operator=(const PopupManager&) = delete;

  // The menu belongs to `window` of `runtime`; both must outlive the manager's use.
  void Init(WindowRuntime& runtime, WindowId window);
  void Kill();

  // Appends an item and returns its name.
  std::string AddItem(std::string_view text);
  // An item posting `event` to `control`; an existing item of that name is updated instead.
  std::string AddEventItem(std::string_view name, int event, int control);
  void AddMimicItem(std::string_view text, std::string_view name, int control);
  // A submenu titled `title` holding `texts`, after the last item; returns the title's name.
  std::string AddSubMenu(std::string_view title, const std::vector<std::string>& texts);
  void MarkForToolbox(std::string_view name, bool flag);

  // Changes of a named item; nothing happens for a name no item has.
  void SetText(std::string_view name, std::string_view text);
  void SetItemEnabled(std::string_view name, bool enabled);
  void SetItemCheck(std::string_view name, bool checked);
  void SetIcon(std::string_view name, std::string_view icon);
  void DeleteItem(std::string_view name);

  std::size_t ItemCount() const { return POPUPITEMS ? POPUPITEMS->size() : 0; }
  const std::string& LastSelection() const { return LASTSELECTION; }
  // The item called `name`, or nullptr.
  const PopupItem* Item(std::string_view name) const;

  // Shows the menu; the chosen item's name, empty when dismissed.
  std::string Ask();
  // The menu text Ask shows (menu_text.h).
  std::string MenuTextNow() const;

  // Fields, in declaration order.
  std::uint8_t CLEARKEYCODE = 0;
  std::string LASTSELECTION;
  std::unique_ptr<std::vector<PopupItem>> POPUPITEMS;
  const void* TRANSLATOR = nullptr;  // no translator exists in this program
  IniManager* INIMGR = nullptr;
  std::uint8_t INTOOLBOX = 0;
  std::int32_t MYTHREAD = 0;
  WindowId PARENTWINDOW = 0;
  WindowId THISWINDOW = 0;

 private:
  // 1-based position of the first item called `name`; 0 when none.
  std::size_t Find(std::string_view name) const;
  PopupItem* FindItem(std::string_view name);
  std::string FreeName(std::string_view text) const;
  // The item as it shows now: a mimicking item with its control's text, state and icon.
  PopupItem Shown(const PopupItem& item) const;
  // Menu text of items [begin, end) at `depth`.
  std::string MenuTextOf(const std::vector<PopupItem>& shown, std::size_t begin,
                         std::size_t end) const;
  // The item behind menu number `number`, or nullptr.
  const PopupItem* ItemForNumber(int number) const;

  WindowRuntime* runtime_ = nullptr;
};

}  // namespace ordilan
