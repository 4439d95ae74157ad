// Process death during commits: a child process commits generation after generation of random
// changes and is killed with SIGKILL at a random moment; the parent then opens the file and
// checks that it holds exactly the last generation the child reported, or the one after it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "storage/fwf/page_store.h"
#include "storage/fwf/record_layout.h"
#include "storage/fwf/testing_store.h"
#include "storage/os/testing_temp_dir.h"

namespace ordilan::fwf {
namespace {

constexpr int kChangesPerGeneration = 40;
const std::string kGenerationHeader = "\xF0generation";

std::uint32_t GenerationOf(const StoreModel& model) {
  auto found = model.find(kGenerationHeader);
  if (found == model.end()) return 0;
  return ReadBig32(std::string_view(found->second).substr(kGenerationHeader.size()));
}

// The changes that turn generation g - 1 into g (the generation record excluded).
std::vector<PlannedChange> Generation(StoreModel& data, std::uint32_t g) {
  std::mt19937 random(g);
  return PlanChanges(data, random, kChangesPerGeneration, 150);
}

std::string GenerationRecord(std::uint32_t g) {
  std::string record = kGenerationHeader;
  AppendBig32(&record, g);
  return record;
}

StoreOptions Options() {
  StoreOptions options;
  options.disposition = os::Disposition::kOpenOrCreate;
  return options;
}

// Runs in the child: commits generations forever, reporting each on `report_fd`.
[[noreturn]] void CommitForever(const std::string& path, int report_fd) {
  std::unique_ptr<PageStore> store;
  if (!PageStore::Open(os::DefaultFileSystem(), path, Options(), &store).ok()) _exit(2);
  StoreModel model;
  if (!ReadAll(*store, &model).ok()) _exit(3);
  std::uint32_t g = GenerationOf(model);
  model.erase(kGenerationHeader);
  for (;;) {
    ++g;
    const auto plan = Generation(model, g);
    if (!ApplyChanges(*store, plan).ok()) _exit(4);
    const std::string record = GenerationRecord(g);
    if (!store->Put(record, static_cast<std::uint16_t>(kGenerationHeader.size()), PutMode::kUpsert)
             .ok()) {
      _exit(5);
    }
    if (!store->Commit().ok()) _exit(6);
    if (write(report_fd, &g, sizeof g) != sizeof g) _exit(7);
  }
}

TEST(KillTest, SigkillAtRandomMomentsNeverLeavesAMixture) {
  CorruptionRecorder corruption;
  os::TempDir dir;
  const std::string path = dir.File("killed.FWF");
  std::mt19937 random(2024);
  StoreModel data;  // the data records of generation `on_disk`
  std::uint32_t on_disk = 0;
  for (int kill_round = 0; kill_round < 24; ++kill_round) {
    int pipe_fds[2];
    ASSERT_EQ(pipe(pipe_fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(pipe_fds[0]);
      CommitForever(path, pipe_fds[1]);
    }
    close(pipe_fds[1]);
    std::this_thread::sleep_for(std::chrono::microseconds(2000 + random() % 60000));
    kill(child, SIGKILL);
    int wait_status = 0;
    ASSERT_EQ(waitpid(child, &wait_status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(wait_status))
        << "child ended on its own with " << WEXITSTATUS(wait_status);

    std::uint32_t reported = on_disk, g = 0;
    while (read(pipe_fds[0], &g, sizeof g) == sizeof g) reported = g;
    close(pipe_fds[0]);

    std::unique_ptr<PageStore> store;
    ASSERT_TRUE(PageStore::Open(os::DefaultFileSystem(), path, Options(), &store).ok());
    StoreModel actual;
    ASSERT_TRUE(ReadAll(*store, &actual).ok());
    std::uint64_t records = 0;
    ASSERT_TRUE(store->CheckTree(&records).ok());
    const std::uint32_t found = GenerationOf(actual);
    ASSERT_TRUE(found == reported || found == reported + 1)
        << "file holds generation " << found << ", child reported " << reported;
    while (on_disk < found) Generation(data, ++on_disk);
    actual.erase(kGenerationHeader);
    ASSERT_EQ(actual, data) << "generation " << found;
  }
  EXPECT_GT(on_disk, 0u);  // the children did commit between kills
  EXPECT_EQ(corruption.last(), 0);
}

}  // namespace
}  // namespace ordilan::fwf
