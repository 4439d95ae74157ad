/*
 * Opens an FWF file's page store read-only as a registered reader, and builds on that the helpers
 * the commands share: the committed change count, the check that a record walk saw every record,
 * and user-facing wording of a status. CommittedChangeCount opens its own short session and closes
 * it on return, so it reads the count as last committed, apart from any session the caller holds.
 */
#include "tools/fwf/read_session.h"

#include <cerrno>
#include <cstring>

namespace ordilan::fwf_tool {

using namespace ordilan::fwf;

std::string PathOf(const std::string& file) {
  FwfFileName name;
  // An argument that cannot be split is returned unchanged.
  if (!SplitFileName(file, os::DefaultFileSystem(), &name)) return file;
  return name.path;
}

Status ReadSession::Open(const std::string& file) {
  // A name that cannot be split is reported as kIo with EINVAL.
  if (!SplitFileName(file, os::DefaultFileSystem(), &state_.name)) return Status::Io(EINVAL);
  StoreOptions options;
  options.access = os::Access::kRead;
  options.header_under_lock = true;
  FWF_RETURN_IF_ERROR(
      PageStore::Open(os::DefaultFileSystem(), state_.name.path, options, &state_.store));
  FWF_RETURN_IF_ERROR(state_.LockReader());
  return state_.store->Refresh();
}

std::optional<std::uint32_t> CommittedChangeCount(const std::string& file) {
  ReadSession session;
  if (!session.Open(file).ok()) return std::nullopt;
  return session.store().header().change_count;
}

bool WalkAgreesWithCount(const std::string& file, std::optional<std::uint32_t> before,
                         std::int64_t read, std::int64_t counted, std::ostream& err) {
  // A mismatch counts as damage only when a count was read before the walk and the same count is
  // read now. A count that is now unreadable (nullopt) differs from the earlier one and so passes.
  // Example: 98 read, 100 counted, change count 7 before and 7 after gives the damage message.
  if (read == counted || !before || CommittedChangeCount(file) != before) return true;
  err << "fwf: " << PathOf(file) << " is damaged: it counts " << counted << " records, " << read
      << " could be read; see fwf check\n";
  return false;
}

std::string Explain(const Status& status) {
  switch (status.kind()) {
    case StatusKind::kIo:
      return std::strerror(status.number());
    case StatusKind::kBusy:
      // Quotes the current lock wait, so the user knows what --wait to raise.
      return "another program holds the file's lock; gave up after " +
             std::to_string(RecoverSeconds()) + " seconds (try again, or --wait SECONDS)";
    case StatusKind::kNotFwf:
      return "not an FWF file";
    case StatusKind::kNotFound:
      return "not found";
    default:
      // Any other kind falls back to the status's own text.
      return status.ToString();
  }
}

}  // namespace ordilan::fwf_tool
