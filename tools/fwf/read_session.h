#pragma once
// A page store opened for reading beside other processes. The reader slot is taken before the
// header is read and kept until the session ends, so that everything read through store() comes
// from one committed state, whatever a writer does meanwhile. A writer committing makes the open
// wait (as long as the driver's "Recover=" setting allows).
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include "storage/fwf/file_state.h"

namespace ordilan::fwf_tool {

class ReadSession {
 public:
  // `file` is the tool's file argument (a table part is ignored). kIo ENOENT when it is missing,
  // kBusy when the lock could not be had in time, kNotFwf for something that is no FWF file.
  fwf::Status Open(const std::string& file);
  fwf::PageStore& store() { return *state_.store; }
  const std::string& path() const { return state_.name.path; }

 private:
  fwf::FwfFileState state_;
};

// The file's ChangeCount as last committed, read under a reader lock; nullopt when unreadable.
// Equal values before and after a run of operations mean that no commit fell between them.
std::optional<std::uint32_t> CommittedChangeCount(const std::string& file);

// A walk that read `read` records ends in agreement with the file's own count of them (`counted`,
// read after the walk), unless a commit fell between `before` and now. On disagreement says so on
// `err` and returns false: records were skipped, so the file is damaged.
bool WalkAgreesWithCount(const std::string& file, std::optional<std::uint32_t> before,
                         std::int64_t read, std::int64_t counted, std::ostream& err);

// The file part of the tool's file argument, with the default extension.
std::string PathOf(const std::string& file);

// Why an open or a read failed, in words for the user.
std::string Explain(const fwf::Status& status);

}  // namespace ordilan::fwf_tool
