#include "ui/window_runtime.h"

namespace ordilan {

WindowId WindowRuntime::OpenWindow(std::string_view module, std::string_view name,
                                   const WindowBindings& bindings) {
  if (definitions_ == nullptr) return 0;
  const WindowDefinition* definition = definitions_->FindWindow(module, name);
  if (definition == nullptr) return 0;
  return OpenDefinition(*definition, bindings);
}

}  // namespace ordilan
