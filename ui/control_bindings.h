#pragma once
// What each control of an opening window is bound to, worked out once for both runtimes from the
// definition's `use` pointers and the caller's WindowBindings, whatever form those were given in:
//   - one variable per control: a binding overrides the definition's `use`; of several bindings
//     for one control the last wins;
//   - one row source per list: a queue is read through a QueueRows adapter kept here, any other
//     ListRows is used as given; of several bindings for one list the last wins.
// Bindings naming a number the window does not have are ignored. The object must live as long as
// the window that reads it (the adapters are its own; the caller's variables and rows are not).
#include <map>
#include <memory>
#include <vector>

#include "ui/definitions.h"
#include "ui/list_rows.h"
#include "ui/window_runtime.h"

namespace ordilan {

class ControlBindings {
 public:
  ControlBindings() = default;
  ControlBindings(const WindowDefinition& definition, const WindowBindings& bindings);

  // The variable `control` shows and fills; nullptr when it has none.
  ValueRef* VariableOf(int control) const;
  // The rows list `control` shows; nullptr when it has none.
  const ListRows* RowsOf(int control) const;

 private:
  std::map<int, ValueRef*> variables_;
  std::map<int, const ListRows*> rows_;
  std::vector<std::unique_ptr<ListRows>> adapters_;  // stable addresses: rows_ points into them
};

}  // namespace ordilan
