/*
 * Implements the driver registry and the small defaults of the driver contract. Registrations live
 * in a process-wide deque under a mutex, so a reference handed out keeps its address as more
 * drivers are added. DriverArgs' accessors check both the index and the argument's kind.
 * FileDriver's optional hooks do nothing by default, report an unknown stamp, or refuse to adopt a
 * record.
 */
#include "storage/driver.h"

#include <algorithm>
#include <deque>
#include <mutex>

#include "storage/names.h"

namespace ordilan {
namespace {

struct Registry {
  std::mutex mutex;
  std::deque<DriverRegistration> drivers;  // a deque keeps addresses stable
};

Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

}  // namespace

std::optional<std::int32_t> DriverArgs::Number(std::size_t i) const {
  // An index past the end and an argument of another kind both read as absent; the four accessors
  // below follow the same rule.
  if (i >= args_.size() || args_[i].kind != DriverArg::Kind::kNumber) return std::nullopt;
  return args_[i].number;
}

KeyDesc* DriverArgs::Key(std::size_t i) const {
  if (i >= args_.size() || args_[i].kind != DriverArg::Kind::kKey) return nullptr;
  return args_[i].key;
}

FileDesc* DriverArgs::File(std::size_t i) const {
  if (i >= args_.size() || args_[i].kind != DriverArg::Kind::kFile) return nullptr;
  return args_[i].file;
}

std::optional<std::string_view> DriverArgs::Text(std::size_t i) const {
  if (i >= args_.size() || args_[i].kind != DriverArg::Kind::kText) return std::nullopt;
  return args_[i].text;
}

std::string* DriverArgs::Reply(std::size_t i) const {
  if (i >= args_.size() || args_[i].kind != DriverArg::Kind::kReply) return nullptr;
  return args_[i].reply;
}

ViewDriver* FileDriver::ViewEntry(FileDesc&) { return nullptr; }
void FileDriver::BeginReadBatch(FileDesc&) {}
void FileDriver::EndReadBatch(FileDesc&) {}
ChangeStamp FileDriver::StampOf(FileDesc&) { return ChangeStamp::Unknown(); }
bool FileDriver::AdoptRecord(FileDesc&, std::int32_t, const ChangeStamp&) { return false; }

bool DriverRegistration::Supports(OpCode op) const {
  const int code = static_cast<int>(op);
  return std::any_of(operations.begin(), operations.end(),
                     [code](std::uint8_t listed) { return listed == code; });
}

bool DriverRegistration::SupportsType(TypeCode type) const {
  const int code = static_cast<int>(type);
  return std::any_of(field_types.begin(), field_types.end(),
                     [code](std::uint8_t listed) { return listed == code; });
}

std::string DriverRegistration::ShortName() const {
  std::string_view stem = library.view();
  // "V5FWF.DLL" gives the stem "V5FWF", then "FWF". The size > 2 test keeps a library named just
  // "V5" as "V5" rather than empty.
  stem = stem.substr(0, stem.find('.'));
  if (stem.size() > 2 && SameName(stem.substr(0, 2), "V5")) stem.remove_prefix(2);
  return std::string(stem);
}

const DriverRegistration& RegisterDriver(const DriverRegistration& registration) {
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  for (DriverRegistration& known : registry.drivers) {
    if (SameName(known.name.view(), registration.name.view())) {
      // A second registration under the same name, compared without regard to case, overwrites the
      // first in place, so pointers handed out earlier now see the new record.
      known = registration;
      return known;
    }
  }
  return registry.drivers.emplace_back(registration);
}

const DriverRegistration* FindDriver(std::string_view name) {
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  for (const DriverRegistration& known : registry.drivers) {
    // Entries are tried in registration order, each by full name and then by short name, and the
    // first match wins.
    if (SameName(known.name.view(), name) || SameName(known.ShortName(), name)) {
      return &known;
    }
  }
  return nullptr;
}

}  // namespace ordilan
