#pragma once
// Window and report definitions as data. A procedure's windows and reports are described once, as
// C++ tables in app/, and registered by module and structure name ("ordilan$ordil010",
// "P1$WINDOW"); the windowing runtime builds its windows from them, the report engine its pages.
//
// Places are in dialog units (horizontal: a quarter of the definition font's average character
// width; vertical: an eighth of its height), x and y from the parent's top-left corner; a width
// or height of kAutoSize leaves that size to the runtime (a prompt or label as wide as its text).
//
// Bound variables are ValueRefs the caller owns; a definition only points at them, and so does
// the runtime while the window is open. A list is bound to the rows it shows through ListRows.
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ui/control_types.h"

namespace ordilan {

class ValueRef;
class ListRows;

inline constexpr int kAutoSize = -1;

struct Place {
  int x = 0;
  int y = 0;
  int width = kAutoSize;
  int height = kAutoSize;
  friend bool operator==(const Place&, const Place&) = default;
};

enum FontStyle : int {
  kFontRegular = 0,
  kFontBold = 1,
  kFontItalic = 2,
  kFontUnderline = 4,
};

struct FontSpec {
  std::string name{};  // empty: the window's (or the runtime's default) font
  int points = 0;      // 0: the window's size
  int style = kFontRegular;
  friend bool operator==(const FontSpec&, const FontSpec&) = default;
};

// ControlDefinition::flags bits.
enum ControlFlag : unsigned {
  kControlHidden = 1u << 0,
  kControlDisabled = 1u << 1,
  kControlImmediate = 1u << 2,  // list: scrolling is left to the caller (events 3 to 9 and 20);
                                // entry: each change of its text by the user is reported
  kControlVScroll = 1u << 3,    // list: a vertical scroll bar whose thumb the caller sets
  kControlHScroll = 1u << 4,
  kControlDefault = 1u << 5,         // button: pressed by Enter
  kControlStandardCancel = 1u << 6,  // button: pressed by Esc
  kControlReadOnly = 1u << 7,        // entry: shown, not editable
  kControlDropList = 1u << 8,        // list: a drop-down list
  kControlTransparent = 1u << 9,
  kControlRequired = 1u << 10,  // entry: the accept-all pass rejects it while blank
  kControlSkip = 1u << 11,      // not reached with Tab
  kControlPassword = 1u << 12,  // entry: typed characters are not shown
  kControlNoFocus = 1u << 13,   // button: a click presses it and the focus stays where it was;
                                // Tab passes it by (give it a key for the keyboard)
};

struct ControlDefinition {
  int number = 0;  // the control's identity in events; unique within its window
  ControlType type = ControlType::kNone;
  std::string text{};  // caption, label or (images) the picture file's name
  FontSpec font{};
  Place place{};
  std::string picture{};      // entries, strings and report controls: "@s20", "@n-9.2", ...
  ValueRef* use = nullptr;    // bound variable (entry, string, check, progress, sheet ...)
  std::string list_format{};  // lists: see list_format.h
  unsigned flags = 0;
  int parent = 0;  // the sheet, tab, group or band the control lies on; 0: the window
  std::string tip{};
  // Buttons: a picture shown on the face, beside the text or alone (a file name as images take
  // it); empty: none. A picture that cannot be read leaves the face as it would be without one.
  std::string icon{};
  int range_low = 0;  // progress bars and spin boxes
  int range_high = 100;
  int check_value = 1;  // check boxes: the value stored when checked (0 when not)

  bool Has(ControlFlag flag) const { return (flags & flag) != 0; }
  // Whether the control can hold the focus (a click or SelectControl may put it there).
  bool TakesFocus() const { return IsFocusable(type) && !Has(kControlNoFocus); }
};

// A control with its identity, kind, text, place and font; everything else as declared above.
inline ControlDefinition MakeControl(int number, ControlType type, std::string text, Place place,
                                     FontSpec font = {}) {
  ControlDefinition control;
  control.number = number;
  control.type = type;
  control.text = std::move(text);
  control.place = place;
  control.font = std::move(font);
  return control;
}

// WindowDefinition::flags bits.
enum WindowFlag : unsigned {
  kWindowSystemMenu = 1u << 0,
  kWindowResizable = 1u << 1,
  kWindowMaximizeBox = 1u << 2,
  kWindowMinimizeBox = 1u << 3,
  kWindowModal = 1u << 4,    // blocks the window that opened it
  kWindowNoFrame = 1u << 5,  // no title bar and border
  kWindowCentered = 1u << 6,
  kWindowTimerAtOpen = 1u << 7,  // the timer below runs from the opening
};

// The caption of a window with a frame, in the window's vertical dialog units: a native caption
// and its border at the dialog font's size. A shaped window draws it itself (FramePlace).
inline constexpr int kCaptionHeight = 12;

struct WindowDefinition {
  std::string module{};  // "ordilan$ordil009"
  std::string name{};    // "P1$QUICKWINDOW"
  std::string title{};
  FontSpec font{};
  Place place{};  // the window's size (x, y ignored unless kWindowCentered is clear)
  unsigned flags = kWindowSystemMenu;
  int timer = 0;  // hundredths of a second, with kWindowTimerAtOpen
  std::string icon{};
  std::vector<ControlDefinition> controls{};  // in the runtime's order (Tab order, creation order)

  const ControlDefinition* Control(int number) const;
  ControlDefinition* Control(int number);
};

enum class BandKind : int { kForm = 0, kHeader = 1, kDetail = 2, kFooter = 3 };

// BandDefinition::flags bits.
enum BandFlag : unsigned {
  kBandTogether = 1u << 0,    // not split across pages
  kBandAlongside = 1u << 1,   // printed beside the previous band
  kBandPageBefore = 1u << 2,  // starts a new page
  kBandPageAfter = 1u << 3,
};

struct BandDefinition {
  BandKind kind = BandKind::kDetail;
  int number = 0;  // detail bands: the number PRINT names (1, 2, ...)
  Place place{};   // headers and footers: on the page; details: width and height only
  unsigned flags = 0;
  std::vector<ControlDefinition> controls{};  // places within the band
};

struct ReportDefinition {
  std::string module{};
  std::string name{};
  FontSpec font{};
  // Report units: thousandths of an inch. The detail area is where detail bands are laid out.
  Place detail_area{};
  int paper = 0;  // the host's paper code; 0: the printer's default
  int paper_width = 0;
  int paper_height = 0;
  bool landscape = false;
  std::vector<BandDefinition> bands{};

  const BandDefinition* Band(BandKind kind, int number = 0) const;
};

// Definitions by module and structure name; names match without regard to case. The registry
// owns copies of what it is given. Registration happens at start-up, before any window opens;
// lookups may come from any thread after that.
class DefinitionRegistry {
 public:
  // Adds or replaces the definition with the same module and name.
  void Add(WindowDefinition definition);
  void Add(ReportDefinition definition);
  const WindowDefinition* FindWindow(std::string_view module, std::string_view name) const;
  const ReportDefinition* FindReport(std::string_view module, std::string_view name) const;

 private:
  using Key = std::pair<std::string, std::string>;
  static Key MakeKey(std::string_view module, std::string_view name);
  std::map<Key, WindowDefinition> windows_;
  std::map<Key, ReportDefinition> reports_;
};

// The program's registry; app/ fills it at start-up.
DefinitionRegistry& ProgramDefinitions();

}  // namespace ordilan
