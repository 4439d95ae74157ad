#pragma once
// The reading operations of a view state: preparation of the plan, passes (SET, RESET), fetching
// rows in either direction through the row cache, positions, SKIP, GET by pointer and RECORDS.
// Each returns 0 or the error code it left posted.
//
// Where the reader stands is a Boundary (row.h), never an index: after a row, the place just
// after it; a saved position is a row's ORDER values and pointers, so returning to it seeks the
// plan there (a key walk seeks its key) instead of counting rows from the start.
#include <cstdint>
#include <string>
#include <string_view>

#include "storage/view/view_state.h"

namespace ordilan::view {

[[nodiscard]] int Prepare(ViewState& state);
// SET(view[, n]): a new pass, with n at the current values of the first n ORDER components.
int StartPass(ViewState& state, std::int32_t components);
// NEXT (+1) and PREVIOUS (-1).
int Fetch(ViewState& state, int direction);
// RESET(view, position) (`reget` false) and REGET(view, position).
int ResetToPosition(ViewState& state, std::string_view text, bool reget);
// RESET(view, file): the pass continues from the file's current record.
int ResetFromFile(ViewState& state, FileDesc* file);
int SkipRows(ViewState& state, std::int32_t count);
int GetByPointer(ViewState& state, std::int32_t pointer);
int CountRows(ViewState& state, std::int64_t& count);
// After DELETE of the current row went through: the pass goes on from its place.
void ForgetCurrent(ViewState& state);
// POSITION of the current row: its record pointers, "p1,p2,...".
std::string PositionText(const Row& row);

}  // namespace ordilan::view
