/*
 * Checks RelationManager on a three-level chain of parent, child and grandchild files over the
 * keyed in-memory driver. Relate links each level both ways, with a keyed relation down and a
 * keyless one back up, and uses one mode for both update and delete. It then opens all the files
 * through the parent and loads the sample rows. Each test drives Delete, Update or SetQuickScan on
 * the parent's manager and checks the driver's deleted list, the table rows, the message box
 * titles and the queued answers.
 */
#include "framework/data/relation_manager.h"

#include <gtest/gtest.h>

#include "framework/data/testing_manager_fixture.h"
#include "storage/statements.h"

namespace ordilan::testing {
namespace {

using Links = std::vector<std::pair<std::int32_t, std::int32_t>>;

// Parent 1 with children 10 and 11, parent 2 with child 20; child 10 has grandchildren 100 and
// 101, child 20 has grandchild 200.
class RelationManagerTest : public ManagerTest {
 protected:
  void SetUp() override {
    ManagerTest::SetUp();
    for (const char* name : {"parent.tab", "child.tab", "grand.tab"}) driver_.disk[name];
    parent_relations_.Init(parent_, true);
    child_relations_.Init(child_, true);
    grand_relations_.Init(grand_, true);
  }

  // Both directions are registered, so every round meets cycles that the stamps must stop. The
  // single Open through the parent opens all three files and is balanced by the Close in TearDown.
  void Relate(RelationMode parent_to_child, RelationMode child_to_grand) {
    parent_relations_.RegisterRelation(child_relations_, {{1, 2}}, &child_file_.keys[0],
                                       parent_to_child, parent_to_child);
    child_relations_.RegisterRelation(parent_relations_, {{2, 1}}, nullptr, kRelationNone,
                                      kRelationNone);
    child_relations_.RegisterRelation(grand_relations_, {{1, 2}}, &grand_file_.keys[0],
                                      child_to_grand, child_to_grand);
    grand_relations_.RegisterRelation(child_relations_, {{2, 1}}, nullptr, kRelationNone,
                                      kRelationNone);
    ASSERT_EQ(parent_relations_.Open(), kLevelBenign);
    AddParent(1, "one");
    AddParent(2, "two");
    for (auto [id, parent] : {std::pair{10, 1}, {11, 1}, {20, 2}}) {
      SetLongField(child_file_, 1, id);
      SetLongField(child_file_, 2, parent);
      ASSERT_EQ(child_.Insert(), kLevelBenign);
    }
    for (auto [id, child] : {std::pair{100, 10}, {101, 10}, {200, 20}}) {
      SetLongField(grand_file_, 1, id);
      SetLongField(grand_file_, 2, child);
      ASSERT_EQ(grand_.Insert(), kLevelBenign);
    }
    // The inserts above are not of interest; after clearing, the list holds only what the test
    // itself deletes.
    driver_.deleted.clear();
  }

  void TearDown() override {
    parent_relations_.Close();
    // The parent's Close reaches the child and grandchild through the relations, so each file's
    // open count should be back at zero.
    EXPECT_EQ(parent_.ThreadInfo().OPENED, 0) << "opens and closes must balance";
    EXPECT_EQ(grand_.ThreadInfo().OPENED, 0);
    // The relation managers are killed before the base fixture kills the file managers they point
    // at.
    grand_relations_.Kill();
    child_relations_.Kill();
    parent_relations_.Kill();
    ManagerTest::TearDown();
  }

  void ReadParent(std::int32_t id) {
    SetLongField(parent_file_, 1, id);
    ASSERT_EQ(parent_.Fetch(parent_file_.keys[0]), kLevelBenign);
    // Takes the fetched values as the base, so a later Update can see which linking fields
    // changed.
    parent_relations_.SaveLinkingFields();
  }

  // (id, link) of every record of a table, in record-number order.
  Links Rows(const std::string& table) {
    // For the child and grand tables the pair is (id, link). For parent.tab the second value comes
    // from the name's bytes, so tests read only the first member or the size.
    Links rows;
    for (const auto& [number, bytes] : driver_.disk[table].records) {
      std::int32_t id = 0;
      std::int32_t link = 0;
      std::memcpy(&id, bytes.data(), 4);
      std::memcpy(&link, bytes.data() + 4, 4);
      rows.emplace_back(id, link);
    }
    return rows;
  }

  RelationManager parent_relations_;
  RelationManager child_relations_;
  RelationManager grand_relations_;
};

// The confirmation is answered No, so Delete stops before opening anything and no record is
// touched.
TEST_F(RelationManagerTest, DeleteAnsweredNoDeletesNothing) {
  Relate(kRelationCascade, kRelationCascade);
  ReadParent(1);
  runtime_.QueueAnswer(kButtonNo);
  EXPECT_EQ(parent_relations_.Delete(true), kLevelNotify);
  EXPECT_EQ(BoxTitles(), std::vector<std::string>{"Confirm Delete"});
  EXPECT_EQ(driver_.disk["parent.tab"].records.size(), 2u);
  EXPECT_TRUE(driver_.deleted.empty());
}

// Traced order: child 10's grandchildren 100 and 101, then child 10, then child 11, which has no
// grandchildren, then parent 1. Parent 2's line is untouched.
TEST_F(RelationManagerTest, CascadeDeletesGrandchildrenBeforeChildrenBeforeParent) {
  Relate(kRelationCascade, kRelationCascade);
  ReadParent(1);
  runtime_.QueueAnswer(kButtonYes);
  EXPECT_EQ(parent_relations_.Delete(true), kLevelBenign);
  EXPECT_EQ(driver_.deleted,
            (std::vector<std::string>{"grand.tab#100", "grand.tab#101", "child.tab#10",
                                      "child.tab#11", "parent.tab#1"}));
  EXPECT_EQ(Rows("child.tab"), (Links{{20, 2}}));
  EXPECT_EQ(Rows("grand.tab"), (Links{{200, 20}}));
  EXPECT_EQ(BoxTitles(), std::vector<std::string>{"Confirm Delete"});
}

// The grandchild restriction refuses while child 10 is being handled and shows a notice naming
// grand.tab. Delete then asks whether to retry; answering No returns the notice level with every
// table at its original size.
TEST_F(RelationManagerTest, RestrictRefusesAndRollsBack) {
  Relate(kRelationCascade, kRelationRestrict);  // children may go, grandchildren hold them
  ReadParent(1);
  runtime_.QueueAnswer(kButtonOk);  // the restriction notice
  runtime_.QueueAnswer(kButtonNo);  // "Record Delete Error": do not try again
  EXPECT_EQ(parent_relations_.Delete(false), kLevelNotify);
  EXPECT_EQ(BoxTitles(), (std::vector<std::string>{"Referential Integrity Delete Error",
                                                   "Record Delete Error"}));
  EXPECT_EQ(runtime_.MessageBoxesShown()[0].request.text,
            "This record is referenced from the file grand.tab. This record cannot be deleted "
            "while these references exist.");
  EXPECT_EQ(Rows("parent.tab").size(), 2u);
  EXPECT_EQ(Rows("child.tab").size(), 3u) << "the transaction was rolled back";
  EXPECT_EQ(Rows("grand.tab").size(), 3u);
}

// With confirm false no box is shown. Clearing writes 0 into the PARENTID of the two children of
// parent 1 only.
TEST_F(RelationManagerTest, ClearBlanksChildrenLinks) {
  Relate(kRelationClear, kRelationClear);
  ReadParent(1);
  EXPECT_EQ(parent_relations_.Delete(false), kLevelBenign);
  EXPECT_EQ(Rows("child.tab"), (Links{{10, 0}, {11, 0}, {20, 2}}));
  // The children's own links did not change, so the grandchildren keep theirs.
  EXPECT_EQ(Rows("grand.tab"), (Links{{100, 10}, {101, 10}, {200, 20}}));
}

// Parent 2 is second in record order, hence back(). Only child 20 follows the new id; its own id
// is unchanged, so its grandchild keeps its link.
TEST_F(RelationManagerTest, CascadeUpdateCarriesNewLinkDown) {
  Relate(kRelationCascade, kRelationCascade);
  ReadParent(2);
  SetLongField(parent_file_, 1, 5);
  EXPECT_EQ(parent_relations_.Update(false), kLevelBenign);
  EXPECT_EQ(Rows("parent.tab").back().first, 5);
  EXPECT_EQ(Rows("child.tab"), (Links{{10, 1}, {11, 1}, {20, 5}}));
  EXPECT_EQ(Rows("grand.tab"), (Links{{100, 10}, {101, 10}, {200, 20}}));
}

// Children 10 and 11 still link to 1, so WriteChild refuses before writing. Update shows the
// message once and returns kLevelUser, since the error is not a changed-by-other one.
TEST_F(RelationManagerTest, RestrictedUpdateResetsLinkingFields) {
  Relate(kRelationRestrict, kRelationNone);
  ReadParent(1);
  SetLongField(parent_file_, 1, 9);
  runtime_.QueueAnswer(kButtonOk);
  EXPECT_EQ(parent_relations_.Update(true), kLevelUser);
  EXPECT_EQ(BoxTitles(), std::vector<std::string>{"Referential Integrity Update Error"});
  EXPECT_EQ(runtime_.MessageBoxesShown()[0].request.text,
            "This record is referenced from the file child.tab. Linking field(s) have been "
            "restricted from change and have been reset to original values.");
  EXPECT_EQ(GetLongField(parent_file_, 1), 1) << "linking field set back";
  EXPECT_EQ(Rows("parent.tab").front().first, 1) << "nothing written";
}

// Another station changes record 2 after it was read, so the write fails. Update returns
// kLevelNotify, and the buffer ends up holding that station's name rather than "mine".
TEST_F(RelationManagerTest, UpdateFromFormAfterOtherStationShowsMessage7) {
  Relate(kRelationNone, kRelationNone);
  ReadParent(2);
  Watch(parent_file_);
  ReadParent(2);
  std::vector<std::uint8_t> theirs = parent_file_.record;
  std::copy_n("theirs    ", 10, theirs.begin() + 4);
  driver_.ChangeBehindBack("parent.tab", 2, theirs);
  SetTextField(parent_file_, 2, "mine");
  runtime_.QueueAnswer(kButtonOk);
  EXPECT_EQ(parent_relations_.Update(true), kLevelNotify);
  EXPECT_EQ(BoxTitles(), std::vector<std::string>{"Record Was Not Updated"});
  EXPECT_EQ(parent_.ThreadInfo().LASTERROR, 7);
  EXPECT_EQ(GetTextField(parent_file_, 2), "theirs");
}

// With propagate 2 each of the three files gets exactly one message: the keyless links back up are
// not followed, and the stamps stop repeats. With 0 only the parent's file is told.
TEST_F(RelationManagerTest, QuickScanReachesChildrenOnceEach) {
  Relate(kRelationCascade, kRelationCascade);
  driver_.sent.clear();
  parent_relations_.SetQuickScan(true, 2);
  EXPECT_EQ(driver_.sent,
            (std::vector<std::string>{"QUICKSCAN=on", "QUICKSCAN=on", "QUICKSCAN=on"}));
  driver_.sent.clear();
  parent_relations_.SetQuickScan(false, 0);
  EXPECT_EQ(driver_.sent, std::vector<std::string>{"QUICKSCAN=off"});
}

}  // namespace
}  // namespace ordilan::testing
