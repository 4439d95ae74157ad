// fwf import, export, build and pack.
#include <algorithm>
#include <cstring>
#include <map>

#include "runtime/error_state.h"
#include "storage/fwf/fwf_driver.h"
#include "storage/fwf/fwf_table.h"
#include "storage/fwf/text_csv.h"
#include "storage/names.h"
#include "storage/statements.h"
#include "tools/fwf/commands.h"
#include "tools/fwf/declaration.h"

namespace ordilan::fwf_tool {
namespace {

std::string Upper(std::string text) {
  for (char& c : text) c = AsciiUpper(c);
  return text;
}

bool OpenOrReport(FileDesc& file, std::int32_t mode, std::ostream& err) {
  fwf::TheFwfDriver();
  Open(file, mode);
  if (ErrorCode() == 0) return true;
  err << "fwf: " << file.name << ": " << ErrorText() << " (" << ErrorCode() << ")\n";
  return false;
}

}  // namespace

int Import(const std::string& file, const std::string& csv, long batch, std::ostream& err) {
  auto data = DataDeclaration(file);
  if (!OpenOrReport(*data, kReadWrite | kDenyWrite, err)) return 1;
  fwf::CsvReader reader(csv);
  std::vector<std::string> header;
  if (!reader.Next(&header)) {
    err << "fwf: line " << std::max(reader.line(), 1) << ": "
        << (reader.error().empty() ? "no header row" : reader.error()) << "\n";
    return 1;
  }
  // Column i fills field column_field[i] (1-based).
  std::vector<int> column_field;
  for (const std::string& name : header) {
    int field = 0;
    for (std::size_t i = 0; i < data->layout.fields.size(); ++i) {
      if (Upper(WithoutPrefix(data->layout.fields[i].name)) == Upper(name))
        field = static_cast<int>(i) + 1;
    }
    if (field == 0 || std::count(column_field.begin(), column_field.end(), field) != 0) {
      err << "fwf: line " << reader.line() << ": unknown or repeated column \"" << name << "\"\n";
      return 1;
    }
    column_field.push_back(field);
  }
  FileDesc* files[] = {data.get()};
  long in_batch = 0;
  long added = 0;
  auto fail = [&](int line, const std::string& why) {
    err << "fwf: line " << line << ": " << why << "\n";
    if (in_batch > 0) Rollback();
    err << "fwf: " << added - in_batch << " records committed before the error\n";
    Close(*data);
    return 1;
  };
  std::vector<std::string> fields;
  for (;;) {
    if (!reader.Next(&fields)) {
      if (!reader.error().empty()) return fail(reader.line(), reader.error());
      break;
    }
    if (fields.size() == 1 && fields[0].empty()) continue;  // a blank line
    if (fields.size() != column_field.size()) {
      return fail(reader.line(), "expected " + std::to_string(column_field.size()) +
                                     " columns, found " + std::to_string(fields.size()));
    }
    ClearRecord(data->layout, data->record);
    for (std::size_t i = 0; i < fields.size(); ++i) {
      const FieldDesc& field = data->layout.fields[column_field[i] - 1];
      const auto text = fwf::Utf8ToWindows1252(fields[i]);
      if (!text)
        return fail(reader.line(),
                    "column " + header[i] + " has a character without a Windows-1252 form");
      if (text->size() > field.size) {
        return fail(reader.line(),
                    "column " + header[i] + " is longer than " + std::to_string(field.size));
      }
      std::memcpy(data->record.data() + field.offset, text->data(), text->size());
    }
    if (in_batch == 0) {
      Logout(1, files);
      if (ErrorCode() != 0) return fail(reader.line(), ErrorText());
    }
    Add(*data);
    if (ErrorCode() != 0) return fail(reader.line(), ErrorText());
    ++in_batch;
    ++added;
    if (batch > 0 && in_batch == batch) {
      Commit();
      if (ErrorCode() != 0) return fail(reader.line(), ErrorText());
      in_batch = 0;
    }
  }
  if (in_batch > 0) {
    Commit();
    if (ErrorCode() != 0) return fail(reader.line(), ErrorText());
  }
  Close(*data);
  err << "fwf: " << added << " records added\n";
  return 0;
}

int Export(const std::string& file, std::ostream& csv, std::ostream& err) {
  auto data = DataDeclaration(file);
  data->attributes = 0;
  if (!OpenOrReport(*data, kReadOnly | kDenyNone, err)) return 1;
  std::vector<std::string> row;
  for (const FieldDesc& field : data->layout.fields) row.push_back(WithoutPrefix(field.name));
  csv << fwf::CsvLine(row);
  Set(*data);
  for (Next(*data); ErrorCode() == 0; Next(*data)) {
    row.clear();
    for (const FieldDesc& field : data->layout.fields) {
      std::string text(reinterpret_cast<const char*>(data->record.data() + field.offset),
                       field.size);
      while (!text.empty() && text.back() == ' ') text.pop_back();
      row.push_back(fwf::Windows1252ToUtf8(text));
    }
    csv << fwf::CsvLine(row);
  }
  const int end = ErrorCode();
  Close(*data);
  if (end != 33) {
    err << "fwf: " << ErrorText() << "\n";
    return 1;
  }
  return 0;
}

int Build(const std::string& file, bool pack, std::ostream& err) {
  fwf::FwfFileName name;
  if (!fwf::SplitFileName(file, os::DefaultFileSystem(), &name)) return 1;
  std::unique_ptr<fwf::PageStore> store;
  fwf::TableInfo table;
  fwf::StoreOptions options;
  options.access = os::Access::kRead;
  if (!fwf::PageStore::Open(os::DefaultFileSystem(), name.path, options, &store).ok() ||
      !fwf::LoadTable(*store, name.table, &table).ok()) {
    err << "fwf: no table " << name.table << " in " << name.path << "\n";
    return 1;
  }
  store.reset();
  auto desc = DeclarationOf(table.definition, file);
  if (!OpenOrReport(*desc, kReadWrite | kDenyAll, err)) return 1;
  if (pack) {
    Pack(*desc);
  } else {
    ordilan::Build(*desc);
  }
  const int result = ErrorCode();
  if (result != 0) err << "fwf: " << ErrorText() << " (" << result << ")\n";
  Close(*desc);
  return result == 0 ? 0 : 1;
}

}  // namespace ordilan::fwf_tool
