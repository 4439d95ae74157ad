/*
 * Routes detected file damage to a replaceable handler. ReportCorruption first calls the optional
 * note pointer. It then copies the installed handler under the mutex and calls it. When that
 * handler is empty it calls a default, which prints the message with the file name and exits with
 * code 3. Status::ToString names a status kind through a fixed table.
 */
#include "storage/fwf/corruption.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace ordilan::fwf {
namespace {

std::mutex handler_mutex;
std::atomic<CorruptionNote> installed_note{nullptr};

CorruptionHandler& InstalledHandler() {
  // A function-local static, built on first use; an empty function here means the default handler
  // is used.
  static CorruptionHandler handler;
  return handler;
}

void DefaultHandler(int check, std::string_view file_name) {
  std::fprintf(stderr, "%s: %.*s\n", CorruptionMessage(check).c_str(),
               static_cast<int>(file_name.size()), file_name.data());
  std::fflush(stderr);
  std::_Exit(3);
}

}  // namespace

std::string Status::ToString() const {
  static const char* const kNames[] = {"ok",        "corrupt",   "io",        "not an FWF file",
                                       "not found", "duplicate", "read-only", "busy",
                                       "wrong password"};
  // Indexed by the kind's integer value, so the table has to follow the order of the kind
  // enumeration.
  std::string text = kNames[static_cast<int>(kind_)];
  if (number_ != 0) text += " (" + std::to_string(number_) + ")";
  return text;
}

std::string CorruptionMessage(int check) {
  return "Possible data corruption in file (" + std::to_string(check) + ")";
}

CorruptionHandler SetCorruptionHandler(CorruptionHandler handler) {
  std::lock_guard<std::mutex> lock(handler_mutex);
  CorruptionHandler previous = std::move(InstalledHandler());
  InstalledHandler() = std::move(handler);
  return previous;
}

void SetCorruptionNote(CorruptionNote note) { installed_note = note; }

Status ReportCorruption(int check, std::string_view file_name) {
  if (CorruptionNote note = installed_note) note(check);
  CorruptionHandler handler;
  {
    std::lock_guard<std::mutex> lock(handler_mutex);
    // Copied under the lock and called after the lock is released, so a handler may itself call
    // SetCorruptionHandler without deadlocking.
    handler = InstalledHandler();
  }
  if (handler) {
    handler(check, file_name);
  } else {
    DefaultHandler(check, file_name);
  }
  return Status::Corrupt(check);
}

}  // namespace ordilan::fwf
