/*
 * Turns a view's description back into declaration text: a VIEW(FILE) line, then its PROJECT list,
 * then each JOIN with its own projection and nested joins, each block closed by END. Every line
 * ends in CR LF and is indented two more spaces per level of nesting. Field and memo names come
 * from their descriptions when these can be found; otherwise the raw number is printed.
 */
#include "storage/view/view_engine.h"

namespace ordilan::view {
namespace {

std::string FieldName(const FieldRef& field) {
  const FieldDesc* desc = field.Desc();
  // A field without a description is printed by its number.
  return desc != nullptr ? desc->name : std::to_string(field.field);
}

std::string MemoName(const MemoRef& memo) {
  // Memo numbers count from 1, so memo 1 is memos[0]. A missing file, or a number outside
  // 1..memos.size(), prints the number itself.
  if (memo.file != nullptr && memo.memo >= 1 &&
      static_cast<std::size_t>(memo.memo) <= memo.file->memos.size()) {
    return memo.file->memos[static_cast<std::size_t>(memo.memo) - 1].name;
  }
  return std::to_string(memo.memo);
}

void AppendLine(std::string& out, int indent, const std::string& line) {
  out.append(static_cast<std::size_t>(indent), ' ');
  out += line;
  out += "\r\n";
}

void AppendProjection(std::string& out, int indent, const std::vector<FieldRef>& fields,
                      const std::vector<MemoRef>& memos) {
  // Nothing is projected, so no PROJECT line is written at all.
  if (fields.empty() && memos.empty()) return;
  std::string line = "PROJECT(";
  bool first = true;
  for (const FieldRef& field : fields) {
    if (!first) line += ',';
    line += "FIELD(" + FieldName(field) + ")";
    first = false;
  }
  for (const MemoRef& memo : memos) {
    if (!first) line += ',';
    line += "MEMO(" + MemoName(memo) + ")";
    first = false;
  }
  AppendLine(out, indent, line + ")");
}

void AppendJoins(std::string& out, int indent, const std::vector<JoinDesc>& joins) {
  for (const JoinDesc& join : joins) {
    std::string line = "JOIN(";
    // A join declared by an expression prints it as it stands. Otherwise the key's label is
    // printed (or KEY when the join has none), followed by the linking fields.
    if (!join.expression.empty()) {
      line += join.expression + ")";
    } else {
      line += join.key != nullptr ? join.key->label : std::string("KEY");
      for (const FieldRef& field : join.linking_fields) line += ",FIELD(" + FieldName(field) + ")";
      line += ")";
    }
    if (join.inner) line += ",INNER";
    AppendLine(out, indent, line);
    AppendProjection(out, indent + 2, join.project, join.project_memos);
    // Nested joins recurse two spaces deeper, inside this join's END.
    AppendJoins(out, indent + 2, join.joins);
    AppendLine(out, indent, "END");
  }
}

}  // namespace

std::string DeclarationText(const ViewDesc& view) {
  std::string out;
  AppendLine(out, 0, "VIEW(FILE)");
  AppendProjection(out, 2, view.project, view.project_memos);
  AppendJoins(out, 2, view.joins);
  AppendLine(out, 0, "END");
  return out;
}

}  // namespace ordilan::view
