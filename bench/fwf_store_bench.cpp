// Page-store figures for a file shaped like the application's `data` table: per record one
// 150-byte data record and six key entries. Prints: bulk insert in one commit, scan in header
// order, random seeks, the cost of committing one small change, and peak memory during a full
// scan with the default cache. Usage: fwf_store_bench [records] (default 1000000).
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>

#include "storage/fwf/page_store.h"
#include "storage/fwf/record_layout.h"
#include "storage/os/file.h"

namespace {

using namespace ordilan;
using namespace ordilan::fwf;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

// Returns VmHWM from /proc/self/status, the process's peak resident memory in kB, or -1 if the
// file or line is missing; atol skips the spaces after "VmHWM:" and stops at " kB".
long PeakKilobytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return -1;
}

// Fills with letters 'A' to 'Z', one per generator draw, so a given generator state always yields
// the same text.
std::string Text(std::mt19937& random, std::size_t length) {
  std::string text(length, ' ');
  for (char& c : text) c = static_cast<char>('A' + random() % 26);
  return text;
}

// Every data header and key entry in the file uses this table number.
constexpr std::uint32_t kTable = 1;

// One application record becomes seven store records: the data record (header plus 150 letters)
// and six key entries, key 0 with a 30-letter value and keys 1 to 5 with 20 letters. Any failed
// Put aborts the whole run.
void AddRecord(PageStore& store, std::mt19937& random, std::uint32_t number) {
  const std::string header = DataHeader(kTable, number);
  const std::string record = header + Text(random, 150);
  // The header length tells the store which prefix of the record is its ordering key.
  if (!store.Put(record, static_cast<std::uint16_t>(header.size()), PutMode::kInsert).ok()) {
    std::abort();
  }
  for (std::uint8_t key = 0; key < 6; ++key) {
    std::uint16_t header_length = 0;
    // KeyEntry reports its own header length through the pointer, which the following Put needs.
    const std::string entry =
        KeyEntry(kTable, key, Text(random, key == 0 ? 30 : 20), number, true, &header_length);
    if (!store.Put(entry, header_length, PutMode::kInsert).ok()) std::abort();
  }
}

}  // namespace

// --scan FILE: scans FILE in header order and prints the time and this process's peak memory.
int ScanOnly(const std::string& path) {
  StoreOptions options;
  std::unique_ptr<PageStore> store;
  if (!PageStore::Open(os::DefaultFileSystem(), path, options, &store).ok()) return 1;
  const auto start = Clock::now();
  std::string record;
  std::uint16_t header_length = 0;
  std::uint64_t scanned = 0;
  // Seeking at or after an empty header lands on the first record in header order.
  Status status = store->Seek("", SeekMode::kAtOrAfter, &record, &header_length);
  while (status.ok()) {
    ++scanned;
    // Each step seeks strictly after the current record's header, so the loop visits every record
    // once and stops at the first non-ok status.
    status =
        store->Seek(record.substr(0, header_length), SeekMode::kAfter, &record, &header_length);
  }
  const double scan = Seconds(start);
  std::printf(
      "scan in header order: %llu records in %.2f s (%.0f k/s), peak RSS of the scanning "
      "process %.1f MB with a cache of at most %zu MiB of decoded pages\n",
      static_cast<unsigned long long>(scanned), scan, scanned / scan / 1000,
      PeakKilobytes() / 1024.0, kDefaultCacheBytes >> 20);
  return 0;
}

int main(int argc, char** argv) {
  // This is the mode the forked child runs in.
  if (argc == 3 && std::string(argv[1]) == "--scan") return ScanOnly(argv[2]);
  const std::uint32_t count = argc > 1 ? static_cast<std::uint32_t>(std::atol(argv[1])) : 1000000;
  // mkdtemp rewrites the XXXXXX in place, so this must be a writable array.
  char directory[] = "/tmp/fwf-bench-XXXXXX";
  if (mkdtemp(directory) == nullptr) return 1;
  const std::string path = std::string(directory) + "/bench.FWF";
  StoreOptions options;
  options.disposition = os::Disposition::kCreateAlways;
  std::unique_ptr<PageStore> store;
  if (!PageStore::Open(os::DefaultFileSystem(), path, options, &store).ok()) return 1;
  // A fixed seed makes the file's contents the same on every run.
  std::mt19937 random(1);

  auto start = Clock::now();
  for (std::uint32_t n = 1; n <= count; ++n) AddRecord(*store, random, n);
  const double fill = Seconds(start);
  start = Clock::now();
  if (!store->Commit().ok()) return 1;
  const double commit = Seconds(start);
  std::printf(
      "insert %u records (7 store records each): %.2f s in memory + %.2f s commit, "
      "file %.1f MB, peak RSS %.0f MB\n",
      count, fill, commit, store->DataEnd() / 1e6, PeakKilobytes() / 1024.0);

  // The store is closed so the child opens the committed file itself; the option switch is for the
  // reopen after the child finishes.
  options.disposition = os::Disposition::kOpenExisting;
  store.reset();
  // The scan runs in a fresh process, so its peak memory is its own and not the bulk load's.
  std::fflush(stdout);
  // The flush before the fork puts the insert line ahead of the child's scan line on shared
  // output.
  const pid_t child = fork();
  if (child == 0) {
    // /proc/self/exe re-runs this same binary; _exit on exec failure skips the parent's exit-time
    // cleanup.
    execl("/proc/self/exe", "fwf_store_bench", "--scan", path.c_str(), static_cast<char*>(nullptr));
    _exit(1);
  }
  int child_status = 0;
  // The parent waits so the scan never overlaps the seek timing.
  waitpid(child, &child_status, 0);
  if (!PageStore::Open(os::DefaultFileSystem(), path, options, &store).ok()) return 1;
  std::string record;
  const int seeks = 100000;
  start = Clock::now();
  for (int i = 0; i < seeks; ++i) {
    // Numbers 1 to count all exist, so every Get targets an inserted record.
    if (!store->Get(DataHeader(kTable, 1 + random() % count), &record).ok()) return 1;
  }
  const double seek = Seconds(start);
  std::printf("random seeks: %d in %.2f s (%.1f us each)\n", seeks, seek, seek / seeks * 1e6);

  // Counter differences isolate the writes of this one commit.
  const StoreCounters before = store->counters();
  start = Clock::now();
  // count + 1 is a number not yet inserted, so this adds fresh records.
  AddRecord(*store, random, count + 1);
  if (!store->Commit().ok()) return 1;
  const double small = Seconds(start);
  const StoreCounters after = store->counters();
  std::printf(
      "commit of one record (7 store records): %.1f ms, %llu blocks and %llu bytes "
      "written, %llu flushes\n",
      small * 1000, static_cast<unsigned long long>(after.pages_written - before.pages_written),
      static_cast<unsigned long long>(after.bytes_written - before.bytes_written),
      static_cast<unsigned long long>(after.flushes - before.flushes));
  // The store is closed before its file is removed, leaving the directory empty for rmdir.
  store.reset();
  std::remove(path.c_str());
  rmdir(directory);
  return 0;
}
