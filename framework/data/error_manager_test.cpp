#include "framework/data/error_manager.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <thread>

#include "framework/data/builtin_catalogue.h"
#include "runtime/error_state.h"

namespace ordilan {
namespace {

struct TestEntry {
  std::uint16_t id;
  std::uint8_t level;
  std::string title;
  std::string message;
};

std::string CatalogueBlock(const std::vector<TestEntry>& entries) {
  std::string block;
  block += static_cast<char>(entries.size() & 0xFF);
  block += static_cast<char>(entries.size() >> 8);
  for (const TestEntry& e : entries) {
    block += static_cast<char>(e.id & 0xFF);
    block += static_cast<char>(e.id >> 8);
    block += static_cast<char>(e.level);
    block += static_cast<char>(e.title.size());
    block += e.title;
    block += static_cast<char>(e.message.size());
    block += e.message;
  }
  return block;
}

class ErrorManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearError();
    errors_.Init(nullptr);
  }
  void TearDown() override { errors_.Kill(); }

  // Makes `id` current without showing anything (a Benign copy hides the real entry).
  std::string Substituted(std::uint16_t id, const std::string& message) {
    errors_.AddEntries(CatalogueBlock({{id, kLevelBenign, "T", message}}));
    EXPECT_EQ(errors_.HandleError(id), kLevelBenign);
    return errors_.SubstituteTokens();
  }

  ErrorManager errors_;
};

TEST_F(ErrorManagerTest, BuiltinCatalogueLoadsInStoredOrder) {
  ASSERT_EQ(errors_.ERRORS->size(), 40u);
  EXPECT_EQ(errors_.ERRORS->front().ID, 27);
  EXPECT_EQ(errors_.ERRORS->back().ID, 41);
  const ErrorEntry& fatal = (*errors_.ERRORS)[2];
  EXPECT_EQ(fatal.ID, 10);
  EXPECT_EQ(fatal.FATALITY, kLevelFatal);
  EXPECT_EQ(fatal.TITLE, "File Creation Error");
  EXPECT_EQ(fatal.MESSAGE, "Error: (%ErrorText) creating %File.");
  for (const ErrorEntry& e : *errors_.ERRORS) EXPECT_NE(e.ID, 29);
  // Double spaces are part of the stored texts.
  bool found = false;
  for (const ErrorEntry& e : *errors_.ERRORS) {
    if (e.ID == 32) {
      found = true;
      EXPECT_EQ(e.MESSAGE,
                "Attempts to automatically number this record have failed.  Error: %ErrorText. "
                "Try Again?");
    }
  }
  EXPECT_TRUE(found);
}

TEST_F(ErrorManagerTest, TruncatedBlockKeepsCompleteEntries) {
  const std::string block =
      CatalogueBlock({{500, kLevelNotify, "One", "first"}, {501, kLevelNotify, "Two", "second"}});
  for (std::size_t cut = 0; cut < block.size(); ++cut) {
    ErrorManager errors;
    errors.Init(nullptr);
    const std::size_t before = errors.ERRORS->size();
    const std::size_t added = errors.AddEntries(block.substr(0, cut));
    EXPECT_EQ(errors.ERRORS->size(), before + added);
    EXPECT_LT(added, 2u) << cut;
    errors.Kill();
  }
}

TEST_F(ErrorManagerTest, CompleteBlockAddsAllEntries) {
  const std::size_t before = errors_.ERRORS->size();
  EXPECT_EQ(errors_.AddEntries(CatalogueBlock({{500, kLevelNotify, "One", "first"},
                                               {501, kLevelNotify, "Two", std::string(255, 'x')}})),
            2u);
  EXPECT_EQ(errors_.ERRORS->size(), before + 2);
  EXPECT_EQ(errors_.ERRORS->back().MESSAGE.size(), 255u);
}

TEST_F(ErrorManagerTest, NewerEntriesHideOlderOnes) {
  errors_.AddEntries(CatalogueBlock({{9, kLevelBenign, "Mine", "own %Previous!"}}));
  EXPECT_EQ(errors_.HandleError(9), kLevelBenign);
  EXPECT_EQ(errors_.CurrentEntry()->TITLE, "Mine");
  EXPECT_EQ(errors_.SubstituteTokens(),
            "own Are you sure you want to delete the highlighted record?!");
}

TEST_F(ErrorManagerTest, PreviousWithoutOlderEntryIsRemoved) {
  EXPECT_EQ(Substituted(600, "a%previousb"), "ab");
}

TEST_F(ErrorManagerTest, PlaceholdersAreFilled) {
  errors_.SetFileName("data   ");
  errors_.SetFieldName("DAT:COMPANY");
  errors_.MESSAGETEXT = "m";
  errno = ENOENT;
  PostError(0);  // 302 "File Not Found" (until the host table says otherwise)
  errors_.SaveErrorState();
  const struct {
    const char* message;
    std::string expected;
  } cases[] = {
      {"plain text", "plain text"},
      {"%File and %FILE", "data and data"},
      {"%Field/%Message", "DAT:COMPANY/m"},
      {"%ErrorCode", std::to_string(ErrorCode())},
      {"%ErrorText", ErrorText() + " (" + std::to_string(ErrorCode()) + ")"},
      {"%Error.", ErrorText() + "."},
      {"[%FileError][%FileErrorCode]", "[][]"},
      {"%Procedure", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Substituted(700, c.message), c.expected) << c.message;
}

TEST_F(ErrorManagerTest, ErrorTextOfFileSystemErrorShowsDriverText) {
  PostError(90);
  PostDriverError(28, "No space left on device");
  errors_.SaveErrorState();
  EXPECT_EQ(Substituted(701, "x %ErrorText y"), "x No space left on device (28) y");
}

TEST_F(ErrorManagerTest, ValueContainingTokenIsNotExpandedAgain) {
  errors_.SetFileName("%File");
  EXPECT_EQ(Substituted(702, "%File-%File"), "%File-%File");
}

TEST_F(ErrorManagerTest, ProcedureNamesAreKeptPerThread) {
  errors_.MarkProcedure();  // nothing to pop: no change
  errors_.MarkProcedure("Newscreen");
  errors_.MarkProcedure("Updatedata");
  EXPECT_EQ(errors_.CurrentProcedureName(), "Updatedata");
  std::string other_thread_name = "unset";
  std::thread([&] {
    errors_.MarkProcedure();  // this thread has no entries: nothing removed
    other_thread_name = errors_.CurrentProcedureName();
  }).join();
  EXPECT_EQ(other_thread_name, "");
  EXPECT_EQ(errors_.CurrentProcedureName(), "Updatedata");
  errors_.MarkProcedure();
  EXPECT_EQ(errors_.CurrentProcedureName(), "Newscreen");
  EXPECT_EQ(Substituted(703, "in %Procedure"), "in Newscreen");
}

TEST_F(ErrorManagerTest, FieldsAreCutTo255) {
  errors_.SetFileName(std::string(300, 'f'));
  EXPECT_EQ(errors_.FILENAME.size(), 255u);
}

}  // namespace
}  // namespace ordilan
