#pragma once
// COPY: the FWF file of a FILE copied to a new name, whole (every table, as last committed).
//
// The copy is written to a temporary file beside the target ("<target>.~copy-<pid>-<n>", created
// exclusively), flushed to disk, and renamed over the target only then (the directory flushed after), so the target name never
// shows half a copy: after a crash it names the old file (or nothing) or the whole copy. The
// source is read under a reader lock, so no commit of another open runs meanwhile. A FILE that is
// open is copied through its own open; one that is not is opened for reading and closed again.
//
// Errors: 45 for an empty or unusable target name or a target that is a directory; 3 when the
// target's directory does not exist; 5 when the target may not be written, is open elsewhere, or
// is the source itself; 2 when the source does not exist; other system errors as 300 + number.
#include <string_view>

#include "storage/file_desc.h"
#include "storage/fwf/file_state.h"
#include "storage/os/file.h"

namespace ordilan::fwf {

// `state` is the FILE's open state, or null when it is not open. Returns 0 or the error to post.
int CopyFwfFile(os::FileSystem* fs, FileDesc& file, FwfFileState* state, std::string_view target);

}  // namespace ordilan::fwf
