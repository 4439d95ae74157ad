#pragma once
// A fixture for the manager tests: the keyed in-memory driver, a scripted runtime whose failures
// fail the test, an error manager on it, and file managers for the test declarations.
#include <gtest/gtest.h>

#include "framework/data/error_manager.h"
#include "framework/data/file_manager.h"
#include "framework/data/relation_manager.h"
#include "framework/data/testing_declarations.h"
#include "storage/statements.h"
#include "testing/keyed_memory_driver.h"
#include "ui/scripted_runtime.h"

namespace ordilan::testing {

class ManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterKeyedMemoryDriver(driver_);
    runtime_.SetFailureHandler([](const std::string& failure) { ADD_FAILURE() << failure; });
    errors_.Init(&runtime_);
    DeclareParent(parent_file_);
    DeclareChild(child_file_);
    DeclareGrandchild(grand_file_);
    parent_.Init(parent_file_, errors_);
    parent_.RegisterKey(parent_file_.keys[0], "PAR:KeyId");
    parent_.RegisterKey(parent_file_.keys[1], "PAR:KeyName");
    child_.Init(child_file_, errors_);
    child_.RegisterKey(child_file_.keys[0], "CHI:KeyParent");
    grand_.Init(grand_file_, errors_);
    grand_.RegisterKey(grand_file_.keys[0], "GRA:KeyChild");
  }

  void TearDown() override {
    grand_.Kill();
    child_.Kill();
    parent_.Kill();
    errors_.Kill();
    EXPECT_EQ(runtime_.PendingAnswers(), 0u) << "a queued answer was not asked for";
  }

  // Titles of the boxes shown so far, in order.
  std::vector<std::string> BoxTitles() const {
    std::vector<std::string> titles;
    for (const ShownMessageBox& box : runtime_.MessageBoxesShown()) {
      titles.push_back(box.request.caption);
    }
    return titles;
  }

  // SET(key) starts at the key value in the buffer: a cleared buffer starts at the first record.
  static void SetToStart(KeyDesc& key) {
    ClearRecord(key.file->layout, key.file->record);
    Set(key);
  }

  void AddParent(std::int32_t id, std::string_view name) {
    SetLongField(parent_file_, 1, id);
    SetTextField(parent_file_, 2, name);
    ASSERT_EQ(parent_.Insert(), kLevelBenign);
  }

  KeyedMemoryDriver driver_;
  ScriptedRuntime runtime_;
  ErrorManager errors_;
  FileDesc parent_file_;
  FileDesc child_file_;
  FileDesc grand_file_;
  FileManager parent_;
  FileManager child_;
  FileManager grand_;
};

}  // namespace ordilan::testing
