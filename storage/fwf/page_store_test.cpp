#include "storage/fwf/page_store.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "storage/fwf/record_layout.h"
#include "storage/fwf/testing_store.h"
#include "storage/os/testing_temp_dir.h"

namespace ordilan::fwf {
namespace {

class PageStoreTest : public ::testing::Test {
 protected:
  std::unique_ptr<PageStore> OpenStore(StoreOptions options = {}) {
    options.disposition = os::Disposition::kOpenOrCreate;
    std::unique_ptr<PageStore> store;
    Status status = PageStore::Open(os::DefaultFileSystem(), path_, options, &store);
    EXPECT_TRUE(status.ok()) << status.ToString();
    return store;
  }

  std::uint64_t FileSize() {
    std::unique_ptr<os::File> file;
    EXPECT_TRUE(os::DefaultFileSystem()
                    ->Open(path_, os::Access::kRead, os::Sharing::kDenyNone,
                           os::Disposition::kOpenExisting, &file)
                    .ok());
    std::uint64_t size = 0;
    EXPECT_TRUE(file->Size(&size).ok());
    return size;
  }

  void ExpectContents(PageStore& store, const StoreModel& model) {
    StoreModel actual;
    ASSERT_TRUE(ReadAll(store, &actual).ok());
    EXPECT_EQ(actual, model);
    std::uint64_t records = 0;
    ASSERT_TRUE(store.CheckTree(&records).ok());
    EXPECT_EQ(records, model.size());
  }

  // Random puts, erases, seeks and commits through several fingers, checked against a model.
  void FollowFingers(const StoreOptions& options);

  // Another open changes the file: the store's cache and every path in it are dropped.
  void CommitThroughAnotherOpen(PageStore& store, PageStore& other, StoreModel& model,
                                std::mt19937& random) {
    ASSERT_TRUE(store.Commit().ok());
    ASSERT_TRUE(other.Refresh().ok());
    auto [record, header_length] = RandomRecord(random, 50);
    ASSERT_TRUE(other.Put(record, header_length, PutMode::kUpsert).ok());
    ASSERT_TRUE(other.Commit().ok());
    model[record.substr(0, header_length)] = record;
    ASSERT_TRUE(store.Refresh().ok());
  }

  CorruptionRecorder corruption_;
  os::TempDir dir_;
  std::string path_ = dir_.File("store.FWF");
};

TEST_F(PageStoreTest, AnEmptyFileIsItsHeaderAlone) {
  auto store = OpenStore();
  ASSERT_TRUE(store->Commit().ok());  // nothing changed: nothing written
  store.reset();
  EXPECT_EQ(FileSize(), 512u);
  store = OpenStore();
  EXPECT_EQ(store->header().change_count, 0u);
  EXPECT_EQ(store->DataEnd(), 512u);
  std::string record;
  EXPECT_TRUE(store->Get("x", &record).Is(StatusKind::kNotFound));
}

TEST_F(PageStoreTest, RandomChangesSurviveCommitAndReopenWithATinyCache) {
  std::mt19937 random(11);
  StoreModel model;
  StoreOptions options;
  options.cache_pages = 3;
  for (int round = 0; round < 4; ++round) {
    auto store = OpenStore(options);
    ASSERT_NO_FATAL_FAILURE(RandomChanges(*store, model, random, 800));
    ExpectContents(*store, model);  // uncommitted changes are visible
    ASSERT_TRUE(store->Commit().ok());
    EXPECT_LE(store->cached_pages(), 3u);
    store.reset();
    store = OpenStore(options);
    ExpectContents(*store, model);
    EXPECT_EQ(store->header().change_count, 2u * (round + 1));
  }
  auto store = OpenStore();
  EXPECT_GT(store->header().root_page, 0u);
  // Erasing everything leaves an empty tree that still commits and reopens.
  for (const auto& [header, record] : model) ASSERT_TRUE(store->Erase(header).ok());
  ASSERT_TRUE(store->Commit().ok());
  store = OpenStore();
  ExpectContents(*store, {});
}

// A full cache drops the page used least recently: a leaf read again moves ahead of the leaves
// read after it, and the oldest one goes. Pages read from the file show hits and misses.
TEST_F(PageStoreTest, AFullCacheDropsThePageUsedLeastRecently) {
  const auto header_of = [](int leaf) {
    char header[8];
    std::snprintf(header, sizeof header, "r%05d", leaf * 100);  // 100 records apart: own leaves
    return std::string(header, 6);
  };
  {
    auto store = OpenStore();
    for (int i = 0; i < 1000; ++i) {
      char header[8];
      std::snprintf(header, sizeof header, "r%05d", i);
      ASSERT_TRUE(store->Put(std::string(header, 6) + std::string(300, 'v'), 6, PutMode::kInsert)
                      .ok());
    }
    ASSERT_TRUE(store->Commit().ok());
  }
  StoreOptions options;
  options.cache_pages = 8;  // the root and seven leaves
  auto store = OpenStore(options);
  std::string record;
  const auto reads_after_get = [&](int leaf) {
    EXPECT_TRUE(store->Get(header_of(leaf), &record).ok()) << leaf;
    return store->counters().pages_read;
  };
  for (int leaf = 0; leaf < 7; ++leaf) reads_after_get(leaf);
  ASSERT_EQ(store->counters().pages_read, 8u);
  EXPECT_EQ(reads_after_get(0), 8u);  // cached, and now the most recent leaf
  EXPECT_EQ(reads_after_get(7), 9u);  // read: the oldest (leaf 1) leaves the cache
  EXPECT_EQ(reads_after_get(0), 9u);
  EXPECT_EQ(reads_after_get(2), 9u);
  EXPECT_EQ(reads_after_get(1), 10u);
  EXPECT_EQ(store->cached_pages(), 8u);
}

TEST_F(PageStoreTest, VeryLongRecordsAmongShortOnesSplitRepeatedly) {
  auto store = OpenStore();
  StoreModel model;
  for (int i = 0; i < 60; ++i) {
    char header[8];
    std::snprintf(header, sizeof header, "r%05d", i);
    const std::size_t length = i % 7 == 3 ? kMaxRecordLength - 6 : 200;
    std::string record =
        std::string(header, 6) + std::string(length, static_cast<char>('a' + i % 26));
    ASSERT_TRUE(store->Put(record, 6, PutMode::kInsert).ok()) << i;
    model[record.substr(0, 6)] = record;
  }
  ASSERT_TRUE(store->Commit().ok());
  store = OpenStore();
  ExpectContents(*store, model);
  std::string too_long(kMaxRecordLength + 1, 'x');
  EXPECT_EQ(store->Put(too_long, 4, PutMode::kInsert).number(), kCheckRecordTooLong);
  EXPECT_EQ(corruption_.last(), kCheckRecordTooLong);
}

TEST_F(PageStoreTest, SeekModesAndPutModes) {
  auto store = OpenStore();
  for (const char* header : {"b", "d", "dd", "f"}) {
    ASSERT_TRUE(store
                    ->Put(std::string(header) + "=",
                          static_cast<std::uint16_t>(std::strlen(header)), PutMode::kInsert)
                    .ok());
  }
  const struct {
    const char* from;
    SeekMode mode;
    const char* found;  // nullptr: kNotFound
  } cases[] = {
      {"d", SeekMode::kAtOrAfter, "d"},  {"d", SeekMode::kAfter, "dd"},
      {"c", SeekMode::kAtOrAfter, "d"},  {"d", SeekMode::kAtOrBefore, "d"},
      {"d", SeekMode::kBefore, "b"},     {"e", SeekMode::kBefore, "dd"},
      {"a", SeekMode::kBefore, nullptr}, {"f", SeekMode::kAfter, nullptr},
      {"", SeekMode::kAtOrAfter, "b"},   {"\xff", SeekMode::kAtOrBefore, "f"},
  };
  for (const auto& c : cases) {
    std::string record;
    std::uint16_t header_length = 0;
    Status status = store->Seek(c.from, c.mode, &record, &header_length);
    if (c.found == nullptr) {
      EXPECT_TRUE(status.Is(StatusKind::kNotFound)) << c.from;
    } else {
      ASSERT_TRUE(status.ok()) << c.from;
      EXPECT_EQ(record.substr(0, header_length), c.found) << c.from;
    }
  }
  EXPECT_TRUE(store->Put("d=", 1, PutMode::kInsert).Is(StatusKind::kDuplicate));
  EXPECT_TRUE(store->Put("x=", 1, PutMode::kReplace).Is(StatusKind::kNotFound));
  EXPECT_TRUE(store->Erase("zz").Is(StatusKind::kNotFound));
  ASSERT_TRUE(store->Put("d=new", 1, PutMode::kReplace).ok());
  std::string record;
  ASSERT_TRUE(store->Get("d", &record).ok());
  EXPECT_EQ(record, "d=new");
}

// The model's answer to a seek: nullptr when there is none that way.
const std::string* ModelSeek(const StoreModel& model, const std::string& from, SeekMode mode) {
  auto at = mode == SeekMode::kAtOrAfter || mode == SeekMode::kBefore ? model.lower_bound(from)
                                                                      : model.upper_bound(from);
  if (mode == SeekMode::kAtOrAfter || mode == SeekMode::kAfter) {
    return at == model.end() ? nullptr : &at->second;
  }
  return at == model.begin() ? nullptr : &std::prev(at)->second;
}

// Fingers are remembered paths that later searches start from. Several of them, used in turn while
// records come and go, pages split and empty, commits renumber pages, a tiny cache evicts them
// and another open's commit drops the cache, must never lead a search astray.
TEST_F(PageStoreTest, FingersFollowEveryChangeOfTheTree) {
  // A cache of two pages evicts the pages of every path; one of 64 keeps most fingers good.
  for (std::size_t cache_pages : {2, 64}) {
    SCOPED_TRACE(cache_pages);
    std::filesystem::remove(path_);
    StoreOptions options;
    options.cache_pages = cache_pages;
    ASSERT_NO_FATAL_FAILURE(FollowFingers(options));
  }
}

void PageStoreTest::FollowFingers(const StoreOptions& options) {
  std::mt19937 random(5);
  auto store = OpenStore(options);
  auto other = OpenStore();
  StoreModel model;
  PageStore::Finger fingers[3];
  const SeekMode modes[] = {SeekMode::kAtOrAfter, SeekMode::kAfter, SeekMode::kAtOrBefore,
                            SeekMode::kBefore};
  for (int step = 0; step < 3000; ++step) {
    PageStore::Finger* finger = random() % 4 == 0 ? nullptr : &fingers[random() % 3];
    const int what = static_cast<int>(random() % 100);
    if (what < 30) {
      auto [record, header_length] = RandomRecord(random, 200);
      ASSERT_TRUE(store->Put(record, header_length, PutMode::kUpsert, finger).ok());
      model[record.substr(0, header_length)] = record;
    } else if (what < 45 && !model.empty()) {
      auto victim = model.begin();
      std::advance(victim, random() % model.size());
      ASSERT_TRUE(store->Erase(victim->first, finger).ok());
      model.erase(victim);
    } else if (what < 97) {
      // Near an existing header, or anywhere.
      std::string from = RandomRecord(random, 0).first;
      if (!model.empty() && random() % 2 == 0) {
        auto near = model.begin();
        std::advance(near, random() % model.size());
        from = near->first;
      }
      const SeekMode mode = modes[random() % 4];
      std::string record;
      std::uint16_t header_length = 0;
      Status status = store->Seek(from, mode, &record, &header_length, finger);
      const std::string* expected = ModelSeek(model, from, mode);
      if (expected == nullptr) {
        ASSERT_TRUE(status.Is(StatusKind::kNotFound)) << step;
      } else {
        ASSERT_TRUE(status.ok()) << step << " " << status.ToString();
        ASSERT_EQ(record, *expected) << step;
      }
    } else if (what < 99) {
      ASSERT_TRUE(store->Commit().ok());
    } else {
      ASSERT_NO_FATAL_FAILURE(CommitThroughAnotherOpen(*store, *other, model, random));
    }
  }
  ExpectContents(*store, model);
}

// Read-ahead loads the leaves after a finger's leaf and the leaves of the records its records
// name, so that a scan over them reads nothing more from the file.
TEST_F(PageStoreTest, ReadAheadLoadsTheNextLeavesAndTheFollowedRecords) {
  {
    auto store = OpenStore();
    for (int i = 0; i < 2000; ++i) {
      char header[16];
      std::snprintf(header, sizeof header, "a%05d", i);
      // "a" records name the "b" record of the same number far away in the tree.
      ASSERT_TRUE(store->Put(std::string(header) + std::string(60, 'x'), 6, PutMode::kInsert).ok());
      header[0] = 'b';
      ASSERT_TRUE(store->Put(std::string(header) + std::string(60, 'y'), 6, PutMode::kInsert).ok());
    }
    ASSERT_TRUE(store->Commit().ok());
  }
  auto store = OpenStore();
  PageStore::Finger finger;
  std::string record;
  std::uint16_t header_length = 0;
  ASSERT_TRUE(store->Seek("a", SeekMode::kAtOrAfter, &record, &header_length, &finger).ok());
  const std::uint64_t before = store->counters().pages_read;
  const PageStore::Follow follow = [](std::string_view a) {
    return "b" + std::string(a.substr(1, 5));
  };
  ASSERT_TRUE(store->ReadAhead(&finger, true, 3, follow).ok());
  const std::uint64_t after = store->counters().pages_read;
  EXPECT_GT(after, before);
  // Every record of the next three leaves, and every "b" record of this leaf: already there.
  PageStore::Finger scan, other;
  std::string header = "a";
  std::int64_t leaf = 0;
  int leaves = 0;
  for (int i = 0; i < 2000; ++i) {
    ASSERT_TRUE(store
                    ->Seek(header, i == 0 ? SeekMode::kAtOrAfter : SeekMode::kAfter, &record,
                           &header_length, &scan)
                    .ok());
    header = record.substr(0, header_length);
    if (scan.leaf() != leaf) {
      leaf = scan.leaf();
      if (++leaves > 4) break;
    }
    if (leaves == 1) {
      ASSERT_TRUE(store->Get(follow(header), &record, &other).ok());
    }
  }
  EXPECT_EQ(leaves, 5);                                // the store has leaves enough to tell
  EXPECT_EQ(store->counters().pages_read, after + 1);  // the fifth leaf alone was read
}

TEST_F(PageStoreTest, RollbackForgetsUncommittedChanges) {
  auto store = OpenStore();
  ASSERT_TRUE(store->Put("keep", 4, PutMode::kInsert).ok());
  ASSERT_TRUE(store->Commit().ok());
  std::uint32_t number = 0;
  ASSERT_TRUE(store->IssueNumber(&number).ok());
  ASSERT_TRUE(store->Put("lose", 4, PutMode::kInsert).ok());
  ASSERT_TRUE(store->Erase("keep").ok());
  ASSERT_TRUE(store->Rollback().ok());
  EXPECT_FALSE(store->HasChanges());
  EXPECT_EQ(store->last_issued_number(), 0u);
  ExpectContents(*store, {{"keep", "keep"}});
}

TEST_F(PageStoreTest, ReadersSeeAnotherOpensCommitAfterRefresh) {
  auto writer = OpenStore();
  auto reader = OpenStore();
  ASSERT_TRUE(writer->Put("one", 3, PutMode::kInsert).ok());
  ASSERT_TRUE(writer->Commit().ok());
  std::string record;
  EXPECT_TRUE(reader->Get("one", &record).Is(StatusKind::kNotFound));  // stale until refreshed
  ASSERT_TRUE(reader->Refresh().ok());
  EXPECT_TRUE(reader->Get("one", &record).ok());
  // Uncommitted changes on a file another open changed are dropped and reported.
  ASSERT_TRUE(reader->Put("two", 3, PutMode::kInsert).ok());
  ASSERT_TRUE(writer->Put("three", 5, PutMode::kInsert).ok());
  ASSERT_TRUE(writer->Commit().ok());
  EXPECT_TRUE(reader->Refresh().Is(StatusKind::kBusy));
  ExpectContents(*reader, {{"one", "one"}, {"three", "three"}});
}

// A commit that turns thousands of changed pages clean, or a cache dropped because another open
// committed, lets go of those pages' memory a few pages per operation: freed all at once, the
// blocks would be sorted by the allocator on its next request, a stall of milliseconds for
// whatever comes next. The cache's own limits hold at once; the reads stay right throughout.
TEST_F(PageStoreTest, PagesLeavingTheCacheInBulkAreFreedAFewPerOperation) {
  StoreOptions options;
  options.cache_pages = 4;
  auto writer = OpenStore(options);
  auto reader = OpenStore();
  StoreModel model;
  for (int i = 0; i < 3000; ++i) {
    char header[8];
    std::snprintf(header, sizeof header, "r%05d", i);
    const std::string record = std::string(header, 6) + std::string(200, 'v');
    ASSERT_TRUE(writer->Put(record, 6, PutMode::kInsert).ok());
    model[std::string(header, 6)] = record;
  }
  ASSERT_TRUE(writer->Commit().ok());
  EXPECT_LE(writer->cached_pages(), 4u);
  const std::size_t after_commit = writer->pages_awaiting_release();
  EXPECT_GT(after_commit, 100u) << "the commit's pages should wait to be freed";
  std::string record;
  ASSERT_TRUE(writer->Get("r00000", &record).ok());
  EXPECT_LT(writer->pages_awaiting_release(), after_commit);
  EXPECT_GE(writer->pages_awaiting_release() + 64, after_commit) << "freed in small steps";
  ExpectContents(*writer, model);  // a whole pass: every page read, the waiting ones all freed
  EXPECT_EQ(writer->pages_awaiting_release(), 0u);

  // The reader cached the whole tree; another open's commit drops it.
  ExpectContents(*reader, {});
  ASSERT_TRUE(reader->Refresh().ok());
  ExpectContents(*reader, model);
  ASSERT_TRUE(writer->Put("r99999", 6, PutMode::kInsert).ok());
  ASSERT_TRUE(writer->Commit().ok());
  ASSERT_TRUE(reader->Refresh().ok());
  EXPECT_GT(reader->pages_awaiting_release(), 100u);
  model["r99999"] = "r99999";
  ExpectContents(*reader, model);
}

// A finger that reads uncached leaves in place finds their records without caching the leaf;
// a leaf asked for again soon after is cached, and read no more.
TEST_F(PageStoreTest, AFingerReadingInPlaceCachesOnlyTheLeavesAskedForAgain) {
  const auto header_of = [](int i) {
    char header[8];
    std::snprintf(header, sizeof header, "r%05d", i);
    return std::string(header, 6);
  };
  {
    auto store = OpenStore();
    for (int i = 0; i < 3000; i += 2) {
      ASSERT_TRUE(
          store->Put(header_of(i) + std::string(300, 'v'), 6, PutMode::kInsert).ok());
    }
    ASSERT_TRUE(store->Commit().ok());
  }
  StoreOptions smaller_than_the_file;
  smaller_than_the_file.cache_bytes = 32 << 10;
  auto store = OpenStore(smaller_than_the_file);
  ASSERT_GT(store->DataEnd(), smaller_than_the_file.cache_bytes);
  auto finger = PageStore::Finger::ReadingUncachedLeavesInPlace();
  std::string record;
  ASSERT_TRUE(store->Get(header_of(0), &record, &finger).ok());  // reads the index pages
  const std::size_t index_pages = store->cached_pages();
  const struct {
    int record;
    bool found;
    std::uint64_t pages_read;  // by this Get
    std::size_t cached;        // leaves cached after it
  } steps[] = {
      {1000, true, 1, 0},   // in place
      {1000, true, 0, 0},   // the same record again: kept by the finger
      {1002, true, 1, 1},   // the same leaf again: cached
      {1004, true, 0, 1},   // from the cache
      {2000, true, 1, 1},   // another leaf, in place
      {2001, false, 1, 2},  // not there; its leaf asked for again: cached
      {2000, true, 0, 2},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.record);
    const std::uint64_t before = store->counters().pages_read;
    const Status status = store->Get(header_of(step.record), &record, &finger);
    if (step.found) {
      ASSERT_TRUE(status.ok()) << status.ToString();
      EXPECT_EQ(record, header_of(step.record) + std::string(300, 'v'));
    } else {
      EXPECT_TRUE(status.Is(StatusKind::kNotFound)) << status.ToString();
    }
    EXPECT_EQ(store->counters().pages_read - before, step.pages_read);
    EXPECT_EQ(store->cached_pages() - index_pages, step.cached);
  }
  // A record kept by the finger is not answered from there once the records changed.
  ASSERT_TRUE(store->Get(header_of(2500), &record, &finger).ok());
  ASSERT_TRUE(store->Put(header_of(2500) + "changed", 6, PutMode::kReplace).ok());
  ASSERT_TRUE(store->Get(header_of(2500), &record, &finger).ok());
  EXPECT_EQ(record, header_of(2500) + "changed");
  ASSERT_TRUE(store->Rollback().ok());
  ASSERT_TRUE(store->Get(header_of(2500), &record, &finger).ok());
  EXPECT_EQ(record, header_of(2500) + std::string(300, 'v'));

  // A file the cache can hold whole is read through cached pages: a leaf once, then from memory.
  store = OpenStore();
  ASSERT_TRUE(store->Get(header_of(0), &record, &finger).ok());
  const std::uint64_t first_read = store->counters().pages_read;
  ASSERT_TRUE(store->Get(header_of(1000), &record, &finger).ok());
  ASSERT_TRUE(store->Get(header_of(1002), &record, &finger).ok());
  EXPECT_EQ(store->counters().pages_read - first_read, 1u);
}

// Reads in place among changes, commits, another open's commits and a tiny cache: every Get
// answers as the model does, and writes through the same finger land where they belong.
TEST_F(PageStoreTest, GetsReadingInPlaceAnswerAsTheModelAmongChanges) {
  std::mt19937 random(23);
  StoreOptions options;
  options.cache_pages = 4;
  options.cache_bytes = 4096;  // the file soon outgrows it: leaves are read in place
  auto store = OpenStore(options);
  auto other = OpenStore();
  StoreModel model;
  auto finger = PageStore::Finger::ReadingUncachedLeavesInPlace();
  for (int step = 0; step < 4000; ++step) {
    const int what = static_cast<int>(random() % 100);
    if (what < 35) {
      auto [record, header_length] = RandomRecord(random, 200);
      ASSERT_TRUE(store->Put(record, header_length, PutMode::kUpsert, &finger).ok());
      model[record.substr(0, header_length)] = record;
    } else if (what < 45 && !model.empty()) {
      auto victim = model.begin();
      std::advance(victim, random() % model.size());
      ASSERT_TRUE(store->Erase(victim->first, &finger).ok());
      model.erase(victim);
    } else if (what < 97) {
      std::string header = RandomRecord(random, 0).first;
      if (!model.empty() && random() % 4 != 0) {
        auto known = model.begin();
        std::advance(known, random() % model.size());
        header = known->first;
      }
      std::string record;
      const Status status = store->Get(header, &record, &finger);
      const auto expected = model.find(header);
      if (expected == model.end()) {
        ASSERT_TRUE(status.Is(StatusKind::kNotFound)) << step << " " << status.ToString();
      } else {
        ASSERT_TRUE(status.ok()) << step << " " << status.ToString();
        ASSERT_EQ(record, expected->second) << step;
      }
    } else if (what < 99) {
      ASSERT_TRUE(store->Commit().ok());
    } else {
      ASSERT_NO_FATAL_FAILURE(CommitThroughAnotherOpen(*store, *other, model, random));
    }
  }
  ExpectContents(*store, model);
}

TEST_F(PageStoreTest, InterruptedCommitIsRecoveredAsTheDecisionSays) {
  for (bool stands : {true, false}) {
    SCOPED_TRACE(stands);
    std::filesystem::remove(path_);
    {
      auto store = OpenStore();
      ASSERT_TRUE(store->Put("old", 3, PutMode::kInsert).ok());
      ASSERT_TRUE(store->Commit().ok());
      for (int i = 0; i < 300; ++i) {
        std::string header = "new" + std::to_string(i);
        ASSERT_TRUE(store
                        ->Put(header + std::string(100, 'n'),
                              static_cast<std::uint16_t>(header.size()), PutMode::kInsert)
                        .ok());
      }
      ASSERT_TRUE(store->Erase("old").ok());
      ASSERT_TRUE(store->Put(TransactionHeader() + "marker", 1, PutMode::kInsert).ok());
      ASSERT_TRUE(store->CommitPhaseOne().ok());
    }  // the process "dies" between the phases
    StoreOptions options;
    bool saw_marker = false;
    options.decide = [&](PageStore& new_state) {
      std::string record;
      saw_marker = new_state.Get(TransactionHeader(), &record).ok();
      return stands;
    };
    auto store = OpenStore(options);
    EXPECT_TRUE(saw_marker);
    EXPECT_FALSE(store->header().CommitInFlight());
    std::string record;
    EXPECT_EQ(store->Get("old", &record).ok(), !stands);
    EXPECT_EQ(store->Get("new299", &record).ok(), stands);
    std::uint64_t records = 0;
    ASSERT_TRUE(store->CheckTree(&records).ok());
    EXPECT_EQ(records, stands ? 301u : 1u);
    // A commit after the recovery works on the recovered state.
    ASSERT_TRUE(store->Put("after", 5, PutMode::kInsert).ok());
    ASSERT_TRUE(store->Commit().ok());
  }
}

TEST_F(PageStoreTest, ScrambledFilesNeedTheirOwner) {
  StoreOptions owned;
  owned.owner = "secret owner";
  {
    auto store = OpenStore(owned);
    ASSERT_TRUE(store->Put("plain-text-header-xyz", 21, PutMode::kInsert).ok());
    ASSERT_TRUE(store->Commit().ok());
  }
  auto store = OpenStore(owned);
  std::string record;
  EXPECT_TRUE(store->Get("plain-text-header-xyz", &record).ok());
  store.reset();

  std::unique_ptr<PageStore> stranger;
  StoreOptions plain;
  EXPECT_TRUE(
      PageStore::Open(os::DefaultFileSystem(), path_, plain, &stranger).Is(StatusKind::kNotFwf));
  std::string bytes(FileSize(), '\0');
  std::unique_ptr<os::File> file;
  ASSERT_TRUE(os::DefaultFileSystem()
                  ->Open(path_, os::Access::kRead, os::Sharing::kDenyNone,
                         os::Disposition::kOpenExisting, &file)
                  .ok());
  std::size_t got = 0;
  ASSERT_TRUE(file->ReadAt(0, bytes.data(), bytes.size(), &got).ok());
  EXPECT_EQ(bytes.find("fErN"), std::string::npos);
  EXPECT_EQ(bytes.find("plain-text"), std::string::npos);
}

TEST_F(PageStoreTest, DamagedPagesAreReportedAsCorruption) {
  {
    auto store = OpenStore();
    ASSERT_TRUE(store->Put("abc", 3, PutMode::kInsert).ok());
    ASSERT_TRUE(store->Commit().ok());
  }
  std::unique_ptr<os::File> file;
  ASSERT_TRUE(os::DefaultFileSystem()
                  ->Open(path_, os::Access::kReadWrite, os::Sharing::kDenyNone,
                         os::Disposition::kOpenExisting, &file)
                  .ok());
  const std::uint8_t bad_size[2] = {0x00, 0x03};  // StoredSize 768 in a zone of 1 unit
  ASSERT_TRUE(file->WriteAt(512 + 4, bad_size, 2).ok());
  file.reset();
  auto store = OpenStore();
  std::string record;
  EXPECT_EQ(store->Get("abc", &record).number(), kCheckPageSizeClass);
  EXPECT_EQ(corruption_.last(), kCheckPageSizeClass);
}

TEST_F(PageStoreTest, ATransactionRunsOutOfRoomBeforeItRunsOutOfMemory) {
  StoreOptions options;
  options.disposition = os::Disposition::kOpenOrCreate;
  options.max_dirty_pages = 300;  // 44 pages beyond an operation's headroom
  std::unique_ptr<PageStore> store;
  ASSERT_TRUE(PageStore::Open(os::DefaultFileSystem(), path_, options, &store).ok());
  int added = 0;
  Status room;
  while ((room = store->HasRoomForChanges()).ok() && added < 100000) {
    const std::string header = "record " + std::to_string(1000000 + added++);
    ASSERT_TRUE(store
                    ->Put(header + std::string(300, 'x'), static_cast<std::uint16_t>(header.size()),
                          PutMode::kInsert)
                    .ok());
  }
  EXPECT_EQ(room.kind(), StatusKind::kIo);
  EXPECT_EQ(room.number(), ENOMEM);
  EXPECT_GT(added, 100);
  ASSERT_TRUE(store->Commit().ok());
  EXPECT_TRUE(store->HasRoomForChanges().ok());  // committed pages leave memory's account
}

}  // namespace
}  // namespace ordilan::fwf
