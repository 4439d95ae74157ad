#pragma once
// VIEW descriptors: a read-oriented virtual table over a primary FILE, with the fields it projects,
// the files joined to it (by a key and linking fields, or by an expression over field pairs, inner
// or outer), and the declared FILTER and ORDER texts. VIEW statements call the VIEW's own entry; it
// starts empty (the "first call" state) and is filled in by the first statement: the primary
// file's driver may offer an entry of its own (QUERY_VIEW), otherwise the registered VIEW engine
// serves. CLOSE empties it again.
//
// A ViewDesc refers to FileDescs and KeyDescs it does not own; they outlive it.
#include <string>
#include <vector>

#include "storage/file_desc.h"

namespace ordilan {

class ViewDriver;

// A field of a file's record: 1-based field number.
struct FieldRef {
  FileDesc* file = nullptr;
  int field = 0;

  const FieldDesc* Desc() const { return file == nullptr ? nullptr : file->Field(field); }
};

// A memo of a file: 1-based memo number.
struct MemoRef {
  FileDesc* file = nullptr;
  int memo = 0;
};

// Two fields that must be equal for a joined row: the outer file's on the left.
struct FieldPair {
  FieldRef left;
  FieldRef right;
};

struct JoinDesc {
  FileDesc* file = nullptr;  // the joined file
  // JOIN by key: the joined file's key, and the outer fields that supply its components in order.
  KeyDesc* key = nullptr;
  std::vector<FieldRef> linking_fields;
  // JOIN by fields: pairs of equal fields, and the expression text as declared.
  std::vector<FieldPair> field_pairs;
  std::string expression;
  bool inner = false;             // INNER: a primary row without a match is not delivered
  std::vector<FieldRef> project;  // PROJECT fields of this file; empty = all
  std::vector<MemoRef> project_memos;
  std::vector<JoinDesc> joins;  // joins nested under this file
};

struct ViewDesc {
  std::string label;
  ViewDriver* entry = nullptr;  // null: first call pending
  FileDesc* primary = nullptr;
  std::vector<FieldRef> project;  // PROJECT fields of the primary file; empty = all
  std::vector<MemoRef> project_memos;
  std::vector<JoinDesc> joins;
  std::string filter;  // FILTER as declared; empty when none
  std::string order;   // ORDER as declared; empty when none

  // The primary file, then every joined file depth first, in declaration order.
  std::vector<FileDesc*> Files() const;
};

}  // namespace ordilan
