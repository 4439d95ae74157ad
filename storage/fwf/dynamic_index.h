#pragma once
// Dynamic indexes: keys declared with flag 0x40 (kKeyDynamic). Their entries are never kept in the
// file and never maintained by ADD, PUT or DELETE; BUILD writes them, from the data records as
// they are at that moment, into a private page store of the file's format, and SET, NEXT,
// PREVIOUS, GET, RESET, POSITION and RECORDS through the index read that store. A record deleted
// after the build is passed over; one changed after it keeps its place until the next BUILD.
//
// The private store is a temporary file in the user's runtime directory ($XDG_RUNTIME_DIR; when
// that is missing or refuses, $TMPDIR, then /tmp) with a name no other open uses (process id and a
// counter, created exclusively). It is unlinked as soon as it is open, so it disappears with its
// open (at CLOSE, a new BUILD, or the end of the process, a crash included) and no other process
// can reach it. A FILE with an owner scrambles its private store with the same owner.
//
// Components come from BUILD's text, "+PRE:FIELD,-PRE:FIELD" (field names with or without the
// prefix, without regard to case; "-" descending, "+" or nothing ascending), or from the
// declaration when the text is empty. Dynamic indexes allow duplicates.
#include <string>
#include <string_view>
#include <vector>

#include "storage/file_desc.h"
#include "storage/fwf/file_state.h"
#include "storage/fwf/table_records.h"
#include "storage/os/file.h"

namespace ordilan::fwf {

// At OPEN, after the stored keys are loaded: maps every declared key to its index and appends a
// definition per dynamic index (components from the declaration, which may have none).
void AddDynamicIndexes(const FileDesc& file, FwfFileState& state);

// The components of `text`; false (error 76) for a name that is no field of the file, or an empty
// list.
bool ParseIndexComponents(const FileDesc& file, std::string_view text,
                          std::vector<KeyComponent>* components);

// The text of a key's components, as ParseIndexComponents reads it.
std::string IndexComponentsText(const FileDesc& file, const KeyDefinition& key);

// BUILD of dynamic index `key` (an index into state.keys) with `components` (empty: as declared,
// or as last built) and `filter` (empty: every record). Returns 0 or the error to post: 76 for bad
// components, 800 or 801 for a filter that does not compile, 93 when cancelled, a file error.
int BuildDynamicIndex(os::FileSystem* fs, FileDesc& file, FwfFileState& state,
                      TableRecords& records, int key, std::string_view components,
                      std::string_view filter);

// The directories a private store may be made in, in the order they are tried.
std::vector<std::string> PrivateStoreDirectories();

}  // namespace ordilan::fwf
