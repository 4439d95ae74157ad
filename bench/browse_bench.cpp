// A browse list (BrowseManager on the scripted runtime) over FWF files of `data`-like records,
// beside SQLite doing the same work on the same rows: pages of 20 rows by a case-insensitive
// index, SQLite paging by keyset (the last row's (company, rowid)) with LIMIT. Prints, per size
// and action, the mean time of one action, SQLite's, and their ratio:
//   first page after open, page down, page up, scroll one row (at the page's edge, so one record
//   is read), scroll bottom, thumb drag to 40 % (a run-time step object gives the value to jump
//   to).
// The FWF file has the six STRING fields of `data` and its company key only; it is filled through
// LOGOUT/COMMIT in batches. Usage: browse_bench [sizes...] (default 10000 1000000).
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "framework/browse/browse_manager.h"
#include "framework/data/error_manager.h"
#include "framework/data/file_manager.h"
#include "framework/data/relation_manager.h"
#include "runtime/error_state.h"
#include "runtime/queue.h"
#include "storage/fwf/fwf_driver.h"
#include "storage/statements.h"
#include "storage/view/view_engine.h"
#include "ui/event_codes.h"
#include "ui/scripted_runtime.h"

namespace {

using namespace ordilan;
using namespace ordilan::bench;
using Clock = std::chrono::steady_clock;

// Rows per page, used both as the list's visible rows and as the SQLite pager's page size.
constexpr int kPage = 20;
constexpr int kList = 8;
// Page down and scroll one row run 40 times, page up 20 and the other actions 10, and each figure
// is the total divided by its count.
constexpr int kRepeats = 40;

double Seconds(const std::function<void()>& work) {
  const auto start = Clock::now();
  work();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Every field gets the picture @s20 whatever its size, including the 50-byte one.
FieldDesc Text(std::size_t offset, std::size_t size, const char* name) {
  FieldDesc field;
  field.type = TypeCode::kString;
  field.offset = offset;
  field.size = size;
  field.name = name;
  field.picture = "@s20";
  return field;
}

// Fields sit back to back: five of 20 bytes and one of 50, so the last starts at 130 and the
// record is 150 bytes. The key is on field 1 (company), with duplicates allowed and no case
// distinction.
void Declare(FileDesc& file, const std::string& name) {
  file.attributes = kFileCreate;
  file.driver_name = "FWF";
  file.name = name;
  file.label = "DATA";
  file.prefix = "DAT";
  RecordLayout layout;
  layout.fields = {Text(0, 20, "DAT:COMPANY"), Text(20, 20, "DAT:RATES"),
                   Text(40, 20, "DAT:USERID"), Text(60, 20, "DAT:PASSWORD"),
                   Text(80, 50, "DAT:REFURL"), Text(130, 20, "DAT:RECEIVEDCHECK")};
  layout.size = 150;
  file.SetRecord(layout);
  file.AddKey("DAT:KEYCOMPANY", "DAT:KeyCompany", kKeyDup | kKeyNoCase, {1});
}

// SQLite's side: a page of rows by keyset from a (company, rowid) place, as a list would hold it.
class SqlitePager {
 public:
  // after_ and before_ are keyset queries: rows strictly past (company, rowid) in (company NOCASE,
  // rowid) order. From ("abc", 7), after_ returns "abc" rows with rowid above 7, then companies
  // above "abc".
  explicit SqlitePager(sqlite3* db)
      : first_(Prepare(db,
                       "SELECT rowid, company, rates FROM data ORDER BY company COLLATE "
                       "NOCASE, rowid LIMIT ?1")),
        last_(Prepare(db,
                      "SELECT rowid, company, rates FROM data ORDER BY company COLLATE "
                      "NOCASE DESC, rowid DESC LIMIT ?1")),
        after_(Prepare(db,
                       "SELECT rowid, company, rates FROM data WHERE company >= ?1 COLLATE "
                       "NOCASE AND (company > ?1 COLLATE NOCASE OR rowid > ?2) ORDER BY "
                       "company COLLATE NOCASE, rowid LIMIT ?3")),
        before_(Prepare(db,
                        "SELECT rowid, company, rates FROM data WHERE company <= ?1 COLLATE "
                        "NOCASE AND (company < ?1 COLLATE NOCASE OR rowid < ?2) ORDER BY "
                        "company COLLATE NOCASE DESC, rowid DESC LIMIT ?3")),
        from_(Prepare(db,
                      "SELECT rowid, company, rates FROM data WHERE company >= ?1 COLLATE "
                      "NOCASE ORDER BY company COLLATE NOCASE, rowid LIMIT ?2")) {}
  ~SqlitePager() {
    for (sqlite3_stmt* statement : {first_, last_, after_, before_, from_}) {
      sqlite3_finalize(statement);
    }
  }

  // First, Last and From load a fresh page. Down and Up read on from the page's last or first row,
  // so a page must already be loaded.
  void First() { Read(first_, {}, 0, kPage, false); }
  void Last() { Read(last_, {}, 0, kPage, true); }
  void Down(int count) { Read(after_, rows_.back().company, rows_.back().rowid, count, false); }
  void Up(int count) { Read(before_, rows_.front().company, rows_.front().rowid, count, true); }
  // A rowid of -1 skips the rowid bind, so from_ gets ?1 as the value and ?2 as the limit.
  void From(const std::string& value) { Read(from_, value, -1, kPage, false); }

 private:
  struct Row {
    sqlite3_int64 rowid;
    std::string company;
    std::string rates;
  };
  // Reads up to `count` rows and slides the page as the browse's queue slides.
  void Read(sqlite3_stmt* statement, const std::string& company, sqlite3_int64 rowid, int count,
            bool backwards) {
    // Bind positions are counted up: ?1 limit for first_ and last_, ?1 value and ?2 limit for
    // from_, and ?1 company, ?2 rowid and ?3 limit for after_ and before_.
    int next = 1;
    if (statement == after_ || statement == before_ || statement == from_) {
      sqlite3_bind_text(statement, next++, company.c_str(), -1, SQLITE_TRANSIENT);
    }
    if (rowid >= 0 && (statement == after_ || statement == before_)) {
      sqlite3_bind_int64(statement, next++, rowid);
    }
    sqlite3_bind_int(statement, next, count);
    // Keyset reads keep the current page and slide it, so only the fresh loads start empty.
    if (statement == first_ || statement == last_ || statement == from_) rows_.clear();
    while (sqlite3_step(statement) == SQLITE_ROW) {
      Row row{sqlite3_column_int64(statement, 0),
              reinterpret_cast<const char*>(sqlite3_column_text(statement, 1)),
              reinterpret_cast<const char*>(sqlite3_column_text(statement, 2))};
      // Backward rows arrive in descending order and are put at the front, and the bottom row
      // falls off past kPage. Up(20) on a full page therefore ends with the 20 previous rows in
      // ascending order. Down(1) pushes one row and drops the top one.
      if (backwards) {
        rows_.insert(rows_.begin(), std::move(row));
        if (rows_.size() > kPage) rows_.pop_back();
      } else {
        rows_.push_back(std::move(row));
        if (rows_.size() > kPage) rows_.erase(rows_.begin());
      }
    }
    // Reset lets the next call step the prepared statement again.
    sqlite3_reset(statement);
  }

  sqlite3_stmt* first_;
  sqlite3_stmt* last_;
  sqlite3_stmt* after_;
  sqlite3_stmt* before_;
  sqlite3_stmt* from_;
  std::vector<Row> rows_;
};

WindowDefinition ListWindow() {
  WindowDefinition window;
  window.module = "bench$browse";
  window.name = "BROWSE";
  window.title = "Browse";
  window.place = {0, 0, 240, 260};
  ControlDefinition list;
  list.number = kList;
  list.type = ControlType::kList;
  list.place = {4, 4, 200, 240};
  list.list_format = "80L|~Company~@s20@80L|~Rates~@s20@";
  list.flags = kControlImmediate | kControlVScroll;
  window.controls = {list};
  return window;
}

// COMPANY and RATES are 20 bytes each, followed by a 512-byte VIEWPOSITION, giving 20 + 20 + 512 =
// 552.
RecordLayout ListQueueLayout() {
  RecordLayout layout;
  layout.fields = {Text(0, 20, "COMPANY"), Text(20, 20, "RATES"), Text(40, 512, "VIEWPOSITION")};
  layout.size = 552;
  return layout;
}

// Makes DragThumb callable from Run through this subclass.
class BenchBrowse : public BrowseManager {
 public:
  using BrowseManager::DragThumb;
};

struct Figures {
  double browse = 0;
  double sqlite = 0;
};

// Times are printed in milliseconds, and the ratio is browse over SQLite, shown as 0 when SQLite's
// time is 0.
void Print(const char* action, const Figures& f) {
  std::printf("  %-24s browse %10.6f ms   sqlite %10.6f ms   ratio %6.2f\n", action,
              f.browse * 1000, f.sqlite * 1000, f.sqlite > 0 ? f.browse / f.sqlite : 0.0);
}

void Run(int size, const std::string& dir) {
  // A fixed seed gives the same rows for a given size on every run.
  std::mt19937 random(11);
  const std::string base = dir + "/browse_bench_" + std::to_string(size);
  FileDesc file;
  Declare(file, base);
  Create(file);
  Open(file, kReadWrite | kDenyNone);
  if (ErrorCode() != 0) Fail("open");
  sqlite3* db = nullptr;
  sqlite3_open((base + ".sqlite").c_str(), &db);
  Exec(db, "CREATE TABLE data(company TEXT, rates TEXT)");
  Exec(db, "CREATE INDEX company ON data(company COLLATE NOCASE)");
  Exec(db, "BEGIN");
  sqlite3_stmt* insert = Prepare(db, "INSERT INTO data VALUES(?, ?)");
  // Logout runs at i % 10000 == 0 and Commit at i % 10000 == 9999 or on the last row. For 25000
  // rows that means logouts at 0, 10000 and 20000, and commits at 9999, 19999 and 24999.
  constexpr int kBatch = 10000;
  FileDesc* files[] = {&file};
  // The fill time covers both sides' inserts, since they are done in one loop.
  const double fill = Seconds([&] {
    for (int i = 0; i < size; ++i) {
      if (i % kBatch == 0) Logout(1, files);
      const std::string company = RandomWord(random, 6 + random() % 12);
      const std::string rates = RandomWord(random, 8);
      ClearRecord(file.layout, file.record);
      file.FieldValue(1)->SetText(company);
      file.FieldValue(2)->SetText(rates);
      Add(file);
      if (ErrorCode() != 0) Fail("add");
      sqlite3_bind_text(insert, 1, company.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(insert, 2, rates.c_str(), -1, SQLITE_TRANSIENT);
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
  // Closed here so that it can be opened again through the FileManager, which FILENAMEVALUE points
  // at the same base.
  Close(file);

  ScriptedRuntime runtime;
  ErrorManager errors;
  errors.Init(&runtime);
  FileManager manager;
  manager.Init(file, errors);
  manager.FILENAMEVALUE = base;
  manager.RegisterKey(file.keys[0], "DAT:KeyCompany");
  RelationManager relations;
  relations.Init(manager, false);
  // Anything but kLevelBenign from the relation open stops the benchmark.
  if (relations.Open() != kLevelBenign) Fail("manager open");
  ViewDesc view;
  view.label = "DATAVIEW";
  view.primary = &file;
  Queue queue(ListQueueLayout());
  const WindowId window =
      runtime.OpenDefinition(ListWindow(), WindowBindings().BindList(kList, &queue));
  // With 20 visible rows, the browse page matches the pager's kPage.
  runtime.SetListVisibleRows(window, kList, kPage);
  WindowManager procedure(runtime);
  procedure.Init();
  procedure.SetWindow(window);
  // The step object supplies the value for a thumb position: for 40 here, used by both sides of
  // the thumb figure.
  StepString step;
  step.Init(kStepLetters | kStepDigits, kStepRunTimeTable);
  BenchBrowse browse;
  SqlitePager pager(db);
  Figures first, down, up, row, bottom, thumb;

  // The browse's first-page figure includes Init, the ordering and column set-up and
  // ResetOrdering, which loads the first page.
  first.browse = Seconds([&] {
    browse.Init(kList, queue, 3, view, relations, procedure);
    browse.AddOrdering(&step, &file.keys[0]);
    browse.RegisterColumn(1, file.FieldValue(1));
    browse.RegisterColumn(2, file.FieldValue(2));
    browse.ResetOrdering(false);
  });
  first.sqlite = Seconds([&] { pager.First(); });
  if (browse.Rows() != kPage) Fail("first page");

  down.browse = Seconds([&] {
                  for (int i = 0; i < kRepeats; ++i) browse.HandleScroll(kEventPageDown);
                }) /
                kRepeats;
  down.sqlite = Seconds([&] {
                  for (int i = 0; i < kRepeats; ++i) pager.Down(kPage);
                }) /
                kRepeats;
  // Only half as many page ups as the 40 page downs, so the browse never reaches the top of the
  // file while measuring.
  up.browse = Seconds([&] {
                for (int i = 0; i < kRepeats / 2; ++i) browse.HandleScroll(kEventPageUp);
              }) /
              (kRepeats / 2);
  up.sqlite = Seconds([&] {
                for (int i = 0; i < kRepeats / 2; ++i) pager.Up(kPage);
              }) /
              (kRepeats / 2);
  browse.CURRENTCHOICE = kPage;  // at the edge: each scroll reads one record
  row.browse = Seconds([&] {
                 for (int i = 0; i < kRepeats; ++i) browse.HandleScroll(kEventScrollDown);
               }) /
               kRepeats;
  // Down(1) reads one row and slides the page by one, like the browse's scroll at the edge.
  row.sqlite = Seconds([&] {
                 for (int i = 0; i < kRepeats; ++i) pager.Down(1);
               }) /
               kRepeats;
  // Scroll bottom is compared with Last, which reloads the final 20 rows in descending order and
  // reverses them into the page.
  bottom.browse = Seconds([&] {
                    for (int i = 0; i < kRepeats / 4; ++i) browse.HandleScroll(kEventScrollBottom);
                  }) /
                  (kRepeats / 4);
  bottom.sqlite = Seconds([&] {
                    for (int i = 0; i < kRepeats / 4; ++i) pager.Last();
                  }) /
                  (kRepeats / 4);
  // The value is computed once, outside the timing. Each browse drag sets the thumb to 40 and lets
  // DragThumb find the place, while SQLite starts From that value.
  const std::string value = step.ValueFor(40);
  thumb.browse = Seconds([&] {
                   for (int i = 0; i < kRepeats / 4; ++i) {
                     runtime.SetListThumb(window, kList, 40);
                     browse.DragThumb();
                   }
                 }) /
                 (kRepeats / 4);
  thumb.sqlite = Seconds([&] {
                   for (int i = 0; i < kRepeats / 4; ++i) pager.From(value);
                 }) /
                 (kRepeats / 4);

  std::printf("%d records (fill %.1f s)\n", size, fill);
  Print("first page after open", first);
  Print("page down", down);
  Print("page up", up);
  Print("scroll one row", row);
  Print("scroll bottom", bottom);
  Print("thumb drag to 40 %", thumb);

  // Tear-down is roughly the reverse of set-up: the procedure, step object and window go first,
  // then the relation and file managers, and the SQLite connection last.
  procedure.Kill();
  step.Kill();
  runtime.CloseWindow(window);
  relations.Close();
  relations.Kill();
  manager.Kill();
  errors.Kill();
  sqlite3_close(db);
}

}  // namespace

int main(int argc, char** argv) {
  fwf::TheFwfDriver();
  view::TheViewEngine();
  std::vector<int> sizes;
  // Sizes that do not parse to a positive number are skipped in the loop below. With no sizes
  // given, the defaults are 10000 and 1000000.
  for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
  if (sizes.empty()) sizes = {10000, 1000000};
  // The directory is cleared before the runs and removed after them, so files from an earlier run
  // never carry over.
  const std::string dir = std::filesystem::temp_directory_path() / "ordilan_browse_bench";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  for (int size : sizes) {
    if (size > 0) Run(size, dir);
  }
  std::filesystem::remove_all(dir);
  return 0;
}
