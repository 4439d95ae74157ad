/*
 * Turns CSV text into a plan of fixed-layout record buffers plus problems, turns records back into
 * CSV rows, and adds a plan's records in one transaction. PlanBuilder reads the header first and
 * maps each column to a 1-based layout field, or to 0 when the column names none. It then turns
 * every later row into a padded buffer and tags each problem with the reader's current line.
 * CanImport and HasCutValues judge the finished problem list. AddAllOrNothing saves the file's
 * record buffer, then opens a transaction with Logout, Adds each record and Commits. On any error
 * code it rolls back, restores the buffer and recounts the records.
 */
#include "app/csv_records.h"

#include <algorithm>
#include <cstring>

#include "runtime/error_state.h"
#include "runtime/utf8_text.h"
#include "storage/fwf/text_csv.h"
#include "storage/statements.h"

namespace ordilan {
namespace {

// Large enough for any value a user would mean, so that an overlong one can be cut and shown
// instead of refused as damage; small enough to bound memory whatever the input.
constexpr std::size_t kLongestValue = 4096;
// How much of a header name a message repeats.
constexpr std::size_t kLongestShownName = 40;

// Uppercases only a to z. Every other byte passes unchanged, including non-ASCII UTF-8 bytes, so
// header matching ignores case for ASCII letters only.
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Drops everything up to the first colon. A name with no colon is returned whole.
std::string WithoutPrefix(const std::string& name) {
  const std::size_t colon = name.find(':');
  return colon == std::string::npos ? name : name.substr(colon + 1);
}

// Only spaces and tabs are trimmed, at both ends.
std::string TrimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return std::string(text);
}

// A header name as a message may show it: Windows-1252, shortened.
std::string Shown(const std::string& utf8) {
  const AnsiFromUtf8 in = Utf8ToAnsi(utf8);
  // A name that does not convert is shown as "?" as a whole, never in part.
  std::string text = in.Ok() ? in.text : "?";
  if (text.size() > kLongestShownName) text = text.substr(0, kLongestShownName) + "...";
  return text;
}

class PlanBuilder {
 public:
  PlanBuilder(std::istream& in, const RecordLayout& layout)
      : layout_(layout), reader_(in, Limits(layout)) {}

  CsvImportPlan Build() {
    // A header problem ends planning at once: no row is read, so the plan holds no records.
    if (!ReadHeader()) return std::move(plan_);
    std::vector<std::string> values;
    while (reader_.Next(&values)) {
      if (values.size() == 1 && values[0].empty()) continue;  // a blank line
      AddRow(values);
    }
    // The reader stops at its first error. The error becomes a kMalformed problem on the line
    // where reading stopped, after the rows already planned.
    if (!reader_.error().empty()) Problem(CsvProblem::Kind::kMalformed, reader_.error());
    return std::move(plan_);
  }

 private:
  static fwf::CsvLimits Limits(const RecordLayout& layout) {
    fwf::CsvLimits limits;
    limits.max_field = kLongestValue;
    // Allows 4097 bytes per column for the layout's fields plus 16 more columns. For example, 6
    // fields give 4097 * 22 = 90134 bytes.
    limits.max_record = (kLongestValue + 1) * (layout.fields.size() + 16);
    return limits;
  }

  void Problem(CsvProblem::Kind kind, std::string text) {
    plan_.problems.push_back({kind, std::max(reader_.line(), 1), std::move(text)});
  }

  bool ReadHeader() {
    std::vector<std::string> names;
    if (!reader_.Next(&names)) {
      // Empty input with no reader error is a header problem. A reader error on the very first
      // record is reported as malformed instead.
      Problem(reader_.error().empty() ? CsvProblem::Kind::kHeader : CsvProblem::Kind::kMalformed,
              reader_.error().empty() ? "the file is empty; its first line must name the fields"
                                      : reader_.error());
      return false;
    }
    for (const std::string& raw : names) {
      std::string name = TrimBlanks(raw);
      std::transform(name.begin(), name.end(), name.begin(), Upper);
      int field = 0;
      for (std::size_t i = 0; i < layout_.fields.size(); ++i) {
        // When several fields share an unprefixed name, the last one wins; 0 means no field
        // matched.
        if (WithoutPrefix(layout_.fields[i].name) == name) field = static_cast<int>(i) + 1;
      }
      // A second column for an already mapped field is a header problem, which stops planning. The
      // column is still pushed, so column_field_ keeps one entry per header value.
      if (field != 0 && std::count(column_field_.begin(), column_field_.end(), field) != 0) {
        Problem(CsvProblem::Kind::kHeader, "the column " + name + " appears twice");
      }
      column_field_.push_back(field);
      if (field != 0) {
        plan_.columns.push_back(name);
      } else {
        // Skipped names keep the header's own case: trimmed, then converted and shortened for
        // display.
        plan_.skipped.push_back(Shown(TrimBlanks(raw)));
      }
    }
    if (plan_.columns.empty()) {
      std::string known;
      for (const FieldDesc& field : layout_.fields) {
        known += (known.empty() ? "" : ",") + WithoutPrefix(field.name);
      }
      Problem(CsvProblem::Kind::kHeader, "the first line names none of the fields " + known);
    }
    // Any problem so far, whether a repeated column or no known column, makes Build stop before
    // the rows.
    return plan_.problems.empty();
  }

  void AddRow(const std::vector<std::string>& values) {
    // A row with too few or too many values adds no record, and planning goes on with the next
    // row.
    if (values.size() != column_field_.size()) {
      Problem(CsvProblem::Kind::kMalformed,
              std::to_string(values.size()) + " values where the first line names " +
                  std::to_string(column_field_.size()) + " columns");
      return;
    }
    // Starts from zero bytes, with string fields filled with spaces, so fields the header does not
    // name are left blank.
    std::vector<std::uint8_t> record(layout_.size, 0);
    for (const FieldDesc& field : layout_.fields) {
      if (field.type == TypeCode::kString) std::memset(&record[field.offset], ' ', field.size);
    }
    bool usable = true;
    for (std::size_t i = 0; i < values.size(); ++i) {
      if (column_field_[i] == 0) continue;
      const FieldDesc& field = layout_.fields[static_cast<std::size_t>(column_field_[i]) - 1];
      const std::string column = WithoutPrefix(field.name);
      AnsiFromUtf8 in = Utf8ToAnsi(values[i]);
      // A value that does not convert drops the whole row. The loop still goes on, so every bad
      // column of the row is reported.
      if (!in.Ok()) {
        // Messages are Windows-1252 text: the refused character is named by its code point.
        Problem(CsvProblem::Kind::kNotWindows1252,
                in.malformed ? column + " is not UTF-8"
                             : column + " holds a character with no Windows-1252 form (" +
                                   CodePointLabel(in.refused.front()) + ")");
        usable = false;
        continue;
      }
      std::string& text = in.text;
      while (!text.empty() && text.back() == ' ') text.pop_back();
      if (text.size() > field.size) {
        Problem(CsvProblem::Kind::kTooLong, column + " has " + std::to_string(text.size()) +
                                                " characters; the field holds " +
                                                std::to_string(field.size));
        // The length is counted in Windows-1252 bytes after conversion and reported uncut. Then
        // the value is cut: 26 characters in a 20-byte field keep the first 20.
        text.resize(field.size);
      }
      std::memcpy(&record[field.offset], text.data(), text.size());
    }
    if (!usable) return;
    plan_.records.push_back(std::move(record));
    // Records and lines are appended together, so record_lines[i] always belongs to records[i].
    plan_.record_lines.push_back(reader_.line());
  }

  const RecordLayout& layout_;
  fwf::CsvReader reader_;
  std::vector<int> column_field_;  // 1-based field of each column; 0: skipped
  CsvImportPlan plan_;
};

}  // namespace

// True for an empty problem list; any problem other than kTooLong makes it false.
bool CsvImportPlan::CanImport() const {
  return std::all_of(problems.begin(), problems.end(),
                     [](const CsvProblem& each) { return each.kind == CsvProblem::Kind::kTooLong; });
}

bool CsvImportPlan::HasCutValues() const {
  return std::any_of(problems.begin(), problems.end(),
                     [](const CsvProblem& each) { return each.kind == CsvProblem::Kind::kTooLong; });
}

CsvImportPlan ReadCsvImport(std::istream& in, const RecordLayout& layout) {
  return PlanBuilder(in, layout).Build();
}

std::string CsvHeaderRow(const RecordLayout& layout) {
  std::vector<std::string> names;
  for (const FieldDesc& field : layout.fields) names.push_back(WithoutPrefix(field.name));
  return fwf::CsvLine(names);
}

std::string CsvRecordRow(const RecordLayout& layout, const std::vector<std::uint8_t>& record) {
  std::vector<std::string> values;
  for (const FieldDesc& field : layout.fields) {
    std::string text(reinterpret_cast<const char*>(record.data() + field.offset), field.size);
    // When the field is all spaces, find_last_not_of gives npos, and npos + 1 wraps to 0, so the
    // value becomes empty.
    text.erase(text.find_last_not_of(' ') + 1);
    // Field bytes are Windows-1252 and are converted to UTF-8, the encoding ReadCsvImport expects
    // back.
    values.push_back(AnsiToUtf8(text));
  }
  return fwf::CsvLine(values);
}

AddOutcome AddAllOrNothing(FileDesc& file, const std::vector<std::vector<std::uint8_t>>& records) {
  // Add works through file.record, so the buffer is saved here and put back on every way out,
  // success included.
  const std::vector<std::uint8_t> kept = file.record;
  const std::int32_t before = Records(file);
  AddOutcome outcome;
  // Ends a failed attempt: the transaction rolled back (when `started`), the buffer restored and
  // the file counted again to tell whether the records went in after all.
  const auto failed = [&](bool started) {
    outcome.why = ErrorText();
    if (!CurrentErrorState().driver_text.empty()) {
      outcome.why += ": " + CurrentErrorState().driver_text;
    }
    if (started) Rollback();
    file.record = kept;
    const std::int32_t now = Records(file);
    // The records count as landed only when the recount itself raised no error and shows exactly
    // before plus every planned record. For example, 1 record before and 3 planned need a count of
    // 4.
    outcome.landed = ErrorCode() == 0 && now == before + static_cast<std::int32_t>(records.size());
    return outcome;
  };
  FileDesc* files[] = {&file};
  // Logout over this single file starts the transaction. A failure here has nothing to roll back.
  Logout(1, files);
  if (ErrorCode() != 0) return failed(false);
  for (const std::vector<std::uint8_t>& record : records) {
    file.record = record;
    Add(file);
    if (ErrorCode() != 0) return failed(true);
  }
  Commit();
  // A failed Commit goes through failed(true), whose recount tells whether the records reached the
  // file anyway.
  if (ErrorCode() != 0) return failed(true);
  file.record = kept;
  outcome.ok = true;
  return outcome;
}

}  // namespace ordilan
