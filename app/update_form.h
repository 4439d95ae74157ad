#pragma once
// The update form procedure ("Updatedata"): adds a record to `data`, changes the current record or
// deletes it, as its caller asks in CallRequest (1 insert, 2 change, 3 delete). For a change or a
// delete the caller has the record in the record buffer. Inserting and changing open the form
// "P1$QUICKWINDOW"; a delete asks only the relation manager's confirmation and opens nothing.
// Sets CallResponse to ResponseCompleted when a record was written or deleted, else
// ResponseCancelled, and returns it.
//
// The entries edit the global record buffer; the history record (values of the last completed
// form, recalled field by field with Ctrl+') is cleared on the first call of the process and kept
// after that. Runs on the UI thread of ProgramRuntime(); never on a second thread, so no two
// threads ever write the record buffer.
#include <cstdint>

namespace ordilan {

std::uint8_t UpdateData();

// The key that recalls a field's history value: Ctrl+'.
inline constexpr int kFormHistoryKey = 734;
// Titles the form carries by request; "Updatedata" for any other request.
inline constexpr const char* kInsertTitle = "Adding a data Record";
inline constexpr const char* kChangeTitle = "Changing a data Record";

}  // namespace ordilan
