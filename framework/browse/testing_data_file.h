#pragma once
// The browse layer's tests work on a real FWF file laid out as the application's `data` file (six
// STRING fields, six DUP NOCASE keys, one per field), declared here because the application lies
// above this layer, plus a seventh key on (COMPANY, RATES) for the multi-component cases. The
// fixture opens it through a file and a relation manager, with a scripted runtime whose failures
// fail the test and an error manager on it.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "framework/data/error_manager.h"
#include "framework/data/file_manager.h"
#include "framework/data/relation_manager.h"
#include "framework/data/testing_declarations.h"
#include "runtime/error_state.h"
#include "runtime/testing_temp_dir.h"
#include "storage/fwf/fwf_driver.h"
#include "storage/statements.h"
#include "storage/testing_declarations.h"
#include "storage/view/view_engine.h"
#include "ui/scripted_runtime.h"

namespace ordilan::testing {

enum DataField : int {
  kCompany = 1,
  kRates = 2,
  kUserId = 3,
  kPassword = 4,
  kRefUrl = 5,
  kReceivedCheck = 6,
};
inline constexpr int kKeyCompany = 1;
inline constexpr int kKeyCompanyRates = 7;

inline void DeclareDataFile(FileDesc& file, std::string name) {
  file.label = "DATA";
  file.prefix = "DAT";
  file.driver_name = "FWF";
  file.name = std::move(name);
  file.attributes = kFileCreate;
  RecordLayout layout;
  layout.fields = {
      MakeField(TypeCode::kString, 0, 20, "DAT:COMPANY", "@s20"),
      MakeField(TypeCode::kString, 20, 20, "DAT:RATES", "@s20"),
      MakeField(TypeCode::kString, 40, 20, "DAT:USERID", "@s20"),
      MakeField(TypeCode::kString, 60, 20, "DAT:PASSWORD", "@s20"),
      MakeField(TypeCode::kString, 80, 50, "DAT:REFURL", "@s50"),
      MakeField(TypeCode::kString, 130, 20, "DAT:RECEIVEDCHECK", "@s20"),
  };
  layout.size = 150;
  file.SetRecord(layout);
  const std::uint32_t attributes = kKeyDup | kKeyNoCase;
  file.AddKey("DAT:KEYCOMPANY", "DAT:KeyCompany", attributes, {1});
  file.AddKey("DAT:KEYRATES", "DAT:KeyRates", attributes, {2});
  file.AddKey("DAT:KEYUSERID", "DAT:KeyUserId", attributes, {3});
  file.AddKey("DAT:KEYPASSWORD", "DAT:KeyPassword", attributes, {4});
  file.AddKey("DAT:KEYREFURL", "DAT:KeyRefUrl", attributes, {5});
  file.AddKey("DAT:KEYRECEIVEDCHECK", "DAT:KeyReceivedCheck", attributes, {6});
  file.AddKey("DAT:KEYCOMPANYRATES", "DAT:KeyCompanyRates", attributes, {1, 2});
}

// The names the browse and report tests know the data layer's text helpers by.
inline std::string DataText(FileDesc& file, int field) { return GetTextField(file, field); }
inline void SetDataText(FileDesc& file, int field, std::string_view text) {
  SetTextField(file, field, text);
}

// A relation manager that records the quick-scan switches it is asked for.
class QuickScanRecorder : public RelationManager {
 public:
  void SetQuickScan(bool on, int propagate) override {
    quick_scans.push_back(on);
    RelationManager::SetQuickScan(on, propagate);
  }
  std::vector<bool> quick_scans;
};

class DataFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fwf::TheFwfDriver();
    view::TheViewEngine();
    runtime_.SetFailureHandler([](const std::string& failure) { ADD_FAILURE() << failure; });
    errors_.Init(&runtime_);
    DeclareDataFile(file_, dir_.File("data"));
    manager_.Init(file_, errors_);
    manager_.FILENAMEVALUE = dir_.File("data");
    for (KeyDesc& key : file_.keys) manager_.RegisterKey(key, key.name);
    relations_.Init(manager_, false);
    ASSERT_EQ(relations_.Open(), kLevelBenign);
    view_.label = "DATAVIEW";
    view_.primary = &file_;
  }

  void TearDown() override {
    relations_.Close();
    relations_.Kill();
    manager_.Kill();
    errors_.Kill();
    EXPECT_EQ(runtime_.PendingAnswers(), 0u) << "a queued answer was not asked for";
  }

  // Adds a record with the given company and rates (other fields derived from them).
  void AddRecord(std::string_view company, std::string_view rates = "") {
    ClearRecord(file_.layout, file_.record);
    SetTextField(file_, kCompany, company);
    SetTextField(file_, kRates, rates);
    SetTextField(file_, kUserId, std::string(company) + "-id");
    ASSERT_EQ(manager_.Insert(), kLevelBenign);
  }

  std::vector<std::string> BoxTitles() const {
    std::vector<std::string> titles;
    for (const ShownMessageBox& box : runtime_.MessageBoxesShown()) {
      titles.push_back(box.request.caption);
    }
    return titles;
  }

  KeyDesc& Key(int number) { return file_.keys[number - 1]; }

  TempDir dir_;
  ScriptedRuntime runtime_;
  ErrorManager errors_;
  FileDesc file_;
  FileManager manager_;
  QuickScanRecorder relations_;
  ViewDesc view_;
};

}  // namespace ordilan::testing
