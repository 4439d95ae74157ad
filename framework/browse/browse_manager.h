#pragma once
// BrowseManager: shows the records of a VIEW in a list control one page at a time. The list queue
// holds exactly the rows on screen, a sliding window over the VIEW that is never the whole file:
// each row carries its display fields (copied through FIELDS) and the record's VIEW position.
// Scrolling by row or page reads only the rows that come into view; a jump to either end or a
// thumb drag rebuilds the page from a new place. The highlighted row is CURRENTCHOICE.
//
// It derives from ViewManager (sort orders are BrowseOrdering entries in SORT, which the view
// manager shares) and implements what the window manager (WindowBrowse) and the toolbar
// (ToolbarBrowse) need of a browse list, so a procedure only configures it: Init with the list,
// its queue, the VIEW, the primary relation manager and the window manager (which registers it),
// AddOrdering, RegisterColumn, the control fields, then the window manager's RegisterAlerts.
//
// Insert, change and delete run the update procedure ASKPROCEDURE through the window manager's
// CallProcedure; a form that leaves a toolbar navigation request pending (save and go to another
// record) is called again for the record that request selects.
//
// Edit in place (EditRowInPlace) is not used by this application, whose browse lists all have an
// update procedure: the operation does nothing.
//
// Step objects (THUMB) in run-time mode get their bounds (SetBounds) each time a sort order is
// (re)loaded by SwitchOrdering: the first load, a change of order, range or filter, and every
// forced reset; the bounds are the free element's values of the order's first and last records.
//
// Query by example (QUERY, optional): the locate event and the query button run its form; an
// accepted change, or a recent query picked from the popup menu, installs its filter as the named
// filter "9 - QBE" of the current sort order (of every one with QUERYSHARED) and reloads the list.
//
// Ownership: SORT, POPUP and the reset lists and column pairs are created by Init / AddOrdering /
// RegisterColumn and released by Kill. The list queue, the VIEW, the managers, step objects and
// locators are not owned. All calls on the window's (UI) thread.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "framework/browse/field_pairs.h"
#include "framework/browse/query_by_example.h"
#include "framework/browse/step_locator.h"
#include "framework/browse/step_string.h"
#include "framework/browse/view_manager.h"
#include "framework/window/popup_manager.h"
#include "framework/window/toolbar_manager.h"
#include "framework/window/window_manager.h"
#include "framework/window/window_parts.h"
#include "runtime/queue.h"

namespace ordilan {

struct BrowseOrdering : Ordering {
  StepLocator* LOCATOR = nullptr;
  std::unique_ptr<FieldPairs> RESETS;  // left the watched field, right its last value
  StepString* THUMB = nullptr;
};

enum FetchDirection : int { kFetchBackward = 1, kFetchForward = 2 };

class BrowseManager : public ViewManager, public WindowBrowse, public ToolbarBrowse {
 public:
  static constexpr const char* kPopupName = "Browse Actions";

  // `position_field`: the 1-based field of `list_queue` that holds each row's VIEW position.
  // Registers the browse with `window`.
  Level Init(int list_control, Queue& list_queue, std::size_t position_field, ViewDesc& view,
             RelationManager& primary, WindowManager& window);
  using ViewManager::AddOrdering;
  // A sort order on `key` (may be null) with the step object `thumb` (may be null).
  std::size_t AddOrdering(StepString* thumb, KeyDesc* key);
  // A field of the current sort order whose change forces a reset of the list.
  void AddResetField(std::unique_ptr<ValueRef> field);
  // The locator of the current sort order.
  void SetLocator(StepLocator* locator);
  // Column `list_field` (1-based in the list queue) shows `source`.
  void RegisterColumn(std::size_t list_field, std::unique_ptr<ValueRef> source);

  // ViewManager slots the browse overrides.
  bool InstallRange() override;  // also reports a changed reset field
  void Kill() override;
  Level Next() override;  // both skip the row a re-positioned fetch starts from
  Level Previous() override;

  // Virtual slots added by the browse, in slot order.
  virtual std::uint8_t Ask(std::uint8_t request);
  virtual void EditRowInPlace(std::uint8_t) {}  // not used: see the header comment
  virtual void Fetch(int direction);
  virtual void AfterAsk(std::uint8_t request, std::uint8_t response);
  virtual void ReloadFromBuffer();
  virtual void ReloadFromFile();
  virtual void RefreshRecord();
  virtual void ReloadPage(int mode);
  void ResetOrdering(bool force) override;
  virtual void JumpToEnd(int event);
  virtual void StepOneRow(int event);
  virtual void StepOnePage(int event);
  void RegisterListKeys() override;
  virtual void FillRow();
  virtual void SwitchOrdering(std::size_t order, bool force);
  virtual void HandleListEvent();
  virtual void HandleKey();
  virtual void HandleLocate();
  virtual void HandleNewSelection();
  virtual void HandleScroll(int event);
  virtual void HandleToolbarScroll(std::int32_t request);
  virtual void CopyRowToBuffer();
  virtual bool FetchSelectedRow();
  virtual void RefreshControls();

  // WindowBrowse.
  void SetSelecting() override { SELECTING = 1; }
  void TakeEvent(const Event& event) override;
  bool NeedsRefresh() override;
  void UpdateWindow() override { RefreshControls(); }
  void UpdateBuffer() override;
  // ToolbarBrowse.
  int ListControl() const override { return LISTCONTROL; }

  BrowseOrdering* CurrentBrowseOrdering() const {
    return static_cast<BrowseOrdering*>(CurrentOrdering());
  }
  // Rows in the list queue now.
  int Rows() const { return LISTQUEUE == nullptr ? 0 : static_cast<int>(LISTQUEUE->Records()); }
  // The VIEW position stored with row `row` (1-based), or "" outside the queue.
  std::string RowPosition(int row) const;
  // The thumb the list shows now (0..100).
  int ThumbPosition();

  // Fields, in declaration order.
  std::uint8_t ACTIVEINVISIBLE = 0;
  std::uint8_t ALLOWUNFILLED = 0;
  std::uint8_t ARROWACTION = 0;
  std::uint16_t ASKPROCEDURE = 0;
  const void* BUFFER = nullptr;  // edit in place only
  std::int32_t CHANGECONTROL = 0;
  std::int32_t CURRENTCHOICE = 0;
  std::int32_t CURRENTEVENT = 0;
  std::int32_t DELETECONTROL = 0;
  const void* EDITLIST = nullptr;  // edit in place only
  const void* EIP = nullptr;       // edit in place only
  std::uint8_t ENTERACTION = 0;
  std::unique_ptr<FieldPairs> FIELDS;
  std::uint8_t FILELOADED = 0;
  std::uint8_t FOCUSLOSSACTION = 0;
  std::uint8_t FREEEIP = 0;
  std::uint8_t HASTHUMB = 0;
  std::uint8_t HIDESELECT = 0;
  std::int32_t INSERTCONTROL = 0;
  std::int32_t ITEMSTOFILL = 0;
  std::int32_t LASTCHOICE = 0;
  std::int32_t LASTITEMS = 0;
  std::int32_t LISTCONTROL = 0;
  Queue* LISTQUEUE = nullptr;
  std::uint8_t LOADED = 0;
  std::uint8_t LOADPENDING = 0;
  std::uint8_t RETAINROW = 0;
  std::int32_t PRINTCONTROL = 0;
  std::uint16_t PRINTPROCEDURE = 0;
  std::unique_ptr<PopupManager> POPUP;
  QueryByExample* QUERY = nullptr;
  std::int32_t QUERYCONTROL = 0;
  std::int32_t QUERYRESULT = 0;
  std::uint8_t QUERYSHARED = 0;
  std::uint8_t QUICKSCAN = 0;
  std::uint8_t RECORDSTATUS = 0;
  std::int32_t SELECTCONTROL = 0;
  std::uint8_t SELECTING = 0;
  std::uint8_t SELECTWHOLERECORD = 0;
  OrderingQueue SORT;
  std::uint8_t STARTATCURRENT = 0;
  std::uint8_t TABACTION = 0;
  WindowToolbar* TOOLBAR = nullptr;
  std::int32_t TOOLCONTROL = 0;
  std::int32_t TOOLBARITEM = 0;
  std::unique_ptr<ValueRef> VIEWPOSITION;  // the list queue buffer's position field
  WindowManager* WINDOW = nullptr;

 protected:
  WindowRuntime& Runtime() const { return WINDOW->Runtime(); }
  WindowId Window() const { return WINDOW->Window(); }
  int VisibleRows() const;
  bool ListVisible() const;
  // Positions the VIEW at the record of `row` for a fetch. When that record is gone (another
  // station deleted it) the next rows inwards are tried and the rows of gone records dropped, `row`
  // then naming the row found. False, the message shown and the queue unchanged, when no row can be
  // found again or the read fails otherwise.
  bool RepositionAtRow(int& row, bool from_last);
  void ThrowReadError();
  // 1-based row holding `position`; 0 when none does.
  int FindRow(const std::string& position) const;
  void EmptyQueue();
  void DeleteRow(int row);
  // Shows the popup menu; a recent query chosen from it is applied.
  void ShowPopup();
  // Installs the query's filter as "9 - QBE" (in every sort order with QUERYSHARED), shows its
  // text in QUERYRESULT, rebuilds the query items of the popup and reloads the list.
  void ApplyQuery();
  void DragThumb();
  // Run-time step tables get the free element's values of the order's first and last records.
  void UpdateStepBounds();

 private:
  std::size_t position_field_ = 0;
  std::string skip_position_;  // the row a re-positioned fetch starts from
  bool saw_start_ = false;     // a backward read ran into the start of the VIEW
  bool saw_end_ = false;       // a forward read ran into the end
  bool fetch_failed_ = false;  // a read error ended the last fetch
  bool short_fetch_ = false;   // the last fetch could not read all it wanted
};

}  // namespace ordilan
