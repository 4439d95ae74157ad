#pragma once
// Control type numbers. A control's type is stored in window definitions and read back by the
// framework (the window resizer's strategy table keys on these numbers, the window manager
// recognises a sheet by 37). Numbers not listed are unused.
namespace ordilan {

enum class ControlType : int {
  kNone = 0,
  kString = 1,  // shows a variable through a picture; not editable
  kText = 2,    // a fixed label
  kImage = 3,
  kRegion = 4,  // an invisible area that reacts to the mouse
  kLine = 5,
  kEllipse = 6,
  kEntry = 8,  // edits a variable through a picture (the entry editor)
  kButton = 9,
  kPrompt = 10,  // the label of an entry; its "&" letter moves the focus to the next control
  kBox = 11,     // a framed rectangle
  kCheck = 12,
  kGroup = 13,  // a group box with a caption
  kList = 14,   // rows of a queue, columns by the list format
  kCombo = 15,  // an entry with a drop-down list
  kSpin = 16,
  kOption = 21,    // one radio button
  kProgress = 34,  // a progress bar showing a variable between its range's ends
  kSheet = 37,     // a set of tabs; its value is the selected tab
  kTab = 38,       // one page of a sheet
  kPanel = 39,     // a plain raised area without text that groups other controls
};

constexpr int ControlTypeNumber(ControlType type) { return static_cast<int>(type); }

// Controls whose value the accept-all pass takes from the screen into the bound variable.
constexpr bool IsEntryLike(ControlType type) {
  return type == ControlType::kEntry || type == ControlType::kCombo || type == ControlType::kSpin ||
         type == ControlType::kCheck || type == ControlType::kOption;
}

// Controls that can take the focus.
constexpr bool IsFocusable(ControlType type) {
  return IsEntryLike(type) || type == ControlType::kButton || type == ControlType::kList ||
         type == ControlType::kSheet;
}

}  // namespace ordilan
