// The FWF driver beside SQLite on the application's table: six 20-to-50-character text columns,
// six case-insensitive indexes (NOCASE keys with duplicates / COLLATE NOCASE indexes), the same
// generated data, synchronous FULL for SQLite. Prints each workload's time for both and the ratio
// FWF/SQLite. The FWF file is opened shared (others may read and write), as the application opens
// it, so every FWF operation takes its reader slot and checks the header.
//
// The cold scans first drop both files from the system's cache (the files' own pages only), so
// that they read from the disk: once with QUICKSCAN off and once with it on (read-ahead).
// Two lines repeat a workload inside read batches (as a VIEW statement reads), and a fresh process
// scans the file once to report the engine's peak resident memory.
// Usage: fwf_sqlite_bench [--summary] [sizes...] (default 100000 1000000);
//        fwf_sqlite_bench --fill BASE SIZE, then fwf_sqlite_bench --scan BASE shared|exclusive.
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "bench/bench_support.h"
#include "runtime/error_state.h"
#include "storage/dispatcher.h"
#include "storage/file_desc.h"
#include "storage/fwf/fwf_driver.h"
#include "storage/statements.h"

namespace {

using namespace ordilan;
using Clock = std::chrono::steady_clock;

constexpr const char* kColumns[] = {"COMPANY",  "RATES",  "USERID",
                                    "PASSWORD", "REFURL", "RECEIVEDCHECK"};
constexpr std::size_t kWidths[] = {20, 20, 20, 20, 50, 20};
// Peak resident memory a scan of the file may take with the default page cache.
constexpr std::size_t kMemoryGoalMib = 64;

double Time(const std::function<void()>& work) {
  const auto start = Clock::now();
  work();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

struct Row {
  std::string values[6];
};

Row MakeRow(std::mt19937& random) {
  Row row;
  for (int i = 0; i < 6; ++i) {
    std::string& text = row.values[i];
    const std::size_t length = 6 + random() % (kWidths[i] - 6);
    for (std::size_t k = 0; k < length; ++k) {
      const char base = k == 0 || random() % 3 ? 'a' : 'A';
      text.push_back(static_cast<char>(base + random() % 26));
    }
  }
  return row;
}

std::unique_ptr<FileDesc> Declaration(const std::string& name) {
  auto file = std::make_unique<FileDesc>();
  file->attributes = kFileCreate;
  file->driver_name = "FWF";
  file->name = name;
  file->label = "DATA";
  RecordLayout layout;
  for (int i = 0; i < 6; ++i) {
    FieldDesc field;
    field.type = TypeCode::kString;
    field.offset = layout.size;
    field.size = kWidths[i];
    field.name = std::string("DAT:") + kColumns[i];
    field.picture = "@s" + std::to_string(kWidths[i]);
    layout.size += kWidths[i];
    layout.fields.push_back(field);
  }
  file->SetRecord(layout);
  for (int i = 0; i < 6; ++i) {
    file->AddKey(std::string("DAT:KEY") + kColumns[i], std::string("DAT:Key") + kColumns[i],
                 kKeyDup | kKeyNoCase, {i + 1});
  }
  return file;
}

void Fill(FileDesc& file, const Row& row) {
  for (int i = 0; i < 6; ++i) {
    auto bytes = file.FieldBytes(i + 1);
    std::fill(bytes.begin(), bytes.end(), ' ');
    std::memcpy(bytes.data(), row.values[i].data(), std::min(row.values[i].size(), bytes.size()));
  }
}

// Drops the file's cached pages, so that the next reads come from the disk. The pages must be
// clean (written and flushed), as they are after a commit.
void DropFromSystemCache(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) return;
  (void)::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
  ::close(fd);
}

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "failed: %s (%d %s)\n", what, ErrorCode(), ErrorText().c_str());
    std::exit(1);
  }
}

class Sqlite {
 public:
  explicit Sqlite(const std::string& path) {
    Check(sqlite3_open(path.c_str(), &db_) == SQLITE_OK, "sqlite open");
    Exec("PRAGMA synchronous=FULL");
    std::string create = "CREATE TABLE data(";
    for (int i = 0; i < 6; ++i) create += std::string(i ? "," : "") + kColumns[i] + " TEXT";
    Exec(create + ")");
    for (const char* column : kColumns) {
      Exec(std::string("CREATE INDEX key_") + column + " ON data(" + column + " COLLATE NOCASE)");
    }
  }
  ~Sqlite() { sqlite3_close(db_); }

  void Exec(const std::string& sql) {
    Check(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK, sql.c_str());
  }
  sqlite3_stmt* Prepare(const char* sql) {
    sqlite3_stmt* statement = nullptr;
    Check(sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr) == SQLITE_OK, sql);
    return statement;
  }
  void Insert(const Row& row) {
    if (!insert_) insert_ = Prepare("INSERT INTO data VALUES(?,?,?,?,?,?)");
    for (int i = 0; i < 6; ++i) {
      sqlite3_bind_text(insert_, i + 1, row.values[i].c_str(), -1, SQLITE_STATIC);
    }
    Check(sqlite3_step(insert_) == SQLITE_DONE, "insert");
    sqlite3_reset(insert_);
  }
  // Steps `statement` (bound to `company` when given) through at most `limit` rows.
  long Rows(sqlite3_stmt* statement, const std::string* company, long limit) {
    if (company) sqlite3_bind_text(statement, 1, company->c_str(), -1, SQLITE_STATIC);
    long rows = 0;
    while (rows < limit && sqlite3_step(statement) == SQLITE_ROW) {
      volatile const unsigned char* touch = sqlite3_column_text(statement, 5);
      (void)touch;
      ++rows;
    }
    sqlite3_reset(statement);
    return rows;
  }
  void Finish() {
    sqlite3_finalize(insert_);
    insert_ = nullptr;
  }

 private:
  sqlite3* db_ = nullptr;
  sqlite3_stmt* insert_ = nullptr;
};

void Print(const char* what, long size, double fwf, double sqlite) {
  std::printf("%-44s %8ld  FWF %9.3f s  SQLite %9.3f s  ratio %5.2f\n", what, size, fwf, sqlite,
              sqlite > 0 ? fwf / sqlite : 0.0);
  std::fflush(stdout);
  bench::SummaryLine(what, size, fwf, sqlite);
}

// Peak resident memory (KiB) of this process so far, from /proc/self/status; 0 when unknown.
long PeakResidentKib() {
  std::FILE* status = std::fopen("/proc/self/status", "r");
  if (status == nullptr) return 0;
  char line[256];
  long kib = 0;
  while (std::fgets(line, sizeof line, status) != nullptr) {
    if (std::sscanf(line, "VmHWM: %ld kB", &kib) == 1) break;
  }
  std::fclose(status);
  return kib;
}

// "--scan-peak-memory <base>": opens <base> shared, scans it once in key order with the default
// cache and prints the process's peak resident memory in KiB. Run in a fresh process, so that the
// figure is the engine's and not the bench's generated rows.
int ScanPeakMemory(const std::string& base) {
  auto file = Declaration(base);
  Open(*file, kReadWrite | kDenyNone);
  Check(ErrorCode() == 0, "open for the memory scan");
  long rows = 0;
  ClearRecord(file->layout, file->record);
  Set(file->keys[0]);
  for (Next(*file); ErrorCode() == 0; Next(*file)) ++rows;
  Close(*file);
  std::printf("%ld %ld\n", rows, PeakResidentKib());
  return 0;
}

void PrintScanPeakMemory(const std::string& base, long size) {
  const std::string command =
      std::filesystem::read_symlink("/proc/self/exe").string() + " --scan-peak-memory " + base;
  std::FILE* pipe = ::popen(command.c_str(), "r");
  long rows = 0;
  long kib = 0;
  const bool read = pipe != nullptr && std::fscanf(pipe, "%ld %ld", &rows, &kib) == 2;
  if (pipe != nullptr) ::pclose(pipe);
  Check(read && rows == size, "memory scan");
  const double mib = static_cast<double>(kib) / 1024.0;
  std::printf("%-44s %8ld  FWF %7.1f MiB (peak resident, whole process; goal %zu MiB)\n",
              "key-order scan, peak memory", size, mib, kMemoryGoalMib);
  std::fflush(stdout);
  // In the summary's ratio column: the peak against the goal.
  bench::SummaryLine("key-order scan: peak MiB / 64 MiB goal", size, mib,
                     static_cast<double>(kMemoryGoalMib));
}

// Adds `rows` in as few transactions as the engine allows; returns how many it took.
int Load(FileDesc& file, const std::vector<Row>& rows) {
  FileDesc* files[] = {&file};
  int transactions = 1;
  Logout(1, files);
  Check(ErrorCode() == 0, "logout");
  for (const Row& row : rows) {
    Fill(file, row);
    Add(file);
    if (ErrorCode() == 0) continue;
    Commit();
    Check(ErrorCode() == 0, "commit of a full transaction");
    ++transactions;
    Logout(1, files);
    Check(ErrorCode() == 0, "logout");
    Add(file);
    Check(ErrorCode() == 0, "add in a new transaction");
  }
  Commit();
  Check(ErrorCode() == 0, "bulk load");
  return transactions;
}

// For measuring the read side alone, again and again on one file: --fill makes the FWF file of
// a run of `size` rows (no SQLite side), --scan times one key-order scan of it in this process
// (opened shared or exclusively) and prints the rows, the seconds and the peak resident KiB.
int FillOnly(const std::string& base, long size) {
  std::mt19937 random(static_cast<unsigned>(size));
  std::vector<Row> rows;
  rows.reserve(size);
  for (long i = 0; i < size; ++i) rows.push_back(MakeRow(random));
  auto file = Declaration(base);
  Open(*file, kReadWrite | kDenyNone);
  Check(ErrorCode() == 0, "open");
  Load(*file, rows);
  Close(*file);
  return 0;
}

int ScanOnly(const std::string& base, bool exclusive) {
  auto file = Declaration(base);
  Open(*file, kReadWrite | (exclusive ? kDenyAll : kDenyNone));
  Check(ErrorCode() == 0, "open for the scan");
  long rows = 0;
  std::vector<std::string> companies;
  std::mt19937 random(7);
  const double seconds = Time([&] {
    ClearRecord(file->layout, file->record);
    Set(file->keys[0]);
    for (Next(*file); ErrorCode() == 0; Next(*file)) {
      // Every 97th company, for the GETs and page downs after the scan.
      if (++rows % 97 == 0) companies.emplace_back(file->FieldBytes(1).begin(), file->FieldBytes(1).end());
    }
  });
  const long peak = PeakResidentKib();
  std::shuffle(companies.begin(), companies.end(), random);
  companies.resize(std::min<std::size_t>(companies.size(), 10000));
  const auto fill_company = [&](const std::string& company) {
    Row row;
    row.values[0] = company;
    Fill(*file, row);
  };
  const double gets = Time([&] {
    for (const std::string& company : companies) {
      fill_company(company);
      Get(*file, file->keys[0]);
      Check(ErrorCode() == 0, "get by key");
    }
  });
  const double page_downs = Time([&] {
    for (std::size_t i = 0; i < 1000 && i < companies.size(); ++i) {
      fill_company(companies[i]);
      Set(file->keys[0]);
      for (int k = 0; k < 20; ++k) Next(*file);
    }
  });
  Close(*file);
  std::printf("%ld rows %.3f s peak %ld KiB, %zu GETs %.3f s, 1000 page downs %.3f s\n", rows,
              seconds, peak, companies.size(), gets, page_downs);
  return 0;
}

void Run(long size, const std::string& directory) {
  std::mt19937 random(static_cast<unsigned>(size));
  std::vector<Row> rows;
  rows.reserve(size);
  for (long i = 0; i < size; ++i) rows.push_back(MakeRow(random));

  const std::string base = directory + "/data" + std::to_string(size);
  auto file = Declaration(base);
  Sqlite sqlite(base + ".sqlite");
  Open(*file, kReadWrite | kDenyNone);
  Check(ErrorCode() == 0, "open");

  // One transaction, as SQLite's; where the engine refuses to keep more changes in memory for
  // one transaction, what it holds is committed and the load goes on in the next one (every ADD is
  // checked: a row left out would make every later figure meaningless).
  int transactions = 1;
  const double fwf_load = Time([&] { transactions = Load(*file, rows); });
  const double sqlite_load = Time([&] {
    sqlite.Exec("BEGIN");
    for (const Row& row : rows) sqlite.Insert(row);
    sqlite.Exec("COMMIT");
  });
  if (transactions > 1) {
    std::printf("(the FWF load below took %d transactions: the engine's cap on one)\n",
                transactions);
  }
  Print("bulk load (FWF: the fewest transactions allowed)", size, fwf_load, sqlite_load);

  const auto fwf_key_scan = [&] {
    long rows = 0;
    ClearRecord(file->layout, file->record);
    Set(file->keys[0]);
    for (Next(*file); ErrorCode() == 0; Next(*file)) ++rows;
    Check(rows == size, "scan count");
  };
  sqlite3_stmt* scan = sqlite.Prepare("SELECT * FROM data ORDER BY COMPANY COLLATE NOCASE");
  const auto sqlite_key_scan = [&] { Check(sqlite.Rows(scan, nullptr, size + 1) == size, "rows"); };
  Print("full scan in company-key order", size, Time(fwf_key_scan), Time(sqlite_key_scan));
  // The same pass as one run of reads, as a VIEW statement reads: one reader slot and one header
  // check per batch, the slot given up at the latest every few milliseconds for a writer.
  const double fwf_batched_scan = Time([&] {
    ReadBatch batch(*file);
    fwf_key_scan();
  });
  Print("full scan in company-key order, one read batch", size, fwf_batched_scan,
        Time(sqlite_key_scan));
  PrintScanPeakMemory(base, size);
  // The same with the file opened exclusively: no reader slot, no header check per operation.
  Close(*file);
  Open(*file, kReadWrite | kDenyAll);
  Check(ErrorCode() == 0, "exclusive open");
  fwf_key_scan();  // fills the page cache as the bulk load did for the first scan
  Print("full scan in key order, FWF opened exclusively", size, Time(fwf_key_scan),
        Time(sqlite_key_scan));
  for (const char* quick_scan : {"OFF", "ON"}) {
    Close(*file);
    DropFromSystemCache(base + ".FWF");
    Open(*file, kReadWrite | kDenyNone);
    Check(ErrorCode() == 0, "reopen");
    Check(Send(*file, std::string("QUICKSCAN=") + quick_scan) == quick_scan, "quick scan");
    const double fwf_cold = Time(fwf_key_scan);
    DropFromSystemCache(base + ".sqlite");
    const double sqlite_cold = Time(sqlite_key_scan);
    Print((std::string("cold key-order scan, QUICKSCAN=") + quick_scan).c_str(), size, fwf_cold,
          sqlite_cold);
  }
  sqlite3_finalize(scan);
  Send(*file, "QUICKSCAN=OFF");  // the remaining workloads run as the first scan did

  const int gets = 10000;
  std::vector<std::string> probes;
  for (int i = 0; i < gets; ++i) probes.push_back(rows[random() % size].values[0]);
  const double fwf_get = Time([&] {
    for (const std::string& company : probes) {
      Row row;
      row.values[0] = company;
      Fill(*file, row);
      Get(*file, file->keys[0]);
      Check(ErrorCode() == 0, "get by key");
    }
  });
  sqlite3_stmt* get =
      sqlite.Prepare("SELECT * FROM data WHERE COMPANY = ?1 COLLATE NOCASE LIMIT 1");
  const double sqlite_get = Time([&] {
    for (const std::string& company : probes)
      Check(sqlite.Rows(get, &company, 1) == 1, "sqlite get");
  });
  sqlite3_finalize(get);
  Print("10000 random GETs by company key", size, fwf_get, sqlite_get);

  const double fwf_page = Time([&] {
    for (int i = 0; i < 1000; ++i) {
      Row row;
      row.values[0] = probes[i];
      Fill(*file, row);
      Set(file->keys[0]);
      for (int k = 0; k < 20; ++k) Next(*file);
    }
  });
  sqlite3_stmt* page = sqlite.Prepare(
      "SELECT * FROM data WHERE COMPANY >= ?1 COLLATE NOCASE ORDER BY COMPANY COLLATE NOCASE "
      "LIMIT 20");
  const double fwf_batched_page = Time([&] {
    for (int i = 0; i < 1000; ++i) {
      ReadBatch batch(*file);  // one page of a list: one run of reads
      Row row;
      row.values[0] = probes[i];
      Fill(*file, row);
      Set(file->keys[0]);
      for (int k = 0; k < 20; ++k) Next(*file);
    }
  });
  const double sqlite_page = Time([&] {
    for (int i = 0; i < 1000; ++i) sqlite.Rows(page, &probes[i], 20);
  });
  sqlite3_finalize(page);
  Print("1000 page downs (20 records from a key)", size, fwf_page, sqlite_page);
  Print("1000 page downs, one read batch per page", size, fwf_batched_page, sqlite_page);

  if (size <= 100000) {
    const double fwf_adds = Time([&] {
      for (int i = 0; i < 1000; ++i) {
        Fill(*file, MakeRow(random));
        Add(*file);
        Check(ErrorCode() == 0, "add");
      }
    });
    const double sqlite_adds = Time([&] {
      for (int i = 0; i < 1000; ++i) sqlite.Insert(MakeRow(random));
    });
    Print("1000 ADDs, each committed", size, fwf_adds, sqlite_adds);
  }
  sqlite.Finish();
  Close(*file);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string_view(argv[1]) == "--scan-peak-memory") {
    fwf::TheFwfDriver();
    return ScanPeakMemory(argv[2]);
  }
  if (argc == 4 && std::string_view(argv[1]) == "--fill") {
    fwf::TheFwfDriver();
    return FillOnly(argv[2], std::atol(argv[3]));
  }
  if (argc == 4 && std::string_view(argv[1]) == "--scan") {
    fwf::TheFwfDriver();
    return ScanOnly(argv[2], std::string_view(argv[3]) == "exclusive");
  }
  const bench::BenchArguments arguments = bench::ParseBenchArguments(argc, argv, {100000, 1000000});
  bench::SummaryWanted() = arguments.summary;
  char directory[] = "/tmp/fwf-sqlite-bench-XXXXXX";
  if (mkdtemp(directory) == nullptr) return 1;
  fwf::TheFwfDriver();
  for (long size : arguments.sizes) Run(size, directory);
  std::filesystem::remove_all(directory);
  return 0;
}
