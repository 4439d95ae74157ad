// Read batches as the statements keep them: every Begin reaches the FILE's driver once and is
// ended once, nested batches nest in the driver, and ReadBatchPause ends every open batch of the
// thread for its lifetime (nested pauses end nothing twice) and opens them again after, except one
// that ended meanwhile.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "storage/dispatcher.h"
#include "storage/testing_memory_driver.h"

namespace ordilan {
namespace {

// Counts the read batches open per FILE label.
class BatchCountingDriver : public testing::MemoryDriver {
 public:
  void BeginReadBatch(FileDesc& file) override { ++open[file.label]; }
  void EndReadBatch(FileDesc& file) override { --open[file.label]; }
  std::map<std::string, int> open;
};

class ReadBatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::RegisterMemoryDriver(driver_, "BATCHES");
    for (FileDesc* file : {&first_, &second_}) file->driver_name = "BATCHES";
    first_.label = "FIRST";
    second_.label = "SECOND";
  }

  std::map<std::string, int> Open() const {
    std::map<std::string, int> open;
    for (const auto& [label, count] : driver_.open) {
      if (count != 0) open[label] = count;
    }
    return open;
  }

  BatchCountingDriver driver_;
  FileDesc first_;
  FileDesc second_;
};

TEST_F(ReadBatchTest, BatchesNestAndAPauseEndsThemAllUntilItEnds) {
  {
    const ReadBatch outer(std::vector<FileDesc*>{&first_, &second_});
    const ReadBatch inner(first_);
    EXPECT_EQ(Open(), (std::map<std::string, int>{{"FIRST", 2}, {"SECOND", 1}}));
    EXPECT_EQ(OpenReadBatches(), 2u);
    {
      const ReadBatchPause pause;
      EXPECT_TRUE(Open().empty());
      EXPECT_EQ(OpenReadBatches(), 0u);
      {
        const ReadBatch during(second_);  // a batch of its own while the others wait
        const ReadBatchPause nested;
        EXPECT_TRUE(Open().empty());
      }
      EXPECT_TRUE(Open().empty());
    }
    EXPECT_EQ(Open(), (std::map<std::string, int>{{"FIRST", 2}, {"SECOND", 1}}));
    EXPECT_EQ(OpenReadBatches(), 2u);
  }
  EXPECT_TRUE(Open().empty());
  EXPECT_EQ(OpenReadBatches(), 0u);
}

TEST_F(ReadBatchTest, ABatchThatEndsWhilePausedIsNotOpenedAgain) {
  std::optional<ReadBatch> batch(std::in_place, first_);
  {
    const ReadBatchPause pause;
    batch.reset();
    batch.emplace(second_);  // may take the same place in memory: it is not paused
    EXPECT_EQ(Open(), (std::map<std::string, int>{{"SECOND", 1}}));
  }
  EXPECT_EQ(Open(), (std::map<std::string, int>{{"SECOND", 1}}));
  batch.reset();
  EXPECT_TRUE(Open().empty());
}

}  // namespace
}  // namespace ordilan
