/*
 * Works out, once per window, which variable each control uses and which rows each list shows.
 * Definition `use` pointers are entered first, then the caller's bindings overwrite them in order,
 * so a later binding wins. A queue is wrapped in a QueueRows adapter owned here.
 */
#include "ui/control_bindings.h"

#include "ui/queue_rows.h"

namespace ordilan {

ControlBindings::ControlBindings(const WindowDefinition& definition,
                                 const WindowBindings& bindings) {
  for (const ControlDefinition& control : definition.controls) {
    // Only non-null definition pointers are entered.
    if (control.use != nullptr) variables_[control.number] = control.use;
  }
  for (const WindowBindings::Variable& variable : bindings.variables) {
    if (definition.Control(variable.control) == nullptr) continue;
    // A null binding is stored too, so binding a control to nothing removes its definition
    // variable.
    variables_[variable.control] = variable.value;
  }
  for (const WindowBindings::List& list : bindings.lists) {
    if (definition.Control(list.control) == nullptr) continue;
    const ListRows* rows = list.rows;
    // When a list binding carries a queue, the adapter is used in place of its rows.
    if (list.queue != nullptr) {
      adapters_.push_back(std::make_unique<QueueRows>(list.queue));
      // Each adapter is heap-owned, so this address survives adapters_ growing or the object being
      // moved.
      rows = adapters_.back().get();
    }
    rows_[list.control] = rows;
  }
}

ValueRef* ControlBindings::VariableOf(int control) const {
  auto found = variables_.find(control);
  return found == variables_.end() ? nullptr : found->second;
}

const ListRows* ControlBindings::RowsOf(int control) const {
  auto found = rows_.find(control);
  return found == rows_.end() ? nullptr : found->second;
}

}  // namespace ordilan
