#pragma once
// The spine of the running program, in this order:
//   1. the floating-point unit back to its defaults;
//   2. the static initialisers by descending priority (the application's own clears the record
//      buffer and CallRequest, CallResponse, ToolbarRequest);
//   3. the runtime version check: a refusal shows its box and skips to step 6;
//   4. ProgramStart: the windowing runtime is made the program's, AppErrors, AppSettings
//      ("ordilan.INI") and DataRelations (with DataFile) are initialised, the main window runs,
//      then AppSettings' closing hook and Kill (writing "ordilan.INI"), DataRelations' Kill
//      (closing `data`) and AppErrors' Kill;
//   5. the windowing runtime shuts down: every window still open is closed, timers stop;
//   6. the exit code, 0 on every path.
// Data files live in the working directory; the caller chooses it.
#include "app/version_check.h"
#include "ui/window_runtime.h"

namespace ordilan {

// Runs the whole program on `runtime`, which must outlive the call. `built_for` is the runtime
// version the application states (tests give others). Returns the process's exit code.
int RunProgram(WindowRuntime& runtime, const RuntimeVersion& built_for = kApplicationBuiltFor);

// The application's main procedure; called by RunProgram once the runtime is known.
void ProgramStart();

}  // namespace ordilan
