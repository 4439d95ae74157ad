/*
 * Fills the list queue with one page of VIEW records and slides that page as the user scrolls.
 * ReloadPage rebuilds the page around the selected row: RepositionAtRow puts the VIEW at a row's
 * stored position, and Fetch reads forward or backward through Next and Previous, filling each row
 * with FillRow. StepOneRow, StepOnePage and JumpToEnd read only while FILELOADED shows that rows
 * are still off the page. RefreshControls then clamps CURRENTCHOICE and sets the selection and the
 * thumb. SwitchOrdering installs order, range and filter before reloading, and Kill releases what
 * Init, AddOrdering and RegisterColumn created.
 */
#include "framework/browse/browse_manager.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

#include "framework/data/file_manager.h"
#include "framework/data/message_ids.h"
#include "framework/data/relation_manager.h"
#include "runtime/error_codes.h"
#include "runtime/error_state.h"
#include "runtime/strings.h"
#include "storage/statements.h"
#include "ui/event_codes.h"

namespace ordilan {
namespace {

// The busy cursor for the life of a scope.
class BusyCursor {
 public:
  // Switches to the wait cursor and restores the cursor it replaced on every exit from the scope.
  // Copying is deleted so that the restore happens only once.
  explicit BusyCursor(WindowRuntime& runtime)
      : runtime_(runtime), previous_(runtime.SetCursor(CursorKind::kWait)) {}
  ~BusyCursor() { runtime_.SetCursor(previous_); }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;

 private:
  WindowRuntime& runtime_;
  CursorKind previous_;
};

bool IsDownwards(int event) {
  return event == kEventScrollDown || event == kEventPageDown || event == kEventScrollBottom;
}

}  // namespace

// position_field is 1-based. A value of 0 leaves VIEWPOSITION null, so rows store no position,
// RowPosition returns "" and FindRow never finds a row.
Level BrowseManager::Init(int list_control, Queue& list_queue, std::size_t position_field,
                          ViewDesc& view, RelationManager& primary, WindowManager& window) {
  LISTCONTROL = list_control;
  LISTQUEUE = &list_queue;
  position_field_ = position_field;
  VIEWPOSITION = position_field == 0 ? nullptr : list_queue.BufferField(position_field - 1);
  WINDOW = &window;
  FIELDS = std::make_unique<FieldPairs>();
  SORT.entries.clear();
  SORT.current = 0;
  CURRENTCHOICE = 0;
  LOADED = 0;
  LOADPENDING = 0;
  FILELOADED = 0;
  const Level level = ViewManager::Init(view, primary, &SORT);
  window.AddBrowse(*this);
  return level;
}

std::size_t BrowseManager::AddOrdering(StepString* thumb, KeyDesc* key) {
  auto entry = std::make_unique<BrowseOrdering>();
  entry->THUMB = thumb;
  entry->RESETS = std::make_unique<FieldPairs>();
  return ViewManager::AddOrdering(std::move(entry), key);
}

// The field joins the reset list of the current sort order. With no current order or a null field,
// nothing is added.
void BrowseManager::AddResetField(std::unique_ptr<ValueRef> field) {
  BrowseOrdering* order = CurrentBrowseOrdering();
  if (order != nullptr && field != nullptr) order->RESETS->AddPairWithHeldRight(std::move(field));
}

void BrowseManager::SetLocator(StepLocator* locator) {
  if (BrowseOrdering* order = CurrentBrowseOrdering()) order->LOCATOR = locator;
}

// Left is the queue buffer's column and right is the source: FillRow copies right to left, and
// CopyRowToBuffer copies left to right. A zero column, a null source or a missing buffer field
// adds nothing.
void BrowseManager::RegisterColumn(std::size_t list_field, std::unique_ptr<ValueRef> source) {
  if (LISTQUEUE == nullptr || list_field == 0 || source == nullptr) return;
  std::unique_ptr<ValueRef> left = LISTQUEUE->BufferField(list_field - 1);
  if (left != nullptr) FIELDS->AddPair(std::move(left), std::move(source));
}

bool BrowseManager::InstallRange() {
  bool changed = ViewManager::InstallRange();
  const BrowseOrdering* order = CurrentBrowseOrdering();
  // A reset field whose value differs from the one SwitchOrdering last stored counts as a range
  // change, and SwitchOrdering then reloads.
  if (order != nullptr && order->RESETS != nullptr && !order->RESETS->EqualLeftRight()) {
    changed = true;
  }
  return changed;
}

// After this, LISTQUEUE is null, so TakeEvent and RefreshControls do nothing until Init runs
// again.
void BrowseManager::Kill() {
  if (LISTQUEUE != nullptr) LISTQUEUE->Free();
  for (auto& entry : SORT.entries) {
    static_cast<BrowseOrdering&>(*entry).RESETS.reset();
  }
  if (POPUP != nullptr) POPUP->Kill();
  POPUP.reset();
  FIELDS.reset();
  VIEWPOSITION.reset();
  ViewManager::Kill();
  SORT.entries.clear();
  SORT.current = 0;
  LISTQUEUE = nullptr;
}

// Reads again only while the read succeeds and lands on skip_position_. std::exchange empties it
// at the first comparison, so at most one record is skipped: the row the fetch started from.
Level BrowseManager::Next() {
  Level level;
  do {
    level = ViewManager::Next();
  } while (level == kLevelBenign && !skip_position_.empty() &&
           std::exchange(skip_position_, std::string()) == Position(*VIEW));
  skip_position_.clear();
  return level;
}

Level BrowseManager::Previous() {
  Level level;
  do {
    level = ViewManager::Previous();
  } while (level == kLevelBenign && !skip_position_.empty() &&
           std::exchange(skip_position_, std::string()) == Position(*VIEW));
  skip_position_.clear();
  return level;
}

std::string BrowseManager::RowPosition(int row) const {
  if (LISTQUEUE == nullptr || position_field_ == 0) return {};
  std::unique_ptr<ValueRef> field =
      LISTQUEUE->Field(static_cast<std::size_t>(row), position_field_ - 1);
  return field == nullptr ? std::string() : Clip(field->GetText());
}

int BrowseManager::FindRow(const std::string& position) const {
  if (position.empty()) return 0;
  for (int row = 1; row <= Rows(); ++row) {
    if (RowPosition(row) == position) return row;
  }
  return 0;
}

void BrowseManager::EmptyQueue() {
  if (LISTQUEUE != nullptr) LISTQUEUE->Free();
}

void BrowseManager::DeleteRow(int row) {
  if (LISTQUEUE != nullptr && LISTQUEUE->Get(static_cast<std::size_t>(row))) LISTQUEUE->Delete();
}

int BrowseManager::VisibleRows() const {
  return std::max(1, Runtime().ListVisibleRows(Window(), LISTCONTROL));
}

bool BrowseManager::ListVisible() const { return Runtime().IsVisible(Window(), LISTCONTROL); }

// Example moving towards row 1 (from_last): with 10 rows where rows 10 and 9 are gone and row 8 is
// found, rows 10 and 9 are deleted and row stays 8. Moving forward from row 1 where rows 1 and 2
// are gone, the found row 3 becomes 3 - 2 = 1.
bool BrowseManager::RepositionAtRow(int& row, bool from_last) {
  Open();
  row = std::clamp(row, 1, std::max(1, Rows()));
  std::vector<int> gone;
  for (int candidate = row; candidate >= 1 && candidate <= Rows();
       candidate += from_last ? -1 : 1) {
    ordilan::Reset(*VIEW, RowPosition(candidate));
    const int error = ErrorCode();
    if (error == 0) {
      // Gone rows lie beyond the candidate when searching backwards, before it otherwise; the
      // highest goes first so the lower numbers stay valid.
      std::sort(gone.rbegin(), gone.rend());
      for (int gone_row : gone) DeleteRow(gone_row);
      row = from_last ? candidate : candidate - static_cast<int>(gone.size());
      return true;
    }
    // Any error other than a missing record ends the search, as does running out of rows;
    // ThrowReadError then shows the message.
    if (error != kErrorRecordNotFound) break;
    gone.push_back(candidate);
  }
  ThrowReadError();
  return false;
}

void BrowseManager::ThrowReadError() {
  FileManager& file = PrimaryFile();
  file.ERRORS->SetFileName(file.FileName());
  file.Throw(kMessageRecordRetrievalError);
}

void BrowseManager::FillRow() {
  if (FIELDS != nullptr) FIELDS->AssignRightToLeft();
  if (VIEWPOSITION != nullptr) VIEWPOSITION->SetText(Position(*VIEW));
}

// A non-empty queue is first re-positioned at its edge row (the last when forward, the first when
// backward), and skip_position_ stops that row being read twice. ITEMSTOFILL counts down, so
// afterwards it holds the rows not read.
void BrowseManager::Fetch(int direction) {
  const ReadBatch batch = ReadingRun();
  bool forward = direction == kFetchForward;
  const bool quick = QUICKSCAN != 0 && ITEMSTOFILL > 1;
  if (quick) PRIMARY->SetQuickScan(true, 0);
  fetch_failed_ = false;
  short_fetch_ = false;
  skip_position_.clear();
  if (Rows() > 0) {
    int row = forward ? Rows() : 1;
    if (RepositionAtRow(row, forward)) {
      skip_position_ = RowPosition(row);
    } else {
      fetch_failed_ = true;
      short_fetch_ = true;
    }
  }
  while (ITEMSTOFILL > 0 && !fetch_failed_) {
    const Level level = forward ? Next() : Previous();
    if (level != kLevelBenign) {
      // Notify records that the end (forward) or start (backward) of the VIEW was reached. Fatal
      // marks the fetch failed. Either ends the fetch as short.
      if (level == kLevelNotify) (forward ? saw_end_ : saw_start_) = true;
      if (level == kLevelFatal) fetch_failed_ = true;
      short_fetch_ = true;
      break;
    }
    // The queue never grows past LASTITEMS: on a full page the row at the far end is dropped, so
    // the page slides.
    if (Rows() >= LASTITEMS) DeleteRow(forward ? 1 : Rows());
    FillRow();
    if (forward) {
      LISTQUEUE->Append();
    } else {
      LISTQUEUE->Insert(1);
    }
    --ITEMSTOFILL;
  }
  skip_position_.clear();
  if (quick) PRIMARY->SetQuickScan(false, 0);
}

// Mode 2 reads from where the VIEW already stands. Any other mode remembers the selected row's
// record, re-positions at the first row and rebuilds from there, or starts at the VIEW's start
// when the queue is empty. While the list is hidden, the load is only marked pending unless
// ACTIVEINVISIBLE is set.
void BrowseManager::ReloadPage(int mode) {
  if (LISTQUEUE == nullptr) return;
  if (!ACTIVEINVISIBLE && !ListVisible()) {
    LOADPENDING = 1;
    return;
  }
  LOADED = 1;
  LOADPENDING = 0;
  BusyCursor busy(Runtime());
  LASTITEMS = VisibleRows();
  if (CURRENTCHOICE == 0) CURRENTCHOICE = 1;
  FILELOADED = 0;
  saw_start_ = false;
  saw_end_ = false;
  int rows_above = 0;
  std::string remembered;
  bool at_start = false;
  Open();
  // The page's reads as one run; the list is shown after it.
  std::optional<ReadBatch> batch(std::in_place, ViewFiles());
  if (mode == 2) {
    // With RETAINROW, the first record read keeps its screen line. For CURRENTCHOICE 4 and 10
    // visible rows, 3 rows are left free, 7 are read forward and 3 backward, and FindRow puts the
    // selection on row 4 again.
    rows_above = RETAINROW ? std::min(CURRENTCHOICE, LASTITEMS) - 1 : 0;
  } else if (Rows() > 0) {
    remembered = RowPosition(std::min(CURRENTCHOICE, Rows()));
    int first = 1;
    if (!RepositionAtRow(first, false)) {
      batch.reset();
      RefreshControls();  // the rows shown stay
      return;
    }
  } else {
    ViewManager::Reset();
    at_start = true;
  }
  if (at_start) saw_start_ = true;
  EmptyQueue();
  ITEMSTOFILL = LASTITEMS - rows_above;
  Fetch(kFetchForward);
  const bool read_failed = fetch_failed_;
  if (remembered.empty() && Rows() > 0) remembered = RowPosition(1);
  CURRENTCHOICE = FindRow(remembered);
  if (Rows() == 0) ViewManager::Reset();
  // Rows that the forward read could not fill are read backwards, unless ALLOWUNFILLED lets the
  // page end short. At the start of the VIEW, or after a failed read, they stay empty.
  const int missing = ALLOWUNFILLED ? 0 : LASTITEMS - Rows();
  ITEMSTOFILL = std::max(missing, rows_above);
  if (!at_start && ITEMSTOFILL > 0 && !read_failed) {
    Fetch(kFetchBackward);
    const int found = FindRow(remembered);
    CURRENTCHOICE = found != 0 ? found : Rows();
  }
  if (RETAINROW && Rows() < LASTITEMS && Rows() > 0 && !fetch_failed_) {
    ITEMSTOFILL = LASTITEMS - Rows();
    Fetch(kFetchForward);
  }
  ITEMSTOFILL = std::max(0, LASTITEMS - Rows());
  // The whole VIEW is in the queue only when the page is not full, both ends were reached and no
  // read failed. Scrolling then reads nothing.
  FILELOADED = Rows() < LASTITEMS && saw_start_ && saw_end_ && !fetch_failed_ ? 1 : 0;
  if (Rows() == 0) CURRENTCHOICE = 0;
  batch.reset();
  RefreshControls();
}

// Inside the queue, the selection just moves. At an edge, unless FILELOADED is set, one row is
// read in that direction and the page slides, leaving the selection on the edge row.
void BrowseManager::StepOneRow(int event) {
  CURRENTEVENT = event;
  const bool up = event == kEventScrollUp;
  if (up && CURRENTCHOICE > 1) {
    --CURRENTCHOICE;
  } else if (!up && CURRENTCHOICE < Rows()) {
    ++CURRENTCHOICE;
  } else if (!FILELOADED) {
    ITEMSTOFILL = 1;
    Fetch(up ? kFetchBackward : kFetchForward);
    CURRENTCHOICE = up ? 1 : Rows();
  }
  RefreshControls();
}

void BrowseManager::StepOnePage(int event) {
  CURRENTEVENT = event;
  const bool up = event == kEventPageUp;
  int move = VisibleRows();
  if (!FILELOADED) {
    ITEMSTOFILL = move;
    Fetch(up ? kFetchBackward : kFetchForward);
    // ITEMSTOFILL now holds the rows not read, so the selection moves by the rest. Paging down 10
    // with only 4 rows read slides the page by 4 and moves the selection 6. With all 10 read, the
    // selection keeps its line.
    move = ITEMSTOFILL;
  }
  if (Rows() > 0) CURRENTCHOICE = std::clamp(CURRENTCHOICE + (up ? -move : move), 1, Rows());
  RefreshControls();
}

void BrowseManager::JumpToEnd(int event) {
  CURRENTEVENT = event;
  const bool top = event == kEventScrollTop;
  // Unless all rows are loaded, the page is rebuilt from a reset VIEW: read forward for the top
  // and backward for the bottom. The min(1, Rows()) below selects 0 on an empty list.
  if (!FILELOADED) {
    EmptyQueue();
    ViewManager::Reset();
    ITEMSTOFILL = VisibleRows();
    Fetch(top ? kFetchForward : kFetchBackward);
    short_fetch_ = true;  // the page now meets an end of the VIEW
  }
  CURRENTCHOICE = top ? std::min(1, Rows()) : Rows();
  RefreshControls();
}

void BrowseManager::ReloadFromBuffer() {
  const Ordering* order = CurrentOrdering();
  // The reset uses every component of the main key, or 1 when the order has no key. ReloadPage(2)
  // then reads from that point.
  const int components = order != nullptr && order->MAINKEY != nullptr
                             ? static_cast<int>(order->MAINKEY->components.size())
                             : 1;
  ViewManager::Reset(components);
  ReloadPage(2);
}

void BrowseManager::ReloadFromFile() {
  Open();
  ordilan::Reset(*VIEW, *PRIMARY->ME->FILE);
  if (ErrorCode() != 0) {
    // The record is not in the VIEW any more: refresh the page where it stands.
    ReloadPage(1);
    return;
  }
  ReloadPage(2);
}

void BrowseManager::CopyRowToBuffer() {
  if (CURRENTCHOICE < 1 || CURRENTCHOICE > Rows() || FIELDS == nullptr) return;
  if (!LISTQUEUE->Get(static_cast<std::size_t>(CURRENTCHOICE))) return;
  FIELDS->AssignLeftToRight();
}

// Fills the file buffers and reads the record again by its stored position. A failed read shows
// the retrieval message and returns false, and Ask answers that with a page reload and a cancel.
bool BrowseManager::FetchSelectedRow() {
  if (CURRENTCHOICE < 1 || CURRENTCHOICE > Rows()) return false;
  CopyRowToBuffer();
  Open();
  Watch(*VIEW);
  ordilan::Reget(*VIEW, RowPosition(CURRENTCHOICE));
  if (ErrorCode() != 0) {
    ThrowReadError();
    return false;
  }
  return true;
}

void BrowseManager::RefreshRecord() {
  if (CURRENTCHOICE < 1 || CURRENTCHOICE > Rows()) return;
  BusyCursor busy(Runtime());
  Open();
  ordilan::Reget(*VIEW, RowPosition(CURRENTCHOICE));
  if (ErrorCode() != 0) return;  // gone: the next reload drops it
  if (!LISTQUEUE->Get(static_cast<std::size_t>(CURRENTCHOICE))) return;
  FillRow();
  LISTQUEUE->Put();
}

// With a step object, the selected row's free element value is mapped to a percent. With the whole
// VIEW loaded, row 3 of 12 gives 3 * 100 / 12 = 25. After a short fetch, the first row gives 0,
// and the last row after a downward move gives 100. Anything else gives 50.
int BrowseManager::ThumbPosition() {
  const BrowseOrdering* order = CurrentBrowseOrdering();
  if (order != nullptr && order->THUMB != nullptr && order->FREEELEMENT != nullptr &&
      FreeElementPosition() != 0 && LOADED) {
    CopyRowToBuffer();
    return order->THUMB->PercentFor(order->FREEELEMENT->GetText());
  }
  if (FILELOADED) return Rows() == 0 ? 0 : CURRENTCHOICE * 100 / Rows();
  if (short_fetch_ && Rows() > 0) {
    if (IsDownwards(CURRENTEVENT) && CURRENTCHOICE == Rows()) return 100;
    if (CURRENTCHOICE == 1) return 0;
  }
  return 50;
}

void BrowseManager::RefreshControls() {
  if (WINDOW == nullptr || LISTQUEUE == nullptr) return;
  WindowRuntime& runtime = Runtime();
  const WindowId window = Window();
  if (CURRENTCHOICE > Rows()) CURRENTCHOICE = Rows();
  if (CURRENTCHOICE < 1 && Rows() > 0) CURRENTCHOICE = 1;
  runtime.Display(window, LISTCONTROL);
  runtime.SetListSelection(window, LISTCONTROL, CURRENTCHOICE);
  HASTHUMB = Rows() >= std::max(1, runtime.ListVisibleRows(window, LISTCONTROL)) ? 1 : 0;
  runtime.SetListScrollBar(window, LISTCONTROL, HASTHUMB != 0);
  if (HASTHUMB) runtime.SetListThumb(window, LISTCONTROL, ThumbPosition());
}

// The first record's free element becomes the low bound and the last record's becomes the high
// bound. If the first read finds nothing, no bounds are set; if the last read fails, the high
// bound is "".
void BrowseManager::UpdateStepBounds() {
  const BrowseOrdering* order = CurrentBrowseOrdering();
  if (order == nullptr || order->THUMB == nullptr || order->FREEELEMENT == nullptr ||
      !order->THUMB->NeedBounds()) {
    return;
  }
  // Reading the first and the last record must not disturb the record buffers.
  std::vector<std::vector<std::uint8_t>> saved;
  for (FileDesc* file : VIEW->Files()) saved.push_back(file->record);
  const ReadBatch batch = ReadingRun();
  ViewManager::Reset();
  std::string low;
  std::string high;
  const bool found = ViewManager::Next() == kLevelBenign;
  if (found) low = order->FREEELEMENT->GetText();
  ViewManager::Reset();
  if (found && ViewManager::Previous() == kLevelBenign) high = order->FREEELEMENT->GetText();
  std::size_t index = 0;
  for (FileDesc* file : VIEW->Files()) file->record = saved[index++];
  if (found) order->THUMB->SetBounds(low, high);
}

void BrowseManager::SwitchOrdering(std::size_t order, bool force) {
  // A changed order also resets its locator. The page reloads when the order, range or filter
  // changed, when forced, on the first load, or when a load is pending.
  const bool order_changed = ChooseOrdering(order);
  BrowseOrdering* current = CurrentBrowseOrdering();
  if (order_changed && current != nullptr && current->LOCATOR != nullptr) {
    current->LOCATOR->Reset();
  }
  const bool range_changed = InstallRange();
  if (range_changed || order_changed || force || !LOADED || LOADPENDING) {
    // Stores the reset fields' current values so that InstallRange reports only a later change.
    if (current != nullptr && current->RESETS != nullptr) current->RESETS->AssignLeftToRight();
    const bool was_open = OPENED != 0;
    Open();  // a first open installs the order and the filter itself
    if (was_open) {
      InstallOrder();
      InstallFilter();
    }
    UpdateStepBounds();
    // On the first load of a selecting or start-at-current browse, the page is read from the
    // buffer's values up to the free element. Otherwise a filled list is rebuilt from its selected
    // row and stays as it is if that row cannot be found again, and an empty list reloads from the
    // start.
    if ((SELECTING || STARTATCURRENT) && !LOADED) {
      ViewManager::Reset(static_cast<int>(FreeElementPosition()));
      ReloadPage(2);
    } else if (Rows() > 0) {
      int row = CURRENTCHOICE;
      if (RepositionAtRow(row, false)) {
        CURRENTCHOICE = row;
        ReloadPage(2);
      }
    } else {
      ReloadPage(1);
    }
  }
  if (!LOADPENDING) UpdateWindow();
}

void BrowseManager::ResetOrdering(bool force) { SwitchOrdering(SORT.current, force); }

bool BrowseManager::NeedsRefresh() {
  return LOADPENDING != 0 && WINDOW != nullptr && ListVisible();
}

void BrowseManager::UpdateBuffer() {
  if (Rows() > 0) FetchSelectedRow();
}

}  // namespace ordilan
