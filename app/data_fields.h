#pragma once
// Long-lived references to the fields of `data`'s record buffer, for bindings that must outlive a
// single window (the report's detail band, the update form's entries).
#include "runtime/value_ref.h"

namespace ordilan {

// Field `number` (DataField) of the record buffer; the reference lives until process exit.
ValueRef* DataFieldRef(int number);

}  // namespace ordilan
