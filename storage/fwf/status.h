#pragma once
// Results of the FWF page store. Failures are values: an operation returns a Status that is either
// ok or one of the kinds below. Structural damage carries the number of the check that found it
// ("Possible data corruption in file (N)"); see corruption.h for how damage is reported.
#include <string>

namespace ordilan::fwf {

enum class StatusKind {
  kOk,
  kCorrupt,        // structural damage; number = the check number
  kIo,             // the operating system refused; number = errno
  kNotFwf,         // the header does not carry the magic letters
  kNotFound,       // no record with that header
  kDuplicate,      // a record with an equal header exists
  kReadOnly,       // the store was opened for reading only
  kBusy,           // a lock is held by another open; number = errno
  kWrongPassword,  // the file is protected and the password given (or none) does not open it
};

class [[nodiscard]] Status {
 public:
  Status() = default;
  static Status Ok() { return {}; }
  static Status Corrupt(int check) { return Status(StatusKind::kCorrupt, check); }
  static Status Io(int error) { return Status(StatusKind::kIo, error); }
  static Status Of(StatusKind kind, int number = 0) { return Status(kind, number); }

  bool ok() const { return kind_ == StatusKind::kOk; }
  StatusKind kind() const { return kind_; }
  int number() const { return number_; }
  bool Is(StatusKind kind) const { return kind_ == kind; }
  // For test failure messages and traces.
  std::string ToString() const;

  // Lets a caller drop a result on purpose, visibly.
  void IgnoreError() const {}

 private:
  Status(StatusKind kind, int number) : kind_(kind), number_(number) {}

  StatusKind kind_ = StatusKind::kOk;
  int number_ = 0;
};

#define FWF_RETURN_IF_ERROR(expr)            \
  do {                                       \
    ::ordilan::fwf::Status status_ = (expr); \
    if (!status_.ok()) return status_;       \
  } while (false)

}  // namespace ordilan::fwf
