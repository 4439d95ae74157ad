/*
 * Applies referential rules between related files when a record is deleted or its linking fields
 * change. Each manager wraps one FileManager (ME) and a list of RelationEntry values naming
 * related managers: entries with a key lead down to children, and entries without one lead back to
 * a parent. Delete and Update open every reachable file, may start a transaction, then walk down
 * the children recursively through CascadeDelete, CascadeUpdate and WriteChild. Each child manager
 * saves and restores its own file state. Rounds over the relation graph share a stamp stored in
 * LASTTOUCHED, so each manager is visited once even when relations point both ways.
 */
#include "framework/data/relation_manager.h"

#include <algorithm>

#include "framework/data/message_ids.h"
#include "runtime/error_state.h"
#include "storage/statements.h"
#include "ui/window_runtime.h"

namespace ordilan {
namespace {

// Each call returns a new round number, starting at 1. Init sets LASTTOUCHED to 0, so a freshly
// initialized manager is never taken as already visited in a round.
std::int32_t NextStamp() {
  static std::int32_t stamp = 0;
  return ++stamp;
}

// Clear, restrict and cascade (1 to 3) trigger work; kRelationNone (0) and any value above 3 do
// not.
bool IsActive(std::uint8_t mode) { return mode >= kRelationClear && mode <= kRelationCascade; }

// The busy cursor for the length of a delete or update, restored on every path.
class BusyCursor {
 public:
  // A null runtime makes the guard do nothing; otherwise the cursor that SetCursor returns is kept
  // so the destructor can put it back.
  explicit BusyCursor(WindowRuntime* runtime) : runtime_(runtime) {
    if (runtime_ != nullptr) previous_ = runtime_->SetCursor(CursorKind::kWait);
  }
  ~BusyCursor() {
    if (runtime_ != nullptr) runtime_->SetCursor(previous_);
  }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;

 private:
  WindowRuntime* runtime_;
  CursorKind previous_ = CursorKind::kArrow;
};

}  // namespace

// Must run before RegisterRelation or any round, because both dereference ME and RELATIONS.
// Resetting LASTTOUCHED lets a re-initialized manager take part in the next round.
void RelationManager::Init(FileManager& file_manager, bool use_transactions) {
  ME = &file_manager;
  RELATIONS = std::make_unique<std::vector<RelationEntry>>();
  USELOGOUT = use_transactions;
  LASTTOUCHED = 0;
}

// Afterwards ME and RELATIONS are null, so any further round or RegisterRelation call needs Init
// again.
void RelationManager::Kill() {
  RELATIONS.reset();
  ME = nullptr;
}

// Each pair links this file's field (left) to the related file's field (right). saved_left starts
// as the left bytes now in this file's record buffer, and SaveLinkingFields refreshes it before a
// change is judged.
void RelationManager::RegisterRelation(RelationManager& related,
                                       std::vector<std::pair<int, int>> pairs, KeyDesc* his_key,
                                       RelationMode update_mode, RelationMode delete_mode) {
  RelationEntry entry;
  entry.FILE = &related;
  entry.HISKEY = his_key;
  entry.UPDATEMODE = update_mode;
  entry.DELETEMODE = delete_mode;
  for (const auto& [mine, theirs] : pairs) {
    LinkingFieldPair pair;
    pair.left_file = ME->FILE;
    pair.left_field = mine;
    pair.right_file = related.ME->FILE;
    pair.right_field = theirs;
    pair.saved_left.assign(pair.Left().begin(), pair.Left().end());
    entry.FIELDS.push_back(std::move(pair));
  }
  RELATIONS->push_back(std::move(entry));
}

// ---- rounds over related files ------------------------------------------------------------------

Level RelationManager::Open() { return OpenRound(NextStamp(), true); }

// Returns benign at once for a manager already reached in this round, which ends cycles such as
// parent to child and back. The first failing open stops the walk and is returned unchanged. Only
// the manager the caller started from claims its file, and only after every related file opened.
Level RelationManager::OpenRound(std::int32_t stamp, bool outermost) {
  if (LASTTOUCHED == stamp) return kLevelBenign;
  LASTTOUCHED = stamp;
  Level level = ME->Open();
  if (level != kLevelBenign) return level;
  for (RelationEntry& relation : *RELATIONS) {
    level = relation.FILE->OpenRound(stamp, false);
    if (level != kLevelBenign) return level;
  }
  return outermost ? ME->ClaimFile() : kLevelBenign;
}

// The individual closes report nothing back, so Close always returns benign.
Level RelationManager::Close() {
  CloseRound(NextStamp());
  return kLevelBenign;
}

void RelationManager::CloseRound(std::int32_t stamp) {
  if (LASTTOUCHED == stamp) return;
  LASTTOUCHED = stamp;
  ME->Close();
  for (RelationEntry& relation : *RELATIONS) relation.FILE->CloseRound(stamp);
}

void RelationManager::SetQuickScan(bool on, int propagate) {
  QuickScanRound(NextStamp(), on, propagate);
}

// propagate 0 reaches only this file and 1 follows every relation. Any other value follows only
// relations with a key, that is, down to children. Example: from a parent with 2, the child and
// grandchild get the message, but keyless links back up are skipped.
void RelationManager::QuickScanRound(std::int32_t stamp, bool on, int propagate) {
  if (LASTTOUCHED == stamp) return;
  LASTTOUCHED = stamp;
  Send(*ME->FILE, on ? "QUICKSCAN=on" : "QUICKSCAN=off");
  if (propagate == 0) return;
  for (RelationEntry& relation : *RELATIONS) {
    if (propagate == 1 || relation.HISKEY != nullptr) {
      relation.FILE->QuickScanRound(stamp, on, propagate);
    }
  }
}

// Gathers each reachable file once, in visit order, as the file list for the transaction.
void RelationManager::CollectFiles(std::int32_t stamp, std::vector<FileDesc*>& files) {
  if (LASTTOUCHED == stamp) return;
  LASTTOUCHED = stamp;
  files.push_back(ME->FILE);
  for (RelationEntry& relation : *RELATIONS) relation.FILE->CollectFiles(stamp, files);
}

// in_transaction_ is cleared first so that EndTransaction does nothing when no transaction
// started, including when USELOGOUT is off and this still returns true.
bool RelationManager::BeginTransaction() {
  in_transaction_ = false;
  if (!USELOGOUT) return true;
  std::vector<FileDesc*> files;
  CollectFiles(NextStamp(), files);
  Logout(kTransactionSeconds, files);
  if (ErrorCode() != 0) return false;
  in_transaction_ = true;
  return true;
}

void RelationManager::EndTransaction(bool commit) {
  if (!in_transaction_) return;
  in_transaction_ = false;
  // The error being reported must survive the statements that end the transaction.
  const ErrorState kept = CurrentErrorState();
  // A successful Commit ends here. A failed Commit falls through to Rollback and leaves the
  // commit's own error reported. Without commit, the error kept from before Rollback is put back,
  // so the caller still sees what caused the rollback.
  if (commit) {
    Commit();
    if (ErrorCode() == 0) return;
  }
  Rollback();
  if (!commit) CurrentErrorState() = kept;
}

// ---- delete
// ----------------------------------------------------------------------------------------

Level RelationManager::UndoAutoNumber() { return ME->UndoAutoNumber(this); }

// Any non-benign answer to the confirmation cancels with kLevelNotify before any file opens. After
// each failed attempt the user is asked whether to retry: a non-benign answer returns the
// attempt's level, and a benign one starts a fresh attempt.
Level RelationManager::Delete(bool confirm) {
  if (confirm && ME->Throw(kMessageConfirmDelete) != kLevelBenign) return kLevelNotify;
  for (;;) {
    Level level;
    {
      // The scope ends before the retry question, so the wait cursor is restored while the user
      // answers.
      BusyCursor busy(ME->ERRORS->Runtime());
      level = DeleteAttempt();
    }
    if (level == kLevelBenign) return level;
    if (ME->Throw(kMessageRecordDeleteError) != kLevelBenign) return level;
  }
}

Level RelationManager::DeleteAttempt() {
  // The position is taken before Open and the transaction so that the same record can be fetched
  // again inside them.
  const std::string position = ME->Position();
  Level level = Open();
  if (level != kLevelBenign) return level;
  if (!BeginTransaction()) {
    ME->Throw(kMessageTransactionCancelled);
    Close();
    return kLevelNotify;
  }
  // The user may have looked at a stale copy: delete what the file holds now.
  level = ME->Refetch(position);
  // Children go before the record itself. The first failure skips the remaining steps, and
  // EndTransaction then rolls back.
  if (level == kLevelBenign) level = CascadeDeleteChildren();
  if (level == kLevelBenign) level = DeleteCurrent();
  EndTransaction(level == kLevelBenign);
  Close();
  return level;
}

Level RelationManager::CascadeDeleteChildren() {
  for (RelationEntry& relation : *RELATIONS) {
    // Only relations toward children (those with a key) whose delete mode is active cascade; a
    // link back to a parent is never followed here.
    if (!IsActive(relation.DELETEMODE) || relation.HISKEY == nullptr) continue;
    const Level level = relation.FILE->CascadeDelete(
        *relation.HISKEY, relation.FIELDS, static_cast<RelationMode>(relation.DELETEMODE));
    if (level != kLevelBenign) return level;
  }
  return kLevelBenign;
}

Level RelationManager::DeleteCurrent() {
  // The namespace-qualified call reaches the statement-level delete of the file's current record
  // rather than the member Delete.
  ordilan::Delete(*ME->FILE);
  if (ErrorCode() == 0) return kLevelBenign;
  ME->SetError(kMessageRecordNotDeleted);
  ME->ThrowLast();
  return kLevelNotify;
}

// ---- children
// ----------------------------------------------------------------------------------------

Level RelationManager::SeekFirstChild(KeyDesc& key, const std::vector<LinkingFieldPair>& pairs) {
  // Runs on the child's manager: ME is the child file, and each pair's saved_left holds the
  // parent's linking values.
  FileDesc& child = *ME->FILE;
  ClearRecord(child.layout, ME->BUFFER);
  for (const LinkingFieldPair& pair : pairs) {
    const auto source = pair.saved_left;
    auto target = pair.Right();
    // A saved value longer than the child's field is cut to the field's size; a shorter one fills
    // only the front and leaves the cleared rest.
    std::copy_n(source.begin(), std::min(source.size(), target.size()), target.begin());
  }
  // Components after the linking fields start at the value that sorts first.
  for (int component : key.components) {
    // The sign of a component picks the clearing direction: positive components clear with -1 and
    // negative ones with 1, each starting at the value that sorts first in its direction.
    const int field_number = component < 0 ? -component : component;
    const bool linking = std::any_of(pairs.begin(), pairs.end(), [&](const LinkingFieldPair& p) {
      return p.right_field == field_number;
    });
    if (linking) continue;
    if (const FieldDesc* field = child.Field(field_number)) {
      ClearField(*field, ME->BUFFER, component > 0 ? -1 : 1);
    }
  }
  // Set positions on the key at the buffer's values. Example: with a key over (PARENTID, ID) and
  // parent id 1, the next read starts at PARENTID 1 with ID at its first-sorting value.
  Set(key, key);
  return ErrorCode() == 0 ? kLevelBenign : kLevelNotify;
}

bool RelationManager::ChildStillLinked(const std::vector<LinkingFieldPair>& pairs) {
  // True only when every pair's child bytes equal the saved parent bytes, sizes included; with no
  // pairs it is true.
  return std::all_of(pairs.begin(), pairs.end(), [](const LinkingFieldPair& pair) {
    const auto right = pair.Right();
    return std::equal(right.begin(), right.end(), pair.saved_left.begin(), pair.saved_left.end());
  });
}

RelationManager::ChildRead RelationManager::ReadLinkedChild(
    KeyDesc& key, const std::vector<LinkingFieldPair>& pairs, RelationMode mode,
    std::uint16_t refusal) {
  // Every change moves a child out of the linked range, so each round seeks afresh.
  if (SeekFirstChild(key, pairs) != kLevelBenign) return ChildRead::kNoMore;
  // Only a fatal read is shown. Any other non-benign read ends the walk quietly, as does a child
  // whose link no longer matches.
  const Level read = ME->QuietNext();
  if (read == kLevelFatal) {
    ME->ThrowLast();
    return ChildRead::kRefused;
  }
  if (read != kLevelBenign || !ChildStillLinked(pairs)) return ChildRead::kNoMore;
  // The restrict check runs only after a linked child was found, so a restricting relation with no
  // children lets the caller go on.
  if (mode == kRelationRestrict) {
    ME->SetError(refusal);
    ME->ThrowLast();
    return ChildRead::kRefused;
  }
  return ChildRead::kFound;
}

Level RelationManager::CascadeDelete(KeyDesc& key, std::vector<LinkingFieldPair>& pairs,
                                     RelationMode mode) {
  // The parent's record is the one being deleted: its current values are the linking values.
  for (LinkingFieldPair& pair : pairs)
    pair.saved_left.assign(pair.Left().begin(), pair.Left().end());
  // PushFileState keeps the child's own position and record, and PopFileState puts them back
  // however the loop ends.
  if (ME->ClaimFile() != kLevelBenign) return kLevelNotify;
  const std::int32_t state = ME->PushFileState();
  Level result = kLevelBenign;
  for (;;) {
    const ChildRead read = ReadLinkedChild(key, pairs, mode, 30);
    if (read == ChildRead::kNoMore) break;
    if (read == ChildRead::kRefused) {
      result = kLevelNotify;
      break;
    }
    // Saving the child's own linking values first lets WriteChild apply the child's rules only
    // when blanking changed a field the child uses to link its own children.
    if (mode == kRelationClear) {
      SaveLinkingFields();
      for (const LinkingFieldPair& pair : pairs) {
        ClearField(*pair.right_file->Field(pair.right_field), ME->BUFFER, 0);
      }
      if (WriteChild(true) != kLevelBenign) {
        result = kLevelNotify;
        break;
      }
      continue;
    }
    // Cascade removes the child's own children first, then the child itself. Restrict never gets
    // here, because ReadLinkedChild has already refused.
    if (CascadeDeleteChildren() != kLevelBenign || DeleteCurrent() != kLevelBenign) {
      result = kLevelNotify;
      break;
    }
  }
  ME->PopFileState(state, true);
  return result;
}

// ---- update
// ----------------------------------------------------------------------------------------

void RelationManager::SaveLinkingFields() {
  for (RelationEntry& relation : *RELATIONS) {
    for (LinkingFieldPair& pair : relation.FIELDS) {
      pair.saved_left.assign(pair.Left().begin(), pair.Left().end());
    }
  }
}

// The comparison includes sizes, so a saved copy of a different length also counts as a change.
bool RelationManager::LinkingValuesChanged(const RelationEntry& relation) const {
  return std::any_of(relation.FIELDS.begin(), relation.FIELDS.end(),
                     [](const LinkingFieldPair& pair) {
                       const auto left = pair.Left();
                       return !std::equal(left.begin(), left.end(), pair.saved_left.begin(),
                                          pair.saved_left.end());
                     });
}

void RelationManager::RestoreLinkingFields() {
  for (RelationEntry& relation : *RELATIONS) {
    for (LinkingFieldPair& pair : relation.FIELDS) {
      auto left = pair.Left();
      // Copies back only as many bytes as both the field and the saved copy hold.
      std::copy_n(pair.saved_left.begin(), std::min(left.size(), pair.saved_left.size()),
                  left.begin());
    }
  }
}

Level RelationManager::WriteChild(bool show_errors) {
  // Refuse before writing when a restricting relation still has children, so that nothing is
  // written that would have to be taken back.
  for (RelationEntry& relation : *RELATIONS) {
    // First pass: restricting child relations whose linking values changed are probed for a child
    // still linked to the old saved values.
    if (relation.UPDATEMODE != kRelationRestrict || relation.HISKEY == nullptr ||
        !LinkingValuesChanged(relation)) {
      continue;
    }
    RelationManager& child = *relation.FILE;
    if (child.ME->ClaimFile() != kLevelBenign) return kLevelNotify;
    const std::int32_t state = child.ME->PushFileState();
    const bool has_children =
        child.SeekFirstChild(*relation.HISKEY, relation.FIELDS) == kLevelBenign &&
        child.ME->QuietNext() == kLevelBenign && ChildStillLinked(relation.FIELDS);
    // The child's file state is restored before the result is acted on, so the probe leaves the
    // child where it was.
    child.ME->PopFileState(state, true);
    if (has_children) {
      ME->SetError(
          kMessageIntegrityUpdateError);  // names the child file, whose usage check ran last
      if (show_errors) ME->ThrowLast();
      RestoreLinkingFields();
      return kLevelNotify;
    }
  }
  // The record is written only after every restricting relation passed; a failed write returns its
  // own level for the caller to report.
  Level level = ME->QuietUpdate();
  if (level != kLevelBenign) return level;
  // Second pass: active relations toward children cascade only when this record's linking values
  // changed. Restricting relations get here only when the first pass found no linked child. A
  // failure puts the saved linking values back in the buffer and returns kLevelNotify.
  for (RelationEntry& relation : *RELATIONS) {
    if (!IsActive(relation.UPDATEMODE) || relation.HISKEY == nullptr ||
        !LinkingValuesChanged(relation)) {
      continue;
    }
    level = relation.FILE->CascadeUpdate(relation.FIELDS, *relation.HISKEY,
                                         static_cast<RelationMode>(relation.UPDATEMODE));
    if (level != kLevelBenign) {
      RestoreLinkingFields();
      return kLevelNotify;
    }
  }
  return kLevelBenign;
}

// WriteChild runs without showing its refusal, so a kLevelNotify failure is shown once, here. On
// failure the transaction rolls back with the error kept. A changed-by-other error then returns
// kLevelNotify, and any other error returns kLevelUser. From a form, kMessageChangedByOther is
// stored as kMessageChangedByOtherShown before it is shown.
Level RelationManager::Update(bool from_form) {
  Level level = Open();
  if (level != kLevelBenign) return level;
  if (!BeginTransaction()) {
    ME->Throw(kMessageTransactionCancelled);
    Close();
    return kLevelNotify;
  }
  level = WriteChild(false);
  if (level != kLevelBenign) {
    EndTransaction(false);
    FileThreadInfo& info = ME->ThreadInfo();
    const bool changed_elsewhere =
        info.LASTERROR == kMessageChangedByOther || info.LASTERROR == kMessageChangedByOtherShown;
    if (from_form && info.LASTERROR == kMessageChangedByOther) {
      info.LASTERROR = kMessageChangedByOtherShown;
    }
    if (level == kLevelNotify) ME->ThrowLast();
    level = changed_elsewhere ? kLevelNotify : kLevelUser;
  } else {
    EndTransaction(true);
    // The values just written become the base for detecting the next change of linking fields.
    SaveLinkingFields();
  }
  Close();
  return level;
}

Level RelationManager::CascadeUpdate(std::vector<LinkingFieldPair>& pairs, KeyDesc& key,
                                     RelationMode mode) {
  if (ME->ClaimFile() != kLevelBenign) return kLevelNotify;
  const std::int32_t state = ME->PushFileState();
  Level result = kLevelBenign;
  for (;;) {
    // Unlike CascadeDelete, saved_left is not refreshed here. It still holds the parent's values
    // from before the change, which is what the seek needs to find the old children.
    const ChildRead read = ReadLinkedChild(key, pairs, mode, 31);
    if (read == ChildRead::kNoMore) break;
    if (read == ChildRead::kRefused) {
      result = kLevelNotify;
      break;
    }
    // The child's own linking values are saved before its link is rewritten, so its WriteChild can
    // tell whether the child's own rules must run.
    SaveLinkingFields();
    for (const LinkingFieldPair& pair : pairs) {
      if (mode == kRelationClear) {
        ClearField(*pair.right_file->Field(pair.right_field), ME->BUFFER, 0);
      } else {
        // Cascade copies the parent's new value, cut to the child's field size. Example: when
        // parent 2 becomes 5, child 20's link goes from 2 to 5, which moves it out of the range
        // the next seek covers.
        const auto left = pair.Left();
        auto right = pair.Right();
        std::copy_n(left.begin(), std::min(left.size(), right.size()), right.begin());
      }
    }
    if (WriteChild(true) != kLevelBenign) {
      result = kLevelNotify;
      break;
    }
  }
  ME->PopFileState(state, true);
  return result;
}

}  // namespace ordilan
