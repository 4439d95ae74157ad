/*
 * Checks LOGOUT, COMMIT and ROLLBACK against two logging memory drivers. A and B use the FIRST
 * driver and C uses the SECOND, so the tests can see that each driver is reached once, through its
 * first listed file. They also see that a failure either stops the transaction or unwinds it. The
 * FILEs are never created or opened; this works because the memory driver answers the transaction
 * codes before it looks for a table.
 */
#include <gtest/gtest.h>

#include <memory>

#include "runtime/error_state.h"
#include "storage/statements.h"
#include "storage/testing_declarations.h"
#include "storage/testing_memory_driver.h"

namespace ordilan {
namespace {

using testing::MemoryDriver;

class TransactionTest : public ::testing::Test {
 protected:
  // Registers both drivers and builds three FILEs with distinct labels, which the call logs
  // record.
  void SetUp() override {
    testing::RegisterMemoryDriver(first_driver_, "FIRST");
    testing::RegisterMemoryDriver(second_driver_, "SECOND");
    a_ = testing::MakePeopleFile("FIRST");
    a_->label = "A";
    b_ = testing::MakePeopleFile("FIRST");
    b_->label = "B";
    c_ = testing::MakePeopleFile("SECOND");
    c_->label = "C";
    ClearError();
  }
  void TearDown() override {
    // Posts an error when no transaction is active, which is harmless here.
    Rollback();  // leave no transaction behind for the next test
  }

  MemoryDriver first_driver_;
  MemoryDriver second_driver_;
  std::unique_ptr<FileDesc> a_, b_, c_;
};

TEST_F(TransactionTest, LogoutReachesEachDriverOnceAndCommitFollows) {
  // B comes after C, yet it gets no LOGOUT of its own: FIRST was already reached through A, with
  // both of its files listed.
  FileDesc* files[] = {a_.get(), c_.get(), b_.get()};
  Logout(2, files);
  ASSERT_EQ(ErrorCode(), 0);
  ASSERT_EQ(first_driver_.calls.size(), 1u);
  EXPECT_EQ(first_driver_.calls[0].op, OpCode::kLogout);
  EXPECT_EQ(first_driver_.calls[0].file, "A");
  EXPECT_EQ(first_driver_.calls[0].args,
            (std::vector<std::string>{"number 2", "file A", "file B"}));
  ASSERT_EQ(second_driver_.calls.size(), 1u);
  EXPECT_EQ(second_driver_.calls[0].args, (std::vector<std::string>{"number 2", "file C"}));

  // Refused because the first transaction is still active.
  Logout(2, files);
  EXPECT_EQ(ErrorCode(), 56);

  Commit();
  EXPECT_EQ(ErrorCode(), 0);
  EXPECT_EQ(first_driver_.calls.back().op, OpCode::kCommit);
  EXPECT_EQ(second_driver_.calls.back().op, OpCode::kCommit);
  // The successful COMMIT ended the transaction, so a second COMMIT and a ROLLBACK both find none
  // active.
  Commit();
  EXPECT_EQ(ErrorCode(), 91);
  Rollback();
  EXPECT_EQ(ErrorCode(), 91);
}

TEST_F(TransactionTest, AFailedCommitKeepsTheTransactionForRollback) {
  FileDesc* files[] = {a_.get(), c_.get()};
  Logout(1, files);
  // The FIRST driver is the first participant, so its COMMIT fails before SECOND is reached.
  first_driver_.fail_next = 48;
  Commit();
  EXPECT_EQ(ErrorCode(), 48);
  EXPECT_EQ(second_driver_.calls.back().op, OpCode::kLogout) << "commit stops at the failure";
  // The failed COMMIT left the transaction active, so ROLLBACK still reaches both drivers.
  Rollback();
  EXPECT_EQ(ErrorCode(), 0);
  EXPECT_EQ(first_driver_.calls.back().op, OpCode::kRollback);
  EXPECT_EQ(second_driver_.calls.back().op, OpCode::kRollback);
  Rollback();
  EXPECT_EQ(ErrorCode(), 91);
}

TEST_F(TransactionTest, ARefusedLogoutRollsBackTheDriversAlreadyStarted) {
  FileDesc* files[] = {a_.get(), c_.get()};
  // C is listed second, so FIRST has already started when SECOND refuses.
  second_driver_.fail_next = 56;
  Logout(1, files);
  EXPECT_EQ(ErrorCode(), 56);
  EXPECT_EQ(first_driver_.calls.back().op, OpCode::kRollback);
  Commit();
  EXPECT_EQ(ErrorCode(), 91) << "no transaction is active";

  // An empty list is refused before any driver is reached.
  Logout(1, {});
  EXPECT_EQ(ErrorCode(), 78);
}

}  // namespace
}  // namespace ordilan
