#pragma once
// The scripted runtime's inner state, shared by its two source files. Not for other users.
#include <array>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ui/control_bindings.h"
#include "ui/scripted_runtime.h"

namespace ordilan {

struct ScriptedRuntime::Control {
  ControlDefinition definition;
  ValueRef* use = nullptr;
  const ListRows* rows = nullptr;
  std::string text;
  std::string tip;
  Place place;
  bool enabled = true;
  bool hidden = false;
  bool checked = false;
  bool transparent = false;
  // Entries: the editor holds what the entry shows; `typing` while it differs from the variable.
  std::unique_ptr<EntryEditor> editor;
  bool typing = false;
  bool password_shown = false;
  CompiledPicture picture;  // strings and entries
  // Lists.
  ListColumns columns;
  int selection = 0;
  int thumb = 0;
  bool scroll_bar = true;
  int mouse_row = 0;
  int heading_column = 0;
  ListSortMark sort_mark;
  int visible_rows = 0;  // 0: from the height
  // Sheets.
  int selected_tab = 0;
  std::map<int, int> alerts;  // slot -> key code
};

struct ScriptedRuntime::Window {
  WindowId id = 0;
  WindowDefinition definition;
  ControlBindings bindings;  // what `use` and `rows` of the controls point at
  std::vector<Control> controls;
  std::string title;
  Place place;
  Size min_size;
  Size max_size;
  bool hidden = false;
  bool shown = false;  // the first Accept has shown it
  bool closed = false;
  bool pixel_units = false;
  std::deque<Event> posted;
  bool has_last_event = false;
  Event last_event;
  bool skip_default = false;
  int focus = 0;
  bool accept_all = false;
  std::size_t accept_all_next = 0;  // index into controls
  int timer = 0;
  std::vector<Point> shape;
  int surface_first_event = 0;
  bool drag_started = false;
  std::map<int, int> alerts;  // window-wide alert keys: slot -> key code
  struct Handler {
    int handle = 0;
    int event = 0;
    int control = 0;
    EventHandler function;
  };
  std::vector<Handler> handlers;

  Control* Find(int number) {
    for (Control& control : controls) {
      if (control.definition.number == number) return &control;
    }
    return nullptr;
  }
};

// Dialog units to the scripted runtime's pixels and back.
inline constexpr int kScriptedPixelsPerUnit = 2;
inline constexpr int kScriptedRowHeight = 10;

}  // namespace ordilan
