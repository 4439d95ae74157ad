/*
 * Starts and ends the program. RunProgram resets the floating-point environment, runs the
 * initialisers and checks the runtime version. It then hands the runtime to ProgramStart through a
 * file-level pointer. ProgramStart brings up errors, settings and data, runs the main window, and
 * tears them down again.
 */
#include "app/program.h"

#include <cfenv>

#include "app/data_dictionary.h"
#include "app/file_protection.h"
#include "app/globals.h"
#include "app/main_window.h"
#include "app/window_definitions.h"

namespace ordilan {
namespace {

constexpr const char* kSettingsFile = "ordilan.INI";

// Set only while ProgramStart runs. ProgramStart dereferences it, so it works only when called
// from RunProgram.
WindowRuntime* starting_runtime = nullptr;

}  // namespace

void ProgramStart() {
  WindowRuntime& runtime = *starting_runtime;
  SetProgramRuntime(&runtime);
  RegisterApplicationDefinitions(ProgramDefinitions());
  AppErrors.Init(&runtime);
  AppSettings.Init(kSettingsFile);
  // A protected data file is unlocked before anything opens it; giving up ends the program.
  const bool unlocked = UnlockDataFileAtStart(runtime, kDataFileName);
  if (unlocked) {
    DataRelationsRef = &DataRelations;
    DataRelations.Init();
    CallResponse = Newscreen();
  }
  AppSettings.ClosingHook();
  AppSettings.Kill();
  // DataRelations is killed only when it was initialised, which happens only once the file was
  // unlocked.
  if (unlocked) DataRelations.Kill();
  AppErrors.Kill();
}

int RunProgram(WindowRuntime& runtime, const RuntimeVersion& built_for) {
  std::fesetenv(FE_DFL_ENV);
  RunStaticInitialisers(ProgramInitialisers());
  if (const auto refusal = CheckRuntimeVersion(built_for); refusal.has_value()) {
    (void)runtime.ShowMessageBox(*refusal);
  } else {
    starting_runtime = &runtime;
    ProgramStart();
    starting_runtime = nullptr;
  }
  runtime.Shutdown();
  SetProgramRuntime(nullptr);
  return 0;
}

}  // namespace ordilan
