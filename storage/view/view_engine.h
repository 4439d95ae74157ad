#pragma once
// The VIEW engine: the ViewDriver behind every VIEW whose primary file's driver has no view
// support of its own (the FWF driver has none). TheViewEngine() registers it with SetViewEngine
// on first use; call it once at start-up.
//
// State: one ViewState per VIEW and thread, created by the first call of that thread and kept in
// one process-wide list (guarded by a mutex; the states themselves belong to their thread). A
// state holds the filter and ORDER (both compiled against the view's fields), the prepared plan
// (storage/view/plan.h: a key walk, a record-order walk or a sorted set), the place the pass
// stands at, the row cache of BUFFER and the pending start (storage/view/view_cursor.h).
//
// Operations: OPEN, CLOSE, SETview (a pending start, optionally at the current values of the
// first n ORDER components), RESETviewfile, NEXT, PREVIOUS, POSITION, RESET and REGET to a
// position, GET by pointer, RECORDS, SKIP, WATCH, FLUSH, BUFFER; DELETE, PUT and RELEASE go to
// the primary file's driver, HOLD too but at the read of the next row delivered (a walk reads
// records it does not deliver); properties below. Anything else posts 80. With the view's trace
// on, each preparation writes the plan it chose: "PLAN(<view> <thread>) <plan>".
#include <cstdint>
#include <string>

#include "storage/driver.h"
#include "storage/view_desc.h"

namespace ordilan::view {

enum ViewProperty : std::int32_t {
  kPropFilter = 0x7CB8,        // the filter text
  kPropOrder = 0x7CE6,         // the ORDER list; with an index n, component n's text (read)
  kPropOrderValue = 0x7345,    // with an index n: component n's start value / current value
  kPropTraceDrivers = 0x7327,  // switch the driver traces of the view's files
  kPropDeclaration = 0x7325,   // the declaration as text (read only)
};

class ViewEngine final : public ViewDriver {
 public:
  std::int32_t Call(OpCode op, ViewDesc& view, DriverArgs args) override;
};

// The process's engine, registered with SetViewEngine on the first call.
ViewEngine& TheViewEngine();

// The declaration text of `view` (property 7325h): one item per line, nested items indented by
// two more blanks per level, lines ending in "\r\n".
std::string DeclarationText(const ViewDesc& view);

}  // namespace ordilan::view
