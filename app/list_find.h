#pragma once
// Finding in the main list, and the query by example over it:
//
//   Ctrl+F, popup "&Find…"     opens the small "Find" window over the list; the list narrows to
//                              the rows containing the typed text in any column (letters without
//                              regard to case) with every keystroke. Enter keeps the find and goes
//                              back to the list; Esc ("C&lear") clears it.
//   Esc in the list            clears a find that is in force (without one, Esc is as before)
//   popup "C&lear find"        the same; greyed while no find is in force
//   popup "&Query…"            the query-by-example form; its saved queries, "Empty" and "C&lear"
//                              are in the popup's "S&aved Queries" submenu
//
// The find is the named filter "7 - Find" of every sort order, between the standard filter and
// the query's "9 - QBE", so a find and a query narrow together. The query applies to every sort
// order (the browse's QUERYSHARED). Neither is remembered between runs; saved queries are, in the
// "Query" section of "ordilan.INI".
#include <string>
#include <vector>

#include "framework/browse/browse_manager.h"
#include "framework/browse/find_filter.h"
#include "framework/browse/query_by_example.h"
#include "ui/definitions.h"

namespace ordilan {

inline constexpr const char* kFindModule = "ordilan$find";
inline constexpr const char* kFindWindowName = "FINDWINDOW";
inline constexpr const char* kFindFilterId = "7 - Find";

// Find window controls.
enum FindControl : int {
  kFindPrompt = 1,
  kFindEntry = 2,
  kFindOk = 3,
  kFindClear = 4,
};

WindowDefinition FindWindowDefinition();

// Where the "Find" window goes: its left edge on the list's, its bottom edge on the list's top,
// so the rows it finds stay in sight as the user types; below the list when there is no room
// above. `main` is the main window's place, `list` the list's within it, `find` the Find
// window's, all in pixels.
Place FindWindowPlace(const Place& main, const Place& list, Place find);

class ListFind {
 public:
  // A list column's field as the filter language names it, its title and picture.
  struct Column {
    std::string field;
    std::string title;
    std::string picture;
  };

  ListFind(WindowRuntime& runtime, BrowseManager& browse, std::vector<Column> columns)
      : runtime_(runtime), browse_(browse), columns_(std::move(columns)) {}

  // Gives the browse its query; before the window manager registers the browse's keys.
  void Prepare();
  // Adds the popup items and the keys; after the browse built its popup.
  void Install(WindowId window);
  // Carries out `event` when it belongs to the find or the query (true).
  bool TakeEvent(const Event& event);
  void Close() {
    query_.Kill();
    UnbindFindUpper();
  }

  const std::string& Text() const { return text_; }
  // Narrows the list to `text` (an empty text shows every row again).
  void Apply(const std::string& text);

 private:
  // Runs the "Find" window until Enter, Esc or its closing.
  void RunFindWindow();
  // Esc belongs to the find while one is in force.
  void UpdateKeysAndItems();

  WindowRuntime& runtime_;
  BrowseManager& browse_;
  std::vector<Column> columns_;
  QueryByExample query_;
  WindowId window_ = 0;
  std::string text_;
  std::string clear_item_;
};

}  // namespace ordilan
