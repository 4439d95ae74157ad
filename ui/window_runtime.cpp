/*
 * Holds the program-wide runtime pointer and prints events, and resolves a window name through the
 * definition registry before handing it to OpenDefinition.
 */
#include "ui/window_runtime.h"

#include <ostream>

namespace ordilan {
namespace {

WindowRuntime* program_runtime = nullptr;

}  // namespace

std::ostream& operator<<(std::ostream& out, const Event& event) {
  return out << '{' << event.code << ", " << event.control << '}';
}

WindowRuntime* ProgramRuntime() { return program_runtime; }
void SetProgramRuntime(WindowRuntime* runtime) { program_runtime = runtime; }

WindowId WindowRuntime::OpenWindow(std::string_view module, std::string_view name,
                                   const WindowBindings& bindings) {
  // With no registry or no matching definition, nothing opens and 0 is returned.
  if (definitions_ == nullptr) return 0;
  const WindowDefinition* definition = definitions_->FindWindow(module, name);
  if (definition == nullptr) return 0;
  return OpenDefinition(*definition, bindings);
}

}  // namespace ordilan
