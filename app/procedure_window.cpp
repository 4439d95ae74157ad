/*
 * Wraps WindowManager's Init and Kill with the steps every procedure window shares. It records
 * whether DataRelations opened, so Kill closes it only then.
 */
#include "app/procedure_window.h"

namespace ordilan {

Level ProcedureWindow::BeginInit(const char* procedure_name, WindowToolbar& toolbar) {
  AppErrors.MarkProcedure(procedure_name);
  REQUEST = CallRequest;
  // The request is taken from CallRequest before the base Init runs. A failed Init returns before
  // the toolbar and globals are touched.
  if (const Level level = WindowManager::Init(); level != kLevelBenign) return level;
  FIRSTFIELD = 1;
  VCRREQUEST = &ToolbarRequest;
  ERRORS = &AppErrors;
  AddToolbar(toolbar);
  CallRequest = kRequestNone;
  CallResponse = kResponseNone;
  return kLevelBenign;
}

bool ProcedureWindow::OpenData() {
  data_opened_ = DataRelations.Open() == kLevelBenign;
  return data_opened_;
}

Level ProcedureWindow::Kill() {
  if (const Level level = WindowManager::Kill(); level != kLevelBenign) return level;
  // A failed base Kill returns early and leaves `data` open.
  if (data_opened_) (void)DataRelations.Close();
  data_opened_ = false;
  AppErrors.MarkProcedure();
  return kLevelBenign;
}

}  // namespace ordilan
