// fwf import and export.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>

#include "runtime/error_codes.h"
#include "runtime/error_state.h"
#include "runtime/utf8_text.h"
#include "storage/fwf/format.h"
#include "storage/fwf/text_csv.h"
#include "storage/names.h"
#include "storage/statements.h"
#include "tools/fwf/commands.h"
#include "tools/fwf/declaration.h"
#include "tools/fwf/read_session.h"

namespace ordilan::fwf_tool {
namespace {

// ASCII-only upper-casing, used for header-to-field matching and for the extension test.
std::string Upper(std::string text) {
  for (char& c : text) c = AsciiUpper(c);
  return text;
}

// A name from the input, shortened so that a message never echoes a whole line.
std::string Shown(const std::string& text) {
  // A 50-character name is shown as its first 40 characters followed by "...".
  constexpr std::size_t kLongest = 40;
  return text.size() <= kLongest ? text : text.substr(0, kLongest) + "...";
}

// Same device and inode, so hard links and differently spelled paths to one file compare equal;
// false when either path cannot be stat'ed.
bool SameFile(const std::string& a, const std::string& b) {
  struct stat first, second;
  return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

// An FWF file by its magic letters, or by its extension (a scrambled one shows no letters).
bool LooksLikeFwf(const std::string& path) {
  // The extension test ignores case, so ".fwf" matches. Otherwise the file needs at least 18
  // bytes, with fwf::kMagic in bytes 14 to 17; a missing or shorter file does not match.
  std::string extension = path.size() >= 4 ? Upper(path.substr(path.size() - 4)) : "";
  if (extension == ".FWF") return true;
  std::ifstream in(path, std::ios::binary);
  char head[18] = {};
  in.read(head, sizeof head);
  return in.gcount() == sizeof head && std::memcmp(head + 14, fwf::kMagic, 4) == 0;
}

// Makes `path`'s data durable before it is renamed into place.
bool Sync(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = ::fsync(fd) == 0;
  ::close(fd);
  return synced;
}

}  // namespace

int Import(const std::string& file, std::istream& csv, long batch, std::ostream& err) {
  auto data = DataDeclaration(file);
  std::size_t longest = 0;
  for (const FieldDesc& field : data->layout.fields) longest = std::max(longest, field.size);
  // A Windows-1252 character takes at most 3 bytes of UTF-8: anything longer cannot fit, and is
  // refused as soon as it is read.
  fwf::CsvLimits limits;
  // Example: with a longest field of 30 bytes and 5 fields, max_field is 90 and max_record is 91 *
  // 5 + 64 = 519.
  limits.max_field = 3 * longest;
  limits.max_record = (limits.max_field + 1) * data->layout.fields.size() + 64;
  fwf::CsvReader reader(csv, limits);
  std::vector<std::string> header;
  if (!reader.Next(&header)) {
    err << "fwf: line " << std::max(reader.line(), 1) << ": "
        << (reader.error().empty() ? "no header row" : reader.error()) << "\n";
    return 1;
  }
  // Column i fills field column_field[i] (1-based).
  std::vector<int> column_field;
  // Matches each header name against the field names without their prefix, ignoring ASCII case;
  // when several fields match, the last one wins.
  for (const std::string& name : header) {
    int field = 0;
    for (std::size_t i = 0; i < data->layout.fields.size(); ++i) {
      if (Upper(WithoutPrefix(data->layout.fields[i].name)) == Upper(name))
        field = static_cast<int>(i) + 1;
    }
    if (field == 0 || std::count(column_field.begin(), column_field.end(), field) != 0) {
      err << "fwf: line " << reader.line() << ": unknown or repeated column \"" << Shown(name)
          << "\"\n";
      return 1;
    }
    column_field.push_back(field);
  }
  // The CSV's header is sound: only now may the file be created. A rejected import removes a
  // file it created while nothing of it was committed.
  const std::string path = PathOf(file);
  // Recorded before the open creates the file, so that a failure removes only a file this import
  // created.
  const bool existed = ::access(path.c_str(), F_OK) == 0;
  // Sharing lets another writer wait for this one's lock instead of being refused outright.
  if (!OpenOrReport(*data, kReadWrite | kDenyNone, err)) return 1;
  FileDesc* files[] = {data.get()};
  long in_batch = 0;
  long added = 0;
  // Rolls back the open batch and closes the file. It removes the file only if nothing was
  // committed and the file did not exist before. Example: with --batch 100 and a failure on record
  // 250, in_batch is 49 and added is 249, so 200 records are reported as committed.
  auto fail = [&](int line, const std::string& why) {
    err << "fwf: line " << line << ": " << why << "\n";
    if (in_batch > 0) Rollback();
    const long committed = added - in_batch;
    Close(*data);
    if (committed == 0 && !existed) {
      ::unlink(path.c_str());
      err << "fwf: nothing imported; " << path << " was not created\n";
    } else {
      err << "fwf: " << committed << " records committed before the error\n";
    }
    return 1;
  };
  std::vector<std::string> fields;
  for (;;) {
    if (!reader.Next(&fields)) {
      // Next returning false with no error is the normal end of input.
      if (!reader.error().empty()) return fail(reader.line(), reader.error());
      break;
    }
    if (fields.size() == 1 && fields[0].empty()) continue;  // a blank line
    if (fields.size() != column_field.size()) {
      return fail(reader.line(), "expected " + std::to_string(column_field.size()) +
                                     " columns, found " + std::to_string(fields.size()));
    }
    // Fields with no column in the CSV keep the value ClearRecord gives them.
    ClearRecord(data->layout, data->record);
    for (std::size_t i = 0; i < fields.size(); ++i) {
      const FieldDesc& field = data->layout.fields[column_field[i] - 1];
      const AnsiFromUtf8 in = Utf8ToAnsi(fields[i]);
      if (in.malformed) return fail(reader.line(), "column " + Shown(header[i]) + " is not UTF-8");
      if (!in.refused.empty()) {
        return fail(reader.line(),
                    "column " + Shown(header[i]) + ": " + NoAnsiFormMessage(in.refused.front()));
      }
      // The limit applies to the converted bytes, not to the UTF-8 length of the CSV value.
      if (in.text.size() > field.size) {
        return fail(reader.line(),
                    "column " + Shown(header[i]) + " is longer than " + std::to_string(field.size));
      }
      // Copies no terminator; the rest of the field keeps its cleared value.
      std::memcpy(data->record.data() + field.offset, in.text.data(), in.text.size());
    }
    // Logout runs on the first record of each batch; the batch then ends in Commit, or in Rollback
    // inside fail.
    if (in_batch == 0) {
      Logout(1, files);
      if (ErrorCode() != 0) return fail(reader.line(), DriverError());
    }
    Add(*data);
    // Batch 0 keeps every record in one transaction, so only then is running out of memory
    // answered with advice to use --batch.
    if (ErrorCode() == HostErrorCode(kHostInsufficientMemory) && batch == 0) {
      return fail(reader.line(),
                  "one transaction cannot keep the changes of " + std::to_string(in_batch + 1) +
                      " records in memory; commit in parts with --batch N (for example 10000)");
    }
    if (ErrorCode() != 0) return fail(reader.line(), DriverError());
    ++in_batch;
    ++added;
    if (batch > 0 && in_batch == batch) {
      Commit();
      if (ErrorCode() != 0) return fail(reader.line(), DriverError());
      in_batch = 0;
    }
  }
  // Commits the last partial batch, or the whole import when batch is 0.
  if (in_batch > 0) {
    Commit();
    if (ErrorCode() != 0) return fail(reader.line(), DriverError());
  }
  Close(*data);
  err << "fwf: " << added << " records added\n";
  return 0;
}

int ImportFromFile(const std::string& file, const std::string& csv_path, long batch,
                   std::ostream& err) {
  // Binary mode hands CR and LF to the CSV reader unchanged.
  std::ifstream in(csv_path, std::ios::binary);
  if (!in) {
    err << "fwf: cannot read " << csv_path << "\n";
    return 1;
  }
  return Import(file, in, batch, err);
}

int Export(const std::string& file, std::ostream& csv, std::ostream& err) {
  auto data = DataDeclaration(file);
  data->attributes = 0;
  if (!OpenOrReport(*data, kReadOnly | kDenyNone, err)) return 1;
  std::vector<std::string> row;
  // The header uses the same unprefixed names that Import matches.
  for (const FieldDesc& field : data->layout.fields) row.push_back(WithoutPrefix(field.name));
  csv << fwf::CsvLine(row);
  // Read after the open and before the walk, so WalkAgreesWithCount can tell whether a commit came
  // during the export.
  const std::optional<std::uint32_t> before = CommittedChangeCount(file);
  std::int64_t rows = 0;
  Set(*data);
  // rows is incremented only after a record has been written, so it counts the records actually
  // exported.
  for (Next(*data); ErrorCode() == 0; Next(*data), ++rows) {
    row.clear();
    for (const FieldDesc& field : data->layout.fields) {
      std::string text(reinterpret_cast<const char*>(data->record.data() + field.offset),
                       field.size);
      while (!text.empty() && text.back() == ' ') text.pop_back();
      row.push_back(AnsiToUtf8(text));
    }
    csv << fwf::CsvLine(row);
  }
  const int end = ErrorCode();
  const std::string why = DriverError();
  // Only the normal end of the walk is compared with the file's own count; -1 is never used,
  // because the error path returns first.
  const std::int64_t counted = end == kErrorRecordNotAvailable ? Records(*data) : -1;
  Close(*data);
  if (end != kErrorRecordNotAvailable) {
    err << "fwf: " << why << "\n";
    return 1;
  }
  return WalkAgreesWithCount(file, before, rows, counted, err) ? 0 : 1;
}

int ExportToFile(const std::string& file, const std::string& csv_path, std::ostream& err) {
  const std::string source = PathOf(file);
  struct stat target;
  if (::stat(csv_path.c_str(), &target) == 0) {
    // Checked in this order: a directory, then the file being exported, then anything that looks
    // like an FWF file; any other existing file is replaced.
    const char* refusal = S_ISDIR(target.st_mode)      ? "is a directory"
                          : SameFile(csv_path, source) ? "is the file being exported"
                          : LooksLikeFwf(csv_path)     ? "is an FWF file"
                                                       : nullptr;
    if (refusal != nullptr) {
      err << "fwf: " << csv_path << " " << refusal << "; export never writes onto it\n";
      return 1;
    }
  } else if (LooksLikeFwf(csv_path)) {
    err << "fwf: " << csv_path << " is named like an FWF file; export never writes one\n";
    return 1;
  }
  // Written beside the destination and renamed over it once complete: a failed export leaves
  // an existing destination as it was.
  const std::string temporary = csv_path + ".~export-" + std::to_string(::getpid());
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    err << "fwf: cannot write beside " << csv_path << ": " << std::strerror(errno) << "\n";
    return 1;
  }
  ::close(fd);
  int result = 1;
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (out) result = Export(file, out, err);
    out.close();
    // close flushes the stream, so a late write failure shows in the stream state only after it.
    if (result == 0 && !out) {
      err << "fwf: cannot write " << csv_path << ": " << std::strerror(errno) << "\n";
      result = 1;
    }
  }
  // Syncing before the rename means a renamed file has its data on disk; if either step fails, the
  // destination is left as it was.
  if (result == 0 && (!Sync(temporary) || ::rename(temporary.c_str(), csv_path.c_str()) != 0)) {
    err << "fwf: cannot write " << csv_path << ": " << std::strerror(errno) << "\n";
    result = 1;
  }
  // Every failure, export errors included, removes the temporary file.
  if (result != 0) ::unlink(temporary.c_str());
  return result;
}

}  // namespace ordilan::fwf_tool
