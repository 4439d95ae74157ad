// BrowseManager: what the user does to the list (events, keys, the popup menu, the thumb) and the
// update procedure run for insert, change and delete.
#include <algorithm>
#include <cstdlib>

#include "framework/browse/browse_manager.h"
#include "framework/data/relation_manager.h"
#include "storage/statements.h"
#include "ui/event_codes.h"
#include "ui/key_codes.h"

namespace ordilan {
namespace {

// Alert-key slots of the list; locators take the slots after these.
enum ListKeySlot : int {
  // RegisterListKeys always sets slots 1 and 2. It sets slots 3 to 5 only when the insert, change
  // or delete control is non-zero.
  kSlotDoubleClick = 1,
  kSlotRightUp = 2,
  kSlotInsert = 3,
  kSlotChange = 4,
  kSlotDelete = 5,
};

// A pending navigation request with this value makes Ask start another insert, as toolbar Down
// does while an insert runs.
constexpr std::int32_t kNavigationInsertAnother = 2000;

}  // namespace

// Every event of the list control goes to HandleListEvent, whatever its code. Events of other
// controls act only when accepted. Before Init sets LISTQUEUE, and after Kill clears it, every
// event is ignored.
void BrowseManager::TakeEvent(const Event& event) {
  if (LISTQUEUE == nullptr) return;
  if (event.control == LISTCONTROL && LISTCONTROL != 0) {
    HandleListEvent();
    return;
  }
  if (event.code != kEventAccepted || event.control == 0) return;
  const int control = event.control;
  if (control == INSERTCONTROL) {
    Ask(kRequestInsert);
  } else if (control == CHANGECONTROL) {
    Ask(kRequestChange);
  } else if (control == DELETECONTROL) {
    Ask(kRequestDelete);
  } else if (control == SELECTCONTROL) {
    UpdateBuffer();
  } else if (control == QUERYCONTROL) {
    HandleLocate();
  } else if (control == PRINTCONTROL && PRINTPROCEDURE != 0) {
    UpdateBuffer();
    WINDOW->CallProcedure(PRINTPROCEDURE, kRequestNone);
    ResetOrdering(true);
  }
}

void BrowseManager::HandleListEvent() {
  const Event& event = WINDOW->CurrentEvent();
  switch (event.code) {
    case kEventScrollUp:
    case kEventScrollDown:
    case kEventPageUp:
    case kEventPageDown:
    case kEventScrollTop:
    case kEventScrollBottom:
      HandleScroll(event.code);
      break;
    case kEventScrollDrag:
      DragThumb();
      break;
    case kEventAlertKey:
      HandleKey();
      break;
    case kEventNewSelection:
      HandleNewSelection();
      break;
    case kEventLocate:
      HandleLocate();
      break;
    default:
      break;
  }
}

// The list's selection is clamped into 1..Rows(): with 5 rows, a selection of 0 becomes 1 and 9
// becomes 5. It is stored as both current and last choice, and the row's columns are copied back
// into their source fields.
void BrowseManager::HandleNewSelection() {
  if (Rows() == 0) return;
  const int selected = Runtime().ListSelection(Window(), LISTCONTROL);
  CURRENTCHOICE = std::clamp(selected, 1, Rows());
  LASTCHOICE = CURRENTCHOICE;
  CopyRowToBuffer();
  // A right press selects; its release (an alert key of the list) shows the menu once.
  if (Runtime().KeyCode() == kMouseRightUp) ShowPopup();
  RefreshControls();
}

void BrowseManager::HandleKey() {
  const int key = Runtime().KeyCode();
  // The selection moves to the row under the pointer only when that row exists. A click below the
  // last row keeps the old selection, and the popup is shown either way.
  if (key == kMouseRightUp) {
    const int row = Runtime().ListMouseRow(Window(), LISTCONTROL);
    if (row > 0 && row <= Rows()) {
      CURRENTCHOICE = row;
      CopyRowToBuffer();
      RefreshControls();
    }
    ShowPopup();
    return;
  }
  BrowseOrdering* order = CurrentBrowseOrdering();
  StepLocator* locator = order != nullptr ? order->LOCATOR : nullptr;
  if (Rows() == 0) {
    // Keys go to the locator, then start an insert: an empty list offers nothing else.
    if (locator != nullptr) locator->TakeKey(key);
    if (INSERTCONTROL != 0) Ask(kRequestInsert);
    return;
  }
  switch (key) {
    case kInsertKey:
      if (INSERTCONTROL != 0) Ask(kRequestInsert);
      return;
    case kDeleteKey:
      // Posts the delete control's accepted event instead of calling Ask, so the key takes the
      // same TakeEvent path as the control.
      if (DELETECONTROL != 0) Runtime().Post(Window(), kEventAccepted, DELETECONTROL);
      return;
    case kCtrlEnter:
      if (CHANGECONTROL != 0) Ask(kRequestChange);
      return;
    case kMouseLeftDouble:
      if (SELECTING && SELECTCONTROL != 0) {
        Runtime().Post(Window(), kEventAccepted, SELECTCONTROL);
      } else if (CHANGECONTROL != 0) {
        Ask(kRequestChange);
      }
      return;
    default:
      break;
  }
  // TakeKey returning true means the locator changed its value. The page is then rebuilt from the
  // record that value finds.
  if (locator != nullptr && locator->TakeKey(key)) ReloadFromBuffer();
}

void BrowseManager::HandleScroll(int event) {
  if (Rows() == 0) return;
  switch (event) {
    case kEventScrollUp:
    case kEventScrollDown:
      StepOneRow(event);
      break;
    case kEventPageUp:
    case kEventPageDown:
      StepOnePage(event);
      break;
    case kEventScrollTop:
    case kEventScrollBottom:
      JumpToEnd(event);
      break;
    default:
      break;
  }
}

// Each request is looked up in the table and run as the matching list scroll event. An unknown
// request scrolls nothing, but the toolbar target is reset to 0 in every case.
void BrowseManager::HandleToolbarScroll(std::int32_t request) {
  static constexpr std::pair<std::int32_t, int> kScrolls[] = {
      {kToolbarUp, kEventScrollUp},   {kToolbarDown, kEventScrollDown},
      {kToolbarPageUp, kEventPageUp}, {kToolbarPageDown, kEventPageDown},
      {kToolbarTop, kEventScrollTop}, {kToolbarBottom, kEventScrollBottom}};
  for (const auto& [button, event] : kScrolls) {
    if (button == request) HandleScroll(event);
  }
  if (WINDOW->TOOLBAR != nullptr) WINDOW->TOOLBAR->ChooseTarget(0);
}

// p is the thumb percentage. A value of 1 or less, or 100 or more, posts a jump to the top or
// bottom. With a step object, the page is rebuilt at the value for p. With the whole VIEW loaded,
// the row at p percent is selected. Otherwise, p below or above 50 posts a page up or down, and
// exactly 50 does nothing.
void BrowseManager::DragThumb() {
  const int p = Runtime().ListThumb(Window(), LISTCONTROL);
  BrowseOrdering* order = CurrentBrowseOrdering();
  if (p <= 1) {
    Runtime().Post(Window(), kEventScrollTop, LISTCONTROL);
  } else if (p >= 100) {
    Runtime().Post(Window(), kEventScrollBottom, LISTCONTROL);
  } else if (order != nullptr && order->THUMB != nullptr && order->FREEELEMENT != nullptr &&
             FreeElementPosition() != 0) {
    order->FREEELEMENT->SetText(order->THUMB->ValueFor(p));
    // Later components must not hold the start back: they start from their lowest values.
    const std::vector<int>& components = order->MAINKEY->components;
    for (std::size_t i = FreeElementPosition(); i < components.size(); ++i) {
      if (auto field = order->MAINKEY->file->FieldValue(std::abs(components[i]))) {
        // The sign of the component chooses how its field is cleared: a positive number with -1,
        // and a negative one, whose absolute value names the field, with 1.
        field->Clear(components[i] > 0 ? -1 : 1);
      }
    }
    ReloadFromBuffer();
  } else if (FILELOADED) {
    // For p = 40 and 12 rows, this selects row 480 / 100 = 4. The clamp keeps row 1 when the
    // product is below 100, for example p = 2 with 12 rows.
    CURRENTCHOICE = std::clamp(p * Rows() / 100, 1, std::max(1, Rows()));
    RefreshControls();
  } else if (p < 50) {
    Runtime().Post(Window(), kEventPageUp, LISTCONTROL);
  } else if (p > 50) {
    Runtime().Post(Window(), kEventPageDown, LISTCONTROL);
  }
}

void BrowseManager::HandleLocate() {
  if (QUERY != nullptr && QUERY->Ask()) ApplyQuery();
}

void BrowseManager::ApplyQuery() {
  const std::string text = QUERY->BuildFilterText();
  if (QUERYSHARED) {
    const std::size_t current = SORT.current;
    // Orderings are 1-based, and each one gets the same filter under the query's filter id. The
    // order that was current is chosen again before the forced reload below.
    for (std::size_t order = 1; order <= SORT.Records(); ++order) {
      ChooseOrdering(order);
      DefineFilter(text, QueryByExample::kFilterId);
    }
    ChooseOrdering(current);
  } else {
    DefineFilter(text, QueryByExample::kFilterId);
  }
  if (QUERYRESULT != 0) Runtime().SetText(Window(), QUERYRESULT, text);
  if (POPUP != nullptr) QUERY->SetQueryMenu(*POPUP);
  ResetOrdering(true);
}

// The popup is rebuilt on each call: the old menu is killed, and items are added only for non-zero
// controls. The separator between the two groups is added even when a group is empty.
void BrowseManager::RegisterListKeys() {
  WindowRuntime& runtime = Runtime();
  const WindowId window = Window();
  runtime.SetAlertKey(window, LISTCONTROL, kSlotDoubleClick, kMouseLeftDouble);
  runtime.SetAlertKey(window, LISTCONTROL, kSlotRightUp, kMouseRightUp);
  for (auto& entry : SORT.entries) {
    auto& order = static_cast<BrowseOrdering&>(*entry);
    if (order.LOCATOR != nullptr) order.LOCATOR->RegisterListKeys(runtime, window, LISTCONTROL);
  }
  if (INSERTCONTROL != 0) runtime.SetAlertKey(window, LISTCONTROL, kSlotInsert, kInsertKey);
  if (CHANGECONTROL != 0) runtime.SetAlertKey(window, LISTCONTROL, kSlotChange, kCtrlEnter);
  if (DELETECONTROL != 0) runtime.SetAlertKey(window, LISTCONTROL, kSlotDelete, kDeleteKey);

  if (POPUP != nullptr) POPUP->Kill();
  POPUP = std::make_unique<PopupManager>();
  POPUP->Init(runtime, window);
  struct Item {
    const char* text;
    const char* name;
    std::int32_t control;
  };
  const Item before_separator[] = {{"!&Insert", "&Insert", INSERTCONTROL},
                                   {"!&Change", "&Change", CHANGECONTROL},
                                   {"!&Delete", "&Delete", DELETECONTROL},
                                   {"!&Print", "&Print", PRINTCONTROL}};
  const Item after_separator[] = {{"!&Query", "&Query", QUERYCONTROL},
                                  {"!&Select", "&Select", SELECTCONTROL}};
  for (const Item& item : before_separator) {
    if (item.control != 0) POPUP->AddMimicItem(item.text, item.name, item.control);
  }
  POPUP->AddItem("-");
  for (const Item& item : after_separator) {
    if (item.control != 0) POPUP->AddMimicItem(item.text, item.name, item.control);
  }
  if (TOOLCONTROL != 0) {
    POPUP->AddItem("-");
    POPUP->AddMimicItem("!&Toolbox", "&Toolbox", TOOLCONTROL);
  }
  if (QUERY != nullptr) QUERY->SetQueryMenu(*POPUP);
}

void BrowseManager::ShowPopup() {
  if (POPUP == nullptr || POPUP->ItemCount() == 0) return;
  const std::string chosen = POPUP->Ask();
  // A choice applies a query only when it is non-empty and QUERY->TakeAction returns true for it.
  if (QUERY != nullptr && !chosen.empty() && QUERY->TakeAction(chosen)) ApplyQuery();
}

std::uint8_t BrowseManager::Ask(std::uint8_t request) {
  // Without an update procedure, the request goes to EditRowInPlace, which does nothing, and
  // kResponseNone is returned.
  if (ASKPROCEDURE == 0) {
    EditRowInPlace(request);
    return kResponseNone;
  }
  std::uint8_t response = kResponseNone;
  // Each pass prepares or fetches a record, runs the form and calls AfterAsk. A navigation request
  // left pending selects the next record and the loop runs again, so the response returned is that
  // of the last form.
  for (;;) {
    if (request == kRequestInsert) {
      PrepareRecord(false);
    } else if (Rows() == 0) {
      return kResponseCancelled;
    } else if (!FetchSelectedRow()) {
      ReloadPage(1);  // its record is gone (shown as message 1): so is its row
      return kResponseCancelled;
    }
    response = WINDOW->CallProcedure(ASKPROCEDURE, request);
    AfterAsk(request, response);
    std::int32_t* pending = WINDOW->VCRREQUEST;
    if (pending == nullptr || *pending == 0) break;
    // The request is cleared before acting on it, so the next pass sees none unless the form sets
    // a new one.
    const std::int32_t navigation = *pending;
    *pending = 0;
    if (navigation == kNavigationInsertAnother ||
        (navigation == kToolbarDown && request == kRequestInsert)) {
      request = kRequestInsert;
    } else {
      HandleToolbarScroll(navigation);
      if (Rows() == 0) break;
    }
  }
  return response;
}

void BrowseManager::AfterAsk(std::uint8_t request, std::uint8_t response) {
  // A completed form flushes the VIEW. A delete then drops its row and refreshes the page around
  // the selection, while insert and change re-position at the file buffer's record. Any other
  // response only refreshes the page.
  if (response == kResponseCompleted) {
    Flush(*VIEW);
    if (request == kRequestDelete) {
      DeleteRow(CURRENTCHOICE);
      ReloadPage(1);
    } else {
      ReloadFromFile();
    }
  } else {
    ReloadPage(1);
  }
  const std::int32_t* pending = WINDOW->VCRREQUEST;
  if (pending != nullptr && *pending != 0) return;  // Ask carries it out
  RefreshRecord();
  RefreshControls();
  Runtime().SelectControl(Window(), LISTCONTROL);
}

}  // namespace ordilan
