#pragma once
// What the application's window procedures share: the opening steps of their window manager's
// Init (the procedure's name pushed on AppErrors, the request taken from CallRequest, the toolbar,
// CallRequest and CallResponse cleared), `data` opened through DataRelations and closed again in
// Kill, where the name is popped; and the procedure body that runs the manager and closes its
// window.
#include <cstdint>

#include "app/globals.h"
#include "framework/window/window_manager.h"

namespace ordilan {

class ProcedureWindow : public WindowManager {
 public:
  using WindowManager::WindowManager;

  Level Kill() override;

 protected:
  // The first steps of Init; a non-zero level is the base Init's, to be returned at once.
  Level BeginInit(const char* procedure_name, WindowToolbar& toolbar);
  // Opens `data` through DataRelations; false when it cannot be opened (the relation manager
  // has said why).
  bool OpenData();

 private:
  bool data_opened_ = false;
};

// The body of a window procedure: runs a `Manager` on ProgramRuntime(), sets CallResponse to its
// response, closes the window it opened and returns the response.
template <typename Manager>
std::uint8_t RunWindowProcedure() {
  WindowRuntime& runtime = *ProgramRuntime();
  WindowId window = 0;
  {
    Manager manager(runtime);
    CallResponse = manager.Run();
    window = manager.Window();
  }
  if (window != 0) runtime.CloseWindow(window);
  return CallResponse;
}

}  // namespace ordilan
