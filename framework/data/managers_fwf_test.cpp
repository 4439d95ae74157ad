// The file and relation managers on real FWF files: creation on first open, key order,
// auto-numbering, a change made through another open of the same file, cascading deletes; BUILD
// events answered through the main window.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "framework/data/build_event_relay.h"
#include "framework/data/testing_manager_fixture.h"
#include "runtime/error_state.h"
#include "runtime/testing_temp_dir.h"
#include "storage/file_properties.h"
#include "storage/fwf/fwf_driver.h"
#include "storage/statements.h"
#include "ui/event_codes.h"

namespace ordilan::testing {
namespace {

// Runs the same managers on real FWF files: the three files are switched to the FWF driver, and
// their names point into a temporary directory that holds them for one test only.
class ManagersOnFwfTest : public ManagerTest {
 protected:
  void SetUp() override {
    // Called first, so the driver is registered before any file names "FWF".
    fwf::TheFwfDriver();  // registers the driver
    ManagerTest::SetUp();
    for (FileDesc* file : {&parent_file_, &child_file_, &grand_file_}) {
      file->driver_name = "FWF";
    }
    // FILENAMEVALUE is the name used while FILENAME is unset, which places each file in `dir_`.
    parent_.FILENAMEVALUE = dir_.File("parent.fwf");
    child_.FILENAMEVALUE = dir_.File("child.fwf");
    grand_.FILENAMEVALUE = dir_.File("grand.fwf");
  }

  TempDir dir_;
};

// Open is lazy here, so the file's existence is checked only after the first inserts have used it.
TEST_F(ManagersOnFwfTest, MissingFileIsCreatedAndRecordsComeBackInKeyOrder) {
  ASSERT_FALSE(std::filesystem::exists(dir_.File("parent.fwf")));
  ASSERT_EQ(parent_.Open(), kLevelBenign);
  AddParent(3, "gamma");
  AddParent(1, "Alpha");
  AddParent(2, "beta");
  EXPECT_TRUE(std::filesystem::exists(dir_.File("parent.fwf")));
  SetToStart(parent_file_.keys[1]);
  std::vector<std::string> names;
  while (parent_.Next() == kLevelBenign) names.push_back(GetTextField(parent_file_, 2));
  EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "beta", "gamma"}));
  EXPECT_EQ(parent_.ThreadInfo().ATEOF, 1);
  parent_.Close();
  EXPECT_TRUE(runtime_.MessageBoxesShown().empty());
}

// On a new file the numbered key starts at 1 and each PrepareRecord and Insert pair adds one,
// giving 1, 2, 3 and three records on disk.
TEST_F(ManagersOnFwfTest, AutoNumbersFollowTheHighestStoredValue) {
  parent_.KEYS->clear();
  parent_.RegisterKey(parent_file_.keys[0], "PAR:KeyId", 1);
  ASSERT_EQ(parent_.Open(), kLevelBenign);
  for (std::int32_t expected : {1, 2, 3}) {
    ASSERT_EQ(parent_.PrepareRecord(), kLevelBenign);
    SetTextField(parent_file_, 2, "n");
    ASSERT_EQ(parent_.Insert(), kLevelBenign);
    EXPECT_EQ(GetLongField(parent_file_, 1), expected);
  }
  EXPECT_EQ(Records(parent_file_), 3);
  parent_.Close();
}

// The parent record is watched before a second manager changes it through a separate FileDesc that
// uses the same file name.
TEST_F(ManagersOnFwfTest, ChangeThroughAnotherOpenGivesMessage6AndTheirVersion) {
  ASSERT_EQ(parent_.Open(), kLevelBenign);
  AddParent(1, "mine");
  const std::string position = parent_.Position();
  Watch(parent_file_);
  ASSERT_EQ(parent_.Refetch(position), kLevelBenign);

  // A second station: another declaration of the same file, its own manager.
  FileDesc other_file;
  DeclareParent(other_file);
  other_file.driver_name = "FWF";
  // The second manager owns nothing of the first: its own Init, key registration, open count and
  // queues, released again by Kill.
  FileManager other;
  other.Init(other_file, errors_);
  other.FILENAMEVALUE = parent_.FILENAMEVALUE;
  other.RegisterKey(other_file.keys[0], "PAR:KeyId");
  ASSERT_EQ(other.Open(), kLevelBenign);
  SetLongField(other_file, 1, 1);
  ASSERT_EQ(other.Fetch(other_file.keys[0]), kLevelBenign);
  SetTextField(other_file, 2, "theirs");
  ASSERT_EQ(other.Update(), kLevelBenign);
  // The other open is closed and killed before the parent's Update, so what clashes is the stored
  // change itself, not a still-open second handle.
  other.Close();
  other.Kill();

  SetTextField(parent_file_, 2, "changed");
  runtime_.QueueAnswer(kButtonOk);
  // In reporting mode the clash shows the "Record Was Not Updated" box and reloads the other
  // station's "theirs" into the buffer.
  EXPECT_EQ(parent_.Update(1), kLevelNotify);
  EXPECT_EQ(BoxTitles(), std::vector<std::string>{"Record Was Not Updated"});
  EXPECT_EQ(GetTextField(parent_file_, 2), "theirs");
  parent_.Close();
}

// Parent field 1 maps to child field 2 through the child's first key, with cascade for both
// actions. The child's link back has no key and no action.
TEST_F(ManagersOnFwfTest, CascadeDeleteRemovesChildrenInOneTransaction) {
  RelationManager parents;
  RelationManager children;
  parents.Init(parent_, true);
  children.Init(child_, true);
  parents.RegisterRelation(children, {{1, 2}}, &child_file_.keys[0], kRelationCascade,
                           kRelationCascade);
  children.RegisterRelation(parents, {{2, 1}}, nullptr, kRelationNone, kRelationNone);
  // Opening the parent relation is enough for the child inserts below to succeed without a
  // separate child Open.
  ASSERT_EQ(parents.Open(), kLevelBenign);
  AddParent(1, "one");
  AddParent(2, "two");
  for (auto [id, parent] : {std::pair{10, 1}, {11, 1}, {20, 2}}) {
    SetLongField(child_file_, 1, id);
    SetLongField(child_file_, 2, parent);
    ASSERT_EQ(child_.Insert(), kLevelBenign);
  }
  SetLongField(parent_file_, 1, 1);
  ASSERT_EQ(parent_.Fetch(parent_file_.keys[0]), kLevelBenign);
  // Deleting parent 1 also deletes children 10 and 11, leaving one parent and child 20.
  EXPECT_EQ(parents.Delete(false), kLevelBenign);
  EXPECT_EQ(Records(parent_file_), 1);
  EXPECT_EQ(Records(child_file_), 1);
  SetToStart(child_file_.keys[0]);
  ASSERT_EQ(child_.Next(), kLevelBenign);
  EXPECT_EQ(GetLongField(child_file_, 1), 20);
  parents.Close();
  // The child relation is killed before the parent relation that registered it as a relation.
  children.Kill();
  parents.Kill();
}

}  // namespace
// With building by events turned on, Build only posts a message to the main window while a relay
// exists: the error code stays 0 and the pending property is "1" until the window's Accept loop
// passes the message to the relay.
TEST_F(ManagersOnFwfTest, BuildEventsRunWhenTheMainWindowTakesTheirMessage) {
  ASSERT_EQ(parent_.Open(), kLevelBenign);
  AddParent(1, "alpha");
  AddParent(2, "beta");
  const WindowId window = runtime_.OpenDefinition(WindowDefinition{.title = "Main"});
  {
    BuildEventRelay relay(runtime_, window);
    SetProperty(parent_file_, kPropBuildByEvents, "1");
    ASSERT_EQ(ErrorCode(), 0);
    Build(parent_file_.keys[1]);
    EXPECT_EQ(ErrorCode(), 0);
    EXPECT_EQ(relay.Pending(), 1u);
    EXPECT_EQ(GetProperty(parent_file_, kPropBuildPending), "1");

    // The queued close makes the Accept loop below end once the pending message has been handled.
    runtime_.QueueCloseWindow();
    std::vector<int> delivered;
    for (Event e = runtime_.Accept(window); e.code != kEventNone && e.code != kEventCloseWindow;
         e = runtime_.Accept(window)) {
      delivered.push_back(e.code);
    }
    EXPECT_EQ(relay.Pending(), 0u);
    EXPECT_EQ(GetProperty(parent_file_, kPropBuildPending), "0");
    EXPECT_EQ(std::ranges::count(delivered, static_cast<int>(kBuildEventMessage)), 0)
        << "the relay answers the message; the window's own loop never sees it";

    // A build asked for while the window is gone runs at once.
    runtime_.CloseWindow(window);
    Build(parent_file_.keys[1]);
    EXPECT_EQ(ErrorCode(), 0);
    EXPECT_EQ(relay.Pending(), 0u);
    EXPECT_EQ(GetProperty(parent_file_, kPropBuildPending), "0");
  }
  // Leaving the relay's scope removes the build event poster.
  EXPECT_FALSE(HasBuildEventPoster());
  parent_.Close();
}

// A relay destroyed while a build is pending still runs it: the pending property is back to "0"
// right after the relay's scope ends, before the window closes.
TEST_F(ManagersOnFwfTest, ARelayRemovedBeforeItsMessageArrivesStillBuilds) {
  ASSERT_EQ(parent_.Open(), kLevelBenign);
  AddParent(1, "alpha");
  const WindowId window = runtime_.OpenDefinition(WindowDefinition{.title = "Main"});
  SetProperty(parent_file_, kPropBuildByEvents, "1");
  {
    BuildEventRelay relay(runtime_, window);
    Pack(parent_file_);
    EXPECT_EQ(GetProperty(parent_file_, kPropBuildPending), "1");
  }
  EXPECT_EQ(GetProperty(parent_file_, kPropBuildPending), "0");
  runtime_.CloseWindow(window);
  parent_.Close();
}

}  // namespace ordilan::testing
