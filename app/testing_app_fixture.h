#pragma once
// The application's procedures in this test process, on the scripted runtime, with `data` in a
// fresh working directory: the global managers live as ProgramStart makes them, and the file is
// held open as the main window holds it while a form runs.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/data_dictionary.h"
#include "app/globals.h"
#include "app/window_definitions.h"
#include "framework/window/window_manager.h"
#include "runtime/error_state.h"
#include "runtime/testing_temp_dir.h"
#include "runtime/value_ref.h"
#include "storage/statements.h"
#include "ui/scripted_runtime.h"

namespace ordilan::testing {

class AppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_.path());
    RunStaticInitialisers(ProgramInitialisers());
    runtime_.SetFailureHandler([](const std::string& message) { ADD_FAILURE() << message; });
    SetProgramRuntime(&runtime_);
    RegisterApplicationDefinitions(ProgramDefinitions());
    AppErrors.Init(&runtime_);
    AppSettings.Init("ordilan.INI");
    DataRelationsRef = &DataRelations;
    DataRelations.Init();
    ASSERT_EQ(DataRelations.Open(), kLevelBenign);
  }
  void TearDown() override {
    if (ProgramRuntime() != &runtime_) UseRuntime(runtime_);
    (void)DataRelations.Close();
    DataRelations.Kill();
    AppSettings.Kill();
    AppErrors.Kill();
    SetProgramRuntime(nullptr);
    std::filesystem::current_path(previous_);
  }

  // Runs the procedures on `runtime` (a test's own subclass) instead of runtime_.
  void UseRuntime(ScriptedRuntime& runtime) {
    runtime.SetFailureHandler([](const std::string& message) { ADD_FAILURE() << message; });
    SetProgramRuntime(&runtime);
    AppErrors.Kill();
    AppErrors.Init(&runtime);
  }

  // Adds a record outside any form.
  void Store(const std::vector<std::string>& fields) {
    FileDesc& data = DataDeclaration();
    ClearRecord(data.layout, data.record);
    for (std::size_t i = 0; i < fields.size(); ++i) {
      data.FieldValue(static_cast<int>(i) + 1)->SetText(fields[i]);
    }
    ASSERT_EQ(DataFile.Insert(), kLevelBenign);
  }

  // Every record in company order, fields joined with "|" in declaration order, blanks trimmed.
  std::vector<std::string> Stored() {
    FileDesc& data = DataDeclaration();
    const std::vector<std::uint8_t> keep = data.record;
    std::vector<std::string> rows;
    // SET(key) starts at the buffer's key value: blanks start at the beginning.
    ClearRecord(data.layout, data.record);
    Set(DataKeyDesc(kDatKeyCompany));
    for (Next(data); ErrorCode() == 0; Next(data)) {
      std::string row;
      for (int field = kDatCompany; field <= kDatReceivedCheck; ++field) {
        std::string text = data.FieldValue(field)->GetText();
        text.erase(text.find_last_not_of(' ') + 1);
        row += (field > 1 ? "|" : "") + text;
      }
      rows.push_back(row);
    }
    data.record = keep;
    return rows;
  }

  // Reads the stored record of `company` into the buffer, as the browse list does for a change.
  void Fetch(const std::string& company) {
    FileDesc& data = DataDeclaration();
    ClearRecord(data.layout, data.record);
    data.FieldValue(kDatCompany)->SetText(company);
    ASSERT_EQ(DataFile.Fetch(DataKeyDesc(kDatKeyCompany)), kLevelBenign);
  }

  std::vector<std::string> BoxCaptions() const {
    std::vector<std::string> captions;
    for (const ShownMessageBox& box : runtime_.MessageBoxesShown()) {
      captions.push_back(box.request.caption);
    }
    return captions;
  }

  TempDir dir_;
  std::filesystem::path previous_;
  ScriptedRuntime runtime_;
};

}  // namespace ordilan::testing
