// The window manager's requests: preparing a form for its request, completing it (insert, change,
// delete), the questions before changes are lost, and the ditto history.
#include <algorithm>
#include <cstring>

#include "framework/data/file_manager.h"
#include "framework/data/message_ids.h"
#include "framework/data/relation_manager.h"
#include "framework/window/window_manager.h"
#include "ui/event_codes.h"

namespace ordilan {
namespace {

// These are the buttons of every question this file asks.
constexpr int kYesNoCancel = kButtonYes | kButtonNo | kButtonCancel;

bool IsBlank(const std::string& text) {
  // An empty string also counts as blank, so OnCloseEvent refetches only after AddAnother stored a
  // position.
  return std::all_of(text.begin(), text.end(), [](char c) { return c == ' '; });
}

}  // namespace

bool SameAsSaved(FileManager& file, std::int32_t id) {
  // Without saved states the answer is false. Only the first state carrying `id` is compared, and
  // buffers of different sizes never count as equal.
  if (!file.SAVED) return false;
  for (const SavedFileState& state : *file.SAVED) {
    if (state.ID == id) {
      return std::equal(state.BUFFER.begin(), state.BUFFER.end(), file.BUFFER.begin(),
                        file.BUFFER.end());
    }
  }
  return false;
}

Level WindowManager::PrepareRequest() {
  FileManager* file = PrimaryFile();
  if (file == nullptr) return kLevelFatal;
  // A file that cannot be used was reported by the check; the form must not open on it.
  if (file->ClaimFile(3) != kLevelBenign) return kLevelFatal;
  // The linking fields are saved before any state is pushed.
  PRIMARY->SaveLinkingFields();
  if (FILES) {
    // Each extra file pushes its own state, which Kill or AddAnother later pops.
    for (SavedFileEntry& entry : *FILES) entry.SAVED = entry.FILE->PushFileState();
  }
  Level result = kLevelBenign;
  if (REQUEST == kRequestInsert && INSERTACTION != 0) {
    // RESPONSE is set to completed so that a PrimeNewRecord override can refuse by setting it to
    // cancelled. A refusal makes this return kLevelFatal and the form never opens. Otherwise
    // RESPONSE goes back to cancelled, so closing without saving answers cancelled.
    RESPONSE = kResponseCompleted;
    PrimeNewRecord();
    if (RESPONSE == kResponseCancelled) {
      result = kLevelFatal;
    } else {
      RESPONSE = kResponseCancelled;
    }
  } else if (REQUEST == kRequestDelete && (DELETEACTION == 2 || DELETEACTION == 4)) {
    // A DELETEACTION of 2 or 4 deletes before the form opens. Returning kLevelFatal makes Run skip
    // the event loop, while RESPONSE still carries the outcome.
    const Level deleted = PRIMARY->Delete(DELETEACTION == 2);
    RESPONSE = deleted == kLevelBenign ? kResponseCompleted : kResponseCancelled;
    result = kLevelFatal;
  }
  // The primary state is pushed last, after priming, so a fresh record left untouched compares as
  // unchanged.
  SAVED = file->PushFileState();
  return result;
}

Level WindowManager::OnCompleted() {
  // The ditto history is copied on every completion, even when the insert then fails.
  StoreDitto();
  switch (REQUEST) {
    case kRequestInsert:
      return InsertDone();
    case kRequestChange:
      return ChangeDone();
    case kRequestDelete:
      return DeleteDone();
    default:
      return kLevelBenign;
  }
}

Level WindowManager::InsertDone() {
  FileManager* file = PrimaryFile();
  if (file == nullptr) return kLevelBenign;
  // A failed insert keeps the form and its input. kLevelNotify skips the runtime's default
  // handling of the event.
  if (file->Insert() != kLevelBenign) {
    if (FIRSTFIELD != 0) Runtime().SelectControl(Window(), FIRSTFIELD);
    return kLevelNotify;
  }
  switch (INSERTACTION) {
    case 3:
      return AddAnother();
    case 4:
      if (ERRORS != nullptr && ERRORS->Throw(kMessageRecordAdded) == kLevelBenign)
        return AddAnother();
      CloseWithResponse(kResponseCompleted);
      return kLevelBenign;
    default:  // 2, and any value without a meaning: the record is stored, the form is done
      CloseWithResponse(kResponseCompleted);
      return kLevelBenign;
  }
}

Level WindowManager::AddAnother() {
  FileManager* file = PrimaryFile();
  // The position is kept so that OnCloseEvent can answer completed and refetch the last record
  // added.
  LASTINSERTEDPOSITION = file->Position();
  if (FILES) {
    for (SavedFileEntry& entry : *FILES) {
      // Each extra file returns to its saved state and saves a fresh one for the next record.
      entry.FILE->PopFileState(entry.SAVED, true);
      entry.SAVED = entry.FILE->PushFileState();
    }
  }
  file->PopFileState(SAVED, true);
  // If the file cannot be claimed or numbered again, the window closes instead of priming a new
  // record.
  if (file->ClaimFile(3) != kLevelBenign || file->AssignAutoNumber() != kLevelBenign) {
    PostClose();
  } else {
    PrimeNewRecord();
    // The new record starts as a cancel until it is saved.
    RESPONSE = kResponseCancelled;
  }
  SAVED = file->PushFileState();
  Runtime().Display(Window());
  if (FIRSTFIELD != 0) Runtime().SelectControl(Window(), FIRSTFIELD);
  return kLevelNotify;
}

Level WindowManager::ChangeDone() {
  FileManager* file = PrimaryFile();
  if (file == nullptr) return kLevelBenign;
  for (;;) {
    RESPONSE = kResponseCancelled;
    const CursorKind previous = Runtime().SetCursor(CursorKind::kWait);
    const bool unchanged = SameAsSaved(*file, SAVED);
    const Level level = unchanged ? kLevelBenign : PRIMARY->Update(HISTORYKEY != 0);
    // The previous cursor comes back before any message is shown.
    Runtime().SetCursor(previous);
    if (level == kLevelBenign) {
      const bool navigating = VCRREQUEST != nullptr && *VCRREQUEST != 0;
      // For example, an unchanged save with no toolbar leaves RESPONSE cancelled even though the
      // window closes.
      if (!unchanged || (TOOLBAR != nullptr && !navigating)) RESPONSE = kResponseCompleted;
      PostClose();
      return kLevelBenign;
    }
    // Only a kLevelUser refusal asks a question. Yes retries the update and No closes as
    // cancelled. Cancel, any other answer, or any other failure returns to the form.
    if (level == kLevelUser && ERRORS != nullptr) {
      const int answer =
          ERRORS->ShowMessage(kMessageRecordUpdateError, kYesNoCancel, kButtonCancel);
      if (answer == kButtonYes) continue;
      if (answer == kButtonNo) {
        PostClose();
        return kLevelBenign;
      }
    }
    BackToFirstField();
    return kLevelBenign;
  }
}

Level WindowManager::DeleteDone() {
  for (;;) {
    RESPONSE = kResponseCancelled;
    const CursorKind previous = Runtime().SetCursor(CursorKind::kWait);
    const Level level = PRIMARY != nullptr ? PRIMARY->Delete(DELETEACTION == 2) : kLevelFatal;
    Runtime().SetCursor(previous);
    if (level == kLevelBenign) {
      CloseWithResponse(kResponseCompleted);
      return kLevelBenign;
    }
    // Without an error manager the answer is Cancel, which returns to the form. Yes, or any other
    // answer, retries the delete.
    const int answer = ERRORS != nullptr ? ERRORS->ShowMessage(kMessageRecordDeleteError,
                                                               kYesNoCancel, kButtonCancel)
                                         : kButtonCancel;
    if (answer == kButtonNo) {
      PostClose();
      return kLevelBenign;
    }
    if (answer == kButtonCancel) {
      BackToFirstField();
      return kLevelBenign;
    }
  }
}

Level WindowManager::OnCloseEvent() {
  FileManager* file = PrimaryFile();
  // A completed form, or one with no primary file, closes without any question.
  if (RESPONSE == kResponseCompleted || file == nullptr) return kLevelBenign;
  // The question is asked only for an insert or change whose buffer differs from the state pushed
  // after priming. CANCELACTION bit 1 means save and bit 2 means ask. A value of 1 saves silently,
  // 2 warns that changes will be lost, and 3 asks "Save Record".
  if (CANCELACTION != 0 && IsFormRequest() && !SameAsSaved(*file, SAVED)) {
    const bool save = (CANCELACTION & 1) != 0;
    const bool ask = (CANCELACTION & 2) != 0;
    if (!save) {
      if (ERRORS != nullptr && ERRORS->Throw(kMessageChangesWillBeLost) == kLevelCancel) {
        if (FIRSTFIELD != 0) Runtime().SelectControl(Window(), FIRSTFIELD);
        return kLevelNotify;
      }
    } else if (!ask) {
      // Posting OK's accepted event runs the normal save, and kLevelNotify keeps this close from
      // going through.
      Runtime().Post(Window(), kEventAccepted, OKCONTROL);
      return kLevelNotify;
    } else if (ERRORS != nullptr) {
      const int answer = ERRORS->ShowMessage(kMessageSaveRecord, kYesNoCancel, kButtonCancel);
      if (answer == kButtonYes) {
        Runtime().Post(Window(), kEventAccepted, OKCONTROL);
        return kLevelNotify;
      }
      // Any answer other than Yes or No keeps the form open.
      if (answer != kButtonNo) {
        if (FIRSTFIELD != 0) Runtime().SelectControl(Window(), FIRSTFIELD);
        return kLevelNotify;
      }
    }
  }
  // A cancelled insert gives its auto number back. If that fails, the window stays open.
  if (ORIGINALREQUEST == kRequestInsert && RESPONSE == kResponseCancelled &&
      PRIMARY->UndoAutoNumber() != kLevelBenign) {
    if (FIRSTFIELD != 0) Runtime().SelectControl(Window(), FIRSTFIELD);
    return kLevelNotify;
  }
  if (!IsBlank(LASTINSERTEDPOSITION)) {
    RESPONSE = kResponseCompleted;
    (void)file->Refetch(LASTINSERTEDPOSITION);
  }
  return kLevelBenign;
}

void WindowManager::SetHistoryRecord(std::span<std::uint8_t> record,
                                     std::span<std::uint8_t> history, const RecordLayout& layout) {
  // The record, history and layout wait here for the AddDittoField calls that follow.
  pending_ditto_.RECORD = record;
  pending_ditto_.HISTORYRECORD = history;
  pending_ditto_.LAYOUT = &layout;
}

void WindowManager::AddDittoField(int control, int field) {
  // AddDittoField called before SetHistoryRecord is ignored.
  if (pending_ditto_.LAYOUT == nullptr) return;
  if (!HISTORY) HISTORY = std::make_unique<std::vector<DittoEntry>>();
  pending_ditto_.CONTROL = control;
  pending_ditto_.FIELD = field;
  HISTORY->push_back(pending_ditto_);
}

void WindowManager::StoreDitto() {
  if (!HISTORY) return;
  const std::uint8_t* previous = nullptr;
  for (const DittoEntry& entry : *HISTORY) {
    // Entries that share a record and sit next to each other copy it once. Each copy takes the
    // whole record, up to the shorter of the two spans.
    if (entry.RECORD.data() == previous) continue;
    previous = entry.RECORD.data();
    const std::size_t bytes = std::min(entry.RECORD.size(), entry.HISTORYRECORD.size());
    std::memcpy(entry.HISTORYRECORD.data(), entry.RECORD.data(), bytes);
  }
}

void WindowManager::RestoreField(int control) {
  if (!HISTORY) return;
  for (const DittoEntry& entry : *HISTORY) {
    if (entry.CONTROL != control) continue;
    const auto& fields = entry.LAYOUT->fields;
    // Only the first entry for the control decides. A field number out of range, or a field
    // reaching past either span, restores nothing.
    if (entry.FIELD < 1 || static_cast<std::size_t>(entry.FIELD) > fields.size()) return;
    const FieldDesc& field = fields[entry.FIELD - 1];
    if (field.offset + field.size > std::min(entry.RECORD.size(), entry.HISTORYRECORD.size())) {
      return;
    }
    std::memcpy(entry.RECORD.data() + field.offset, entry.HISTORYRECORD.data() + field.offset,
                field.size);
    Runtime().Display(Window(), control);
    return;
  }
}

}  // namespace ordilan
