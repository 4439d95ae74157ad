// The VIEW engine over an FWF file beside SQLite on the same rows: a table of two text columns
// with a case-insensitive key on the first, read through a VIEW ordered by UPPER(company).
// Prints, per size: the first row after OPEN, the next 20 rows, a RESET to a saved position in
// the middle with its first row (all three walk the key), a filtered scan's rows per second (the
// filter bounds the key walk), the same scan with BUFFER, both again read by a caller that opens
// one read batch per 100 rows (as a list's page or a report's time slice), the program's find
// (FindFilterText: a text looked for in three fields, letters of either case) read to the end,
// and the first row of an ORDER no key serves (every row sorted first); SQLite's equivalent
// queries in the same run. SQLite's find folds with upper(), which knows ASCII letters only; our
// find folds the whole code page. The words are ASCII, so both find the same rows.
// The FWF file is filled through LOGOUT/COMMIT in batches of 10000. SQLite runs with synchronous
// FULL, its statements prepared before the clock starts, and reads each row's last column as the
// view loads each row's record. Usage: view_bench [--summary] [sizes...] (default 10000 1000000).
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "framework/browse/find_filter.h"
#include "runtime/code_pages.h"
#include "runtime/error_state.h"
#include "runtime/value_ref.h"
#include "storage/dispatcher.h"
#include "storage/file_desc.h"
#include "storage/fwf/fwf_driver.h"
#include "storage/statements.h"
#include "storage/view/view_engine.h"

namespace {

using namespace ordilan;
using namespace ordilan::bench;
using Clock = std::chrono::steady_clock;

constexpr const char* kFindText = "qu";

double Time(const std::function<void()>& work) {
  const auto start = Clock::now();
  work();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

FieldDesc Text(std::size_t offset, std::size_t size, const char* name) {
  FieldDesc field;
  field.type = TypeCode::kString;
  field.offset = offset;
  field.size = size;
  field.name = name;
  return field;
}

std::unique_ptr<FileDesc> Declaration(const std::string& name) {
  auto file = std::make_unique<FileDesc>();
  file->attributes = kFileCreate;
  file->driver_name = "FWF";
  file->name = name;
  file->label = "DATA";
  file->prefix = "DAT";
  RecordLayout layout;
  layout.fields = {Text(0, 20, "DAT:COMPANY"), Text(20, 20, "DAT:RATES"),
                   Text(40, 20, "DAT:LOGIN")};
  layout.size = 60;
  file->SetRecord(layout);
  file->AddKey("DAT:KEYCOMPANY", "DAT:KeyCompany", kKeyDup | kKeyNoCase, {1});
  return file;
}

// One step of a prepared statement, reading the row's last column as the view reads its record.
bool StepRow(sqlite3_stmt* statement) {
  if (sqlite3_step(statement) != SQLITE_ROW) return false;
  volatile const unsigned char* touch =
      sqlite3_column_text(statement, sqlite3_column_count(statement) - 1);
  (void)touch;
  return true;
}

void Run(int size, const std::string& dir) {
  std::mt19937 random(7);
  auto file = Declaration(dir + "/view_bench_" + std::to_string(size));
  Create(*file);
  Open(*file, kReadWrite | kDenyNone);
  if (ErrorCode() != 0) Fail("open");
  sqlite3* db = nullptr;
  sqlite3_open((dir + "/view_bench_" + std::to_string(size) + ".sqlite").c_str(), &db);
  Exec(db, "PRAGMA synchronous=FULL");
  Exec(db, "CREATE TABLE data(company TEXT, rates TEXT, login TEXT)");
  Exec(db, "CREATE INDEX company ON data(company COLLATE NOCASE)");
  Exec(db, "BEGIN");
  sqlite3_stmt* insert = Prepare(db, "INSERT INTO data VALUES(?, ?, ?)");
  // Through LOGOUT/COMMIT in batches, so the file is written once per batch, not once per ADD.
  constexpr int kBatch = 10000;
  FileDesc* files[] = {file.get()};
  const double fill = Time([&] {
    for (int i = 0; i < size; ++i) {
      if (i % kBatch == 0) {
        Logout(1, files);
        if (ErrorCode() != 0) Fail("logout");
      }
      const std::string company = RandomWord(random, 6 + random() % 12);
      const std::string rates = RandomWord(random, 8);
      const std::string login = RandomWord(random, 8);
      file->FieldValue(1)->SetText(company);
      file->FieldValue(2)->SetText(rates);
      file->FieldValue(3)->SetText(login);
      Add(*file);
      if (ErrorCode() != 0) Fail("add");
      sqlite3_bind_text(insert, 1, company.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(insert, 2, rates.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(insert, 3, login.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_step(insert);
      sqlite3_reset(insert);
      if (i % kBatch == kBatch - 1 || i == size - 1) {
        Commit();
        if (ErrorCode() != 0) Fail("commit");
      }
    }
  });
  sqlite3_finalize(insert);
  Exec(db, "COMMIT");

  ViewDesc view;
  view.label = "DATAVIEW";
  view.primary = file.get();
  view.order = "UPPER(DAT:COMPANY)";
  const double first = Time([&] {
    Open(view);
    Set(view);
    Next(view);
  });
  if (ErrorCode() != 0) Fail("first row");
  const double next20 = Time([&] {
    for (int i = 0; i < 20; ++i) Next(view);
  });
  Skip(view, size / 2 - 21);
  Next(view);
  const std::string middle = Position(view);
  Set(view);
  Next(view);
  const double reset = Time([&] {
    Reset(view, middle);
    Next(view);
  });
  if (ErrorCode() != 0) Fail("reset");
  const std::string middle_company = file->FieldValue(1)->GetText();
  Close(view);
  // Again, with the file's pages already read once: what a second OPEN of the view costs.
  const double first_again = Time([&] {
    Open(view);
    Set(view);
    Next(view);
  });
  if (ErrorCode() != 0) Fail("first row again");
  Close(view);
  view.filter = "UPPER(DAT:COMPANY) >= 'M'";
  // `batch_rows` > 0: the caller reads in runs of that many rows, each in one read batch, as a
  // list fills a page or a report its time slice.
  auto scan_rows = [&](int page_size, int batch_rows, int& rows) {
    rows = 0;
    return Time([&] {
      Open(view);
      if (page_size > 0) Buffer(view, page_size, 0, 0, 0);
      Set(view);
      std::optional<ReadBatch> batch;
      for (;;) {
        if (batch_rows > 0 && rows % batch_rows == 0) {
          batch.reset();
          batch.emplace(*file);
        }
        Next(view);
        if (ErrorCode() != 0) break;
        ++rows;
      }
      batch.reset();
      Close(view);
    });
  };
  constexpr int kCallerBatchRows = 100;
  int filtered = 0;
  const double scan = scan_rows(0, 0, filtered);
  int buffered_rows = 0;
  const double buffered_scan = scan_rows(100, 0, buffered_rows);
  int batched_rows = 0;
  const double batched_scan = scan_rows(0, kCallerBatchRows, batched_rows);
  int buffered_batched_rows = 0;
  const double buffered_batched_scan = scan_rows(100, kCallerBatchRows, buffered_batched_rows);
  // The find as the main list runs it on each keystroke: two letters typed, three fields searched.
  view.filter = FindFilterText(kFindText, {"DAT:COMPANY", "DAT:RATES", "DAT:LOGIN"});
  int found = 0;
  const double find_scan = scan_rows(0, 0, found);
  view.filter.clear();
  view.order = "-UPPER(DAT:COMPANY)";  // the key walked backwards, group by group
  const double descending_first = Time([&] {
    Open(view);
    Set(view);
    Next(view);
  });
  if (ErrorCode() != 0) Fail("descending first row");
  Close(view);
  view.order = "DAT:RATES";  // no key serves it: every row is sorted first
  const double sorted_first = Time([&] {
    Open(view);
    Set(view);
    Next(view);
  });
  if (ErrorCode() != 0) Fail("sorted first row");
  Close(view);

  sqlite3_stmt* ordered =
      Prepare(db, "SELECT rowid, company, rates, login FROM data ORDER BY company COLLATE NOCASE");
  const double sql_first = Time([&] { StepRow(ordered); });
  const double sql_next20 = Time([&] {
    for (int i = 0; i < 20; ++i) StepRow(ordered);
  });
  sqlite3_finalize(ordered);
  sqlite3_stmt* seek =
      Prepare(db,
              "SELECT rowid, company, rates, login FROM data WHERE company >= ? COLLATE "
              "NOCASE ORDER BY company COLLATE NOCASE LIMIT 1");
  const double sql_reset = Time([&] {
    sqlite3_bind_text(seek, 1, middle_company.c_str(), -1, SQLITE_TRANSIENT);
    StepRow(seek);
  });
  sqlite3_finalize(seek);
  sqlite3_stmt* filter =
      Prepare(db,
              "SELECT rowid, company, rates, login FROM data WHERE company >= 'M' "
              "COLLATE NOCASE ORDER BY company COLLATE NOCASE");
  int sql_filtered = 0;
  const double sql_scan = Time([&] {
    while (StepRow(filter)) ++sql_filtered;
  });
  sqlite3_finalize(filter);
  sqlite3_stmt* find = Prepare(db,
                               "SELECT rowid, company, rates, login FROM data WHERE "
                               "instr(upper(company), ?1) > 0 OR instr(upper(rates), ?1) > 0 OR "
                               "instr(upper(login), ?1) > 0 ORDER BY company COLLATE NOCASE");
  const std::string find_text = Windows1252Upper(kFindText);
  int sql_found = 0;
  const double sql_find_scan = Time([&] {
    sqlite3_bind_text(find, 1, find_text.c_str(), -1, SQLITE_STATIC);
    while (StepRow(find)) ++sql_found;
  });
  sqlite3_finalize(find);
  if (found != sql_found) Fail("the find's rows differ from SQLite's");
  sqlite3_stmt* descending = Prepare(
      db,
      "SELECT rowid, company, rates, login FROM data ORDER BY company COLLATE NOCASE DESC, rowid");
  const double sql_descending_first = Time([&] { StepRow(descending); });
  sqlite3_finalize(descending);
  sqlite3_stmt* by_rates =
      Prepare(db, "SELECT rowid, company, rates, login FROM data ORDER BY rates");
  const double sql_sorted_first = Time([&] { StepRow(by_rates); });
  sqlite3_finalize(by_rates);
  sqlite3_close(db);
  Close(*file);

  std::printf("%d records (fill %.2f s)\n", size, fill);
  std::printf("  first row after open   view %10.6f s   sqlite %10.6f s\n", first, sql_first);
  std::printf("  first row, open again  view %10.6f s\n", first_again);
  std::printf("  next 20 rows           view %10.6f s   sqlite %10.6f s\n", next20, sql_next20);
  std::printf("  reset to middle + row  view %10.6f s   sqlite %10.6f s\n", reset, sql_reset);
  std::printf("  filtered scan          view %10.0f rows/s (%d)   sqlite %10.0f rows/s (%d)\n",
              filtered / scan, filtered, sql_filtered / sql_scan, sql_filtered);
  std::printf("  filtered scan, BUFFER  view %10.0f rows/s (%d, pages of 100 rows)\n",
              buffered_rows / buffered_scan, buffered_rows);
  std::printf("  same, caller's batch   view %10.0f rows/s (%d, one batch per %d rows)\n",
              batched_rows / batched_scan, batched_rows, kCallerBatchRows);
  std::printf("  same, BUFFER + batch   view %10.0f rows/s (%d)\n",
              buffered_batched_rows / buffered_batched_scan, buffered_batched_rows);
  std::printf("  find in three fields   view %10.0f rows/s (%d)   sqlite %10.0f rows/s (%d)\n",
              found / find_scan, found, sql_found / sql_find_scan, sql_found);
  std::printf("  first row, descending  view %10.6f s   sqlite %10.6f s\n", descending_first,
              sql_descending_first);
  std::printf("  first row, sorted      view %10.6f s   sqlite %10.6f s   (ORDER no key serves)\n",
              sorted_first, sql_sorted_first);
  SummaryLine("VIEW first row after OPEN", size, first, sql_first);
  SummaryLine("VIEW next 20 rows", size, next20, sql_next20);
  SummaryLine("VIEW RESET to the middle and its row", size, reset, sql_reset);
  SummaryLine("VIEW filtered scan (time for the same rows)", size, scan, sql_scan);
  SummaryLine("VIEW filtered scan with BUFFER", size, buffered_scan, sql_scan);
  SummaryLine("VIEW filtered scan, caller's batch", size, batched_scan, sql_scan);
  SummaryLine("VIEW filtered scan with BUFFER, caller's batch", size, buffered_batched_scan,
              sql_scan);
  SummaryLine("VIEW find in three fields (time for the same rows)", size, find_scan, sql_find_scan);
  SummaryLine("VIEW first row, descending", size, descending_first, sql_descending_first);
  SummaryLine("VIEW first row, ORDER no key serves", size, sorted_first, sql_sorted_first);
}

}  // namespace

int main(int argc, char** argv) {
  fwf::TheFwfDriver();
  view::TheViewEngine();
  (void)BindFindUpper();
  const BenchArguments arguments = ParseBenchArguments(argc, argv, {10000, 1000000});
  SummaryWanted() = arguments.summary;
  const std::string dir = std::filesystem::temp_directory_path() / "ordilan_view_bench";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  for (long size : arguments.sizes) Run(static_cast<int>(size), dir);
  std::filesystem::remove_all(dir);
  return 0;
}
