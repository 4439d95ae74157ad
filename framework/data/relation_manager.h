#pragma once
// RelationManager: sits on a file's FileManager and applies the referential rules of the file's
// relations (clear, restrict, cascade) when a record is deleted or its linking fields change,
// optionally inside a transaction over every related file. Open, Close and SetQuickScan reach
// the related files recursively; each round carries a stamp so that cycles of relations end.
//
// Ownership: RELATIONS and the linking field pairs are owned (created by Init and RegisterRelation,
// released by Kill); ME and the related managers are not.
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "framework/data/file_manager.h"

namespace ordilan {

// One linking field: this file's field (left) and the related file's field (right), with a saved
// copy of the left value taken when the record was read for change.
struct LinkingFieldPair {
  FileDesc* left_file = nullptr;
  int left_field = 0;  // field number in left_file's record
  FileDesc* right_file = nullptr;
  int right_field = 0;  // field number in right_file's record
  std::vector<std::uint8_t> saved_left;

  std::span<std::uint8_t> Left() const { return left_file->FieldBytes(left_field); }
  std::span<std::uint8_t> Right() const { return right_file->FieldBytes(right_field); }
};

struct RelationEntry {
  class RelationManager* FILE = nullptr;  // the related file's manager
  std::vector<LinkingFieldPair> FIELDS;
  KeyDesc* HISKEY = nullptr;  // the related file's key over the linking fields; null: parent
  std::uint8_t UPDATEMODE = 0;
  std::uint8_t DELETEMODE = 0;
};

enum RelationMode : std::uint8_t {
  kRelationNone = 0,
  kRelationClear = 1,
  kRelationRestrict = 2,
  kRelationCascade = 3,
};

class RelationManager {
 public:
  static constexpr int kTransactionSeconds = 2;

  RelationManager() = default;
  virtual ~RelationManager() = default;
  RelationManager(const RelationManager&) = delete;
  RelationManager& operator=(const RelationManager&) = delete;

  void Init(FileManager& file_manager, bool use_transactions);
  // pairs: (this file's field, the related file's field). his_key: the related file's key over
  // the linking fields when the related file is a child, null when it is the parent.
  void RegisterRelation(RelationManager& related, std::vector<std::pair<int, int>> pairs,
                        KeyDesc* his_key, RelationMode update_mode, RelationMode delete_mode);

  // Virtual slots, in slot order.
  virtual Level UndoAutoNumber();
  virtual Level Close();
  virtual Level Delete(bool confirm);
  // Called on a child's manager by its parent's. The two cascades take the child's key and the
  // linking pairs in different orders; derived managers override them by that signature, so the
  // orders stay as they are.
  virtual Level CascadeDelete(KeyDesc& child_key, std::vector<LinkingFieldPair>& pairs,
                              RelationMode mode);
  virtual void Kill();
  virtual Level Open();
  // Remembers the current linking values, against which Update detects a change.
  virtual void SaveLinkingFields();
  virtual void SetQuickScan(bool on, int propagate = 0);
  virtual Level Update(bool from_form);
  virtual Level CascadeUpdate(std::vector<LinkingFieldPair>& pairs, KeyDesc& child_key,
                              RelationMode mode);

  // Fields, in declaration order.
  FileManager* ME = nullptr;
  std::unique_ptr<std::vector<RelationEntry>> RELATIONS;
  // The relation manager of the file this one is an alias of (the counterpart of the file
  // manager's ALIASEDFILE); null when none. Kept for derived managers; this one never reads it.
  RelationManager* ALIASFILE = nullptr;
  std::uint8_t USELOGOUT = 0;
  std::int32_t LASTTOUCHED = 0;

 private:
  Level OpenRound(std::int32_t stamp, bool outermost);
  void CloseRound(std::int32_t stamp);
  void QuickScanRound(std::int32_t stamp, bool on, int propagate);
  void CollectFiles(std::int32_t stamp, std::vector<FileDesc*>& files);
  // Starts the transaction over every reachable file when USELOGOUT; false when it cannot start.
  bool BeginTransaction();
  void EndTransaction(bool commit);
  Level DeleteAttempt();
  Level CascadeDeleteChildren();
  Level DeleteCurrent();
  // Writes the current record after its linking fields changed and applies its own rules to its
  // children. A refusal is shown at once when `show_errors`, else left for the caller to show.
  Level WriteChild(bool show_errors);
  bool LinkingValuesChanged(const RelationEntry& relation) const;
  void RestoreLinkingFields();
  // Positions the child (this manager's file) at its first record linked to the parent's values.
  Level SeekFirstChild(KeyDesc& key, const std::vector<LinkingFieldPair>& pairs);
  static bool ChildStillLinked(const std::vector<LinkingFieldPair>& pairs);
  enum class ChildRead { kFound, kNoMore, kRefused };
  // Reads the next child still linked to the parent's values. A read failure, or any child under
  // a restricting rule (message `refusal`), is shown and refuses.
  ChildRead ReadLinkedChild(KeyDesc& key, const std::vector<LinkingFieldPair>& pairs,
                            RelationMode mode, std::uint16_t refusal);

  bool in_transaction_ = false;
};

}  // namespace ordilan
