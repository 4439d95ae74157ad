/*
 * Checks the error manager without showing any box. Init loads the built-in catalogue, and tests
 * add their own entries with CatalogueBlock and look them up through HandleError at Benign level,
 * which asks the user nothing. The tests cover the stored order and exact texts of the built-in
 * entries, parsing of blocks that end early, newest-first lookup with %Previous, and placeholder
 * substitution from the error state captured by SaveErrorState. They also cover per-thread
 * procedure names and the 255-character cap on stored strings.
 */
#include "framework/data/error_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <thread>

#include "framework/data/builtin_catalogue.h"
#include "runtime/error_state.h"

namespace ordilan {
namespace {

// One entry as CatalogueBlock writes it. Title and message must each fit in 255 characters, the
// most a single length byte can hold.
struct TestEntry {
  std::uint16_t id;
  std::uint8_t level;
  std::string title;
  std::string message;
};

// Serialises entries in the layout AddEntries parses. It writes a two-byte entry count, low byte
// first, then for each entry a two-byte id (low byte first), the level byte, and the title and
// message, each after a one-byte length. A longer text would have its length cut to one char, so
// CompleteBlockAddsAllEntries uses exactly 255.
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
    // Starts every test with no posted error, so state left by an earlier test cannot reach the
    // captured placeholder values.
    ClearError();
    // No runtime: each lookup in these tests hits a Benign entry, which shows nothing.
    errors_.Init(nullptr);
  }
  void TearDown() override { errors_.Kill(); }

  // Makes `id` current without showing anything (a Benign copy hides the real entry).
  std::string Substituted(std::uint16_t id, const std::string& message) {
    // Each call appends another entry. Lookup takes the newest one with the id, so repeated calls
    // with id 700 each see their own message rather than an earlier one.
    errors_.AddEntries(CatalogueBlock({{id, kLevelBenign, "T", message}}));
    // Benign level is what lets HandleError return at once without a box and without a runtime.
    EXPECT_EQ(errors_.HandleError(id), kLevelBenign);
    return errors_.SubstituteTokens();
  }

  ErrorManager errors_;
};

TEST_F(ErrorManagerTest, BuiltinCatalogueLoadsInStoredOrder) {
  // Ids 1 to 41 without 29 make the 40 entries. The first stored is 27 and the last is 41, so
  // storage order is not id order.
  ASSERT_EQ(errors_.ERRORS->size(), 40u);
  EXPECT_EQ(errors_.ERRORS->front().ID, 27);
  EXPECT_EQ(errors_.ERRORS->back().ID, 41);
  // Stored position 2 holds id 10, a Fatal entry.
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

// Every built-in entry, listed by id as users see it: id, level, title and text exactly, double
// spaces included, and the order the entries are stored in.
TEST_F(ErrorManagerTest, BuiltinCatalogueHoldsEveryTextExactly) {
  struct Expected {
    std::uint16_t id;
    Level level;
    std::string_view title;
    std::string_view text;
  } const expected[] = {
      {1, kLevelNotify, "Record Retrieval Error",
       "Error: (%ErrorText) attempting to access a record from the %File file.  Returning to "
       "previous window."},
      {2, kLevelNotify, "Access Denied",
       "Could not get write access to %File so trying read-only."},
      {3, kLevelUser, "Record Added",
       "This record has been added to the file. Do you want to add another record?"},
      {4, kLevelNotify, "Record Insert Error",
       "An error was experienced during the creation of a record. Error: %ErrorText."},
      {5, kLevelNotify, "Add New Record?", "Record match not found, do you wish to add a new one?"},
      {6, kLevelNotify, "Record Was Not Updated", "This record was changed by another station."},
      {7, kLevelNotify, "Record Was Not Updated",
       "This record was changed by another station. Those changes will now be displayed. Use the "
       "Ditto Button or Ctrl+' to recall your changes."},
      {8, kLevelUser, "Changes will be lost!", "Are you sure you want to cancel?"},
      {9, kLevelUser, "Confirm Delete", "Are you sure you want to delete the highlighted record?"},
      {10, kLevelFatal, "File Creation Error", "Error: (%ErrorText) creating %File."},
      {11, kLevelNotify, "Record was not deleted",
       "An error (%ErrorText) was experienced when deleting a record from the %File file."},
      {12, kLevelNotify, "Invalid Request", "This form cannot be used to delete a record"},
      {13, kLevelNotify, "Duplicate Key Error",
       "Adding this record creates a duplicate entry for the key: %Message"},
      {14, kLevelNotify, "Field contents error",
       "The value of %Field must be found in the %Message file."},
      {15, kLevelNotify, "Value Error", "The value of %Field must be in the list : %Message."},
      {16, kLevelNotify, "Range Error", "The value of %Field must be between %Message."},
      {17, kLevelNotify, "Range Error", "The value of %Field must be lower than %Message."},
      {18, kLevelNotify, "Range Error", "The value of %Field must be higher than %Message."},
      {19, kLevelNotify, "File Load Error", "%File File Load Error.  Error: %ErrorText."},
      {20, kLevelNotify, "Invalid Request", "This form cannot be used to insert a record"},
      {21, kLevelNotify, "Transaction cancelled",
       "Error: (%ErrorText) attempting to frame the transaction on %File."},
      {22, kLevelNotify, "No Records", "There are no records available to process."},
      {23, kLevelFatal, "File Access Error",
       "File (%File) could not be opened.  Error: %ErrorText."},
      {24, kLevelNotify, "Procedure not defined", "The Procedure %Message has not been defined."},
      {25, kLevelNotify, "Record was not updated",
       "An error (%ErrorText) was experienced when making changes to the %File file."},
      {26, kLevelFatal, "Key was not built", "Error: (%ErrorText) repairing key for %File."},
      {27, kLevelNotify, "Invalid Key", "%File key file is invalid. Key must be rebuilt."},
      {28, kLevelNotify, "Record not read",
       "A record held by another station was encountered reading from the %File file."},
      {30, kLevelNotify, "Referential Integrity Delete Error",
       "This record is referenced from the file %File. This record cannot be deleted while these "
       "references exist."},
      {31, kLevelNotify, "Referential Integrity Update Error",
       "This record is referenced from the file %File. Linking field(s) have been restricted from "
       "change and have been reset to original values."},
      {32, kLevelUser, "Auto Increment Error",
       "Attempts to automatically number this record have failed.  Error: %ErrorText. Try Again?"},
      {33, kLevelUser, "Record Delete Error",
       "An error was experienced deleting this record. Do you want to try to delete it again?"},
      {34, kLevelUser, "Record Update Error",
       "An error was experienced changing this record. Do you want to try to save again?"},
      {35, kLevelUser, "Save Record", "Do you want to save the changes to this record?"},
      {36, kLevelUser, "Beginning of File Error",
       "The beginning of the file was encountered. Do you want to start again from the end of the "
       "file?"},
      {37, kLevelUser, "End of File Error",
       "The end of the file was encountered. Do you want to start again from the beginning?"},
      {38, kLevelNotify, "Invalid Request", "This form cannot be used to update a record"},
      {39, kLevelProgram, "File Usage Error", "Attempt to use file (%File) before it was opened"},
      {40, kLevelNotify, "View Open Error",
       "Error: (%ErrorText) attempting to open the current VIEW. Filter and Range Limits ignored."},
      {41, kLevelNotify, "Unsupported QBE Column",
       "The saved QBE column, %Field is not supported. It will be dropped from the query."},
  };
  // The sequence is checked index by index, and the texts below are found by id, so a wrong order
  // and a wrong text fail separately.
  const std::uint16_t stored_order[] = {27, 26, 10, 24, 17, 18, 16, 14, 31, 30, 4,  6,  7,  34,
                                        33, 20, 38, 12, 8,  13, 32, 19, 36, 37, 23, 25, 11, 9,
                                        35, 21, 1,  40, 3,  28, 5,  15, 22, 2,  39, 41};
  // The size check also proves that no entry exists beyond the 40 listed.
  ASSERT_EQ(errors_.ERRORS->size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(stored_order); ++i) {
    EXPECT_EQ((*errors_.ERRORS)[i].ID, stored_order[i]) << i;
  }
  for (const Expected& e : expected) {
    const auto entry = std::find_if(errors_.ERRORS->begin(), errors_.ERRORS->end(),
                                    [&e](const ErrorEntry& entry) { return entry.ID == e.id; });
    ASSERT_NE(entry, errors_.ERRORS->end()) << e.id;
    EXPECT_EQ(entry->FATALITY, e.level) << e.id;
    EXPECT_EQ(entry->TITLE, e.title) << e.id;
    EXPECT_EQ(entry->MESSAGE, e.text) << e.id;
  }
}

TEST_F(ErrorManagerTest, TruncatedBlockKeepsCompleteEntries) {
  const std::string block =
      CatalogueBlock({{500, kLevelNotify, "One", "first"}, {501, kLevelNotify, "Two", "second"}});
  // Tries every prefix shorter than the whole block, from empty to one byte short. Neither entry
  // may be counted from partial bytes, and ERRORS must grow by exactly what AddEntries reports.
  for (std::size_t cut = 0; cut < block.size(); ++cut) {
    // A fresh manager for each cut keeps entries from earlier cuts out of the count.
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
  // The 255-character message is stored whole, at the largest length one byte can give.
  EXPECT_EQ(errors_.ERRORS->back().MESSAGE.size(), 255u);
}

TEST_F(ErrorManagerTest, NewerEntriesHideOlderOnes) {
  // The new entry with id 9 hides the built-in "Confirm Delete" entry in the lookup. Its %Previous
  // is replaced by the older entry's message with the same id.
  errors_.AddEntries(CatalogueBlock({{9, kLevelBenign, "Mine", "own %Previous!"}}));
  EXPECT_EQ(errors_.HandleError(9), kLevelBenign);
  EXPECT_EQ(errors_.CurrentEntry()->TITLE, "Mine");
  EXPECT_EQ(errors_.SubstituteTokens(),
            "own Are you sure you want to delete the highlighted record?!");
}

TEST_F(ErrorManagerTest, PreviousWithoutOlderEntryIsRemoved) {
  // No older entry has id 600, so the token disappears. The lowercase spelling shows that token
  // names match regardless of case, as %FILE does below.
  EXPECT_EQ(Substituted(600, "a%previousb"), "ab");
}

TEST_F(ErrorManagerTest, PlaceholdersAreFilled) {
  // Trailing blanks are cut when the name is stored, so %File below gives "data".
  errors_.SetFileName("data   ");
  errors_.SetFieldName("DAT:COMPANY");
  errors_.MESSAGETEXT = "m";
  // errno and the posted code are copied into the SAVE fields when SaveErrorState runs, and the
  // placeholders read those copies.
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
  // %ErrorText adds the code in brackets, while %Error gives the text alone. The file-error tokens
  // stay empty with no driver error posted, and %Procedure is empty while no procedure is marked.
  // The expected strings use ErrorText and ErrorCode, so they follow whatever the host maps ENOENT
  // to.
  for (const auto& c : cases) EXPECT_EQ(Substituted(700, c.message), c.expected) << c.message;
}

TEST_F(ErrorManagerTest, ErrorTextOfFileSystemErrorShowsDriverText) {
  // With a driver error posted, %ErrorText shows the driver's text and code instead of the general
  // error's.
  PostError(90);
  PostDriverError(28, "No space left on device");
  errors_.SaveErrorState();
  EXPECT_EQ(Substituted(701, "x %ErrorText y"), "x No space left on device (28) y");
}

TEST_F(ErrorManagerTest, ValueContainingTokenIsNotExpandedAgain) {
  // Substitution makes one pass: a value that spells a token is inserted as plain text and not
  // expanded again.
  errors_.SetFileName("%File");
  EXPECT_EQ(Substituted(702, "%File-%File"), "%File-%File");
}

TEST_F(ErrorManagerTest, ProcedureNamesAreKeptPerThread) {
  // MarkProcedure without a name pops this thread's innermost name.
  errors_.MarkProcedure();  // nothing to pop: no change
  errors_.MarkProcedure("Newscreen");
  errors_.MarkProcedure("Updatedata");
  EXPECT_EQ(errors_.CurrentProcedureName(), "Updatedata");
  std::string other_thread_name = "unset";
  // The second thread has its own stack. Its pop cannot remove the main thread's names, and its
  // current name is empty.
  std::thread([&] {
    errors_.MarkProcedure();  // this thread has no entries: nothing removed
    other_thread_name = errors_.CurrentProcedureName();
  }).join();
  EXPECT_EQ(other_thread_name, "");
  EXPECT_EQ(errors_.CurrentProcedureName(), "Updatedata");
  // Popping "Updatedata" leaves "Newscreen", which %Procedure then shows.
  errors_.MarkProcedure();
  EXPECT_EQ(errors_.CurrentProcedureName(), "Newscreen");
  EXPECT_EQ(Substituted(703, "in %Procedure"), "in Newscreen");
}

TEST_F(ErrorManagerTest, FieldsAreCutTo255) {
  // A 300-character name keeps its first 255 characters.
  errors_.SetFileName(std::string(300, 'f'));
  EXPECT_EQ(errors_.FILENAME.size(), 255u);
}

}  // namespace
}  // namespace ordilan
