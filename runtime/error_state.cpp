/*
 * Keeps one error record per thread and fills it when an error is posted. PostError and
 * PostRuntimeError both go through SetPosted, which maps the saved errno, turns code 0 into a host
 * code, picks the table text or the caller's text, and clears the driver part. PostDriverError
 * only adds the driver's code and text, so it must come after the posting it belongs to.
 */
#include "runtime/error_state.h"

#include <atomic>
#include <cerrno>

#include "runtime/error_codes.h"
#include "runtime/error_messages.h"

namespace ordilan {

ErrorState& CurrentErrorState() {
  thread_local ErrorState state;
  return state;
}

namespace {

// ERROR's form of a message text: leading blanks skipped, at most 79 characters.
std::string ShownText(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  if (text.size() > kErrorTextLimit) text = text.substr(0, kErrorTextLimit);
  return std::string(text);
}

void SetPosted(int code, std::string_view text, const void* file, std::string_view file_name,
               int saved_errno) {
  ErrorState& state = CurrentErrorState();
  // errno 0 maps to host number 0, not to General Failure. For example, ENOENT gives 2, and with
  // code 0 that becomes ERRORCODE 302.
  state.os_error = saved_errno == 0 ? 0 : MapOsError(saved_errno);
  if (code == kErrorNone) code = HostErrorCode(state.os_error);
  state.code = code;
  // Both text paths are cut to 79 characters before trailing blanks go. So table entry 78,
  // "Invalid Number Of Parameters ", is stored without its last blank.
  state.text = text.empty() ? ErrorMessage(code) : ShownText(text);
  while (!state.text.empty() && state.text.back() == ' ') state.text.pop_back();
  state.file = file;
  state.file_name = std::string(file_name);
  state.driver_code = 0;
  state.driver_text.clear();
}

}  // namespace

std::string ErrorMessage(int code) {
  const std::string_view text = ErrorMessageTable(code);
  // A code with no table text, such as 1234, gives "Unknown Error Posted : 1234".
  if (text.empty()) return "Unknown Error Posted : " + std::to_string(code);
  return ShownText(text);
}

int MapOsError(int errno_value) {
  switch (errno_value) {
    case ENOENT:
      return kHostFileNotFound;
    case ENOTDIR:
      return kHostPathNotFound;
    case EMFILE:
    case ENFILE:
      return kHostTooManyOpenFiles;
    case EACCES:
    case EPERM:
      return kHostAccessDenied;
    case ENOMEM:
      return kHostInsufficientMemory;
    case EROFS:
      return kHostWriteProtect;
    case EIO:
      return kHostGeneralFailure;
    case ENOSPC:
      return kHostDiskFull;
    case EEXIST:
      return kHostFileExists;
    case EINVAL:
      return kHostInvalidParameter;
    case EAGAIN:
      return kHostLockViolation;  // a byte-range lock held by another open
    default:
      return kHostGeneralFailure;
  }
}

void PostError(int code, const void* file, std::string_view file_name) {
  // errno is saved first and written back after, so the caller still sees the value that caused
  // the posting.
  const int saved_errno = errno;
  SetPosted(code, {}, file, file_name, saved_errno);
  errno = saved_errno;
}

void PostRuntimeError(int code, std::string_view text) {
  const int saved_errno = errno;
  SetPosted(code, text, nullptr, {}, saved_errno);
  errno = saved_errno;
}

void PostDriverError(int driver_code, std::string_view driver_text) {
  ErrorState& state = CurrentErrorState();
  state.driver_code = driver_code;
  state.driver_text = std::string(driver_text);
}

void ClearError() {
  // Field by field: the texts keep their room, so clearing after every read allocates nothing.
  ErrorState& state = CurrentErrorState();
  state.code = 0;
  state.text.clear();
  state.file = nullptr;
  state.file_name.clear();
  state.driver_code = 0;
  state.driver_text.clear();
  state.os_error = 0;
}

int CurrentThreadNumber() {
  static std::atomic<int> next{1};
  // Each thread takes the next counter value on its first call and keeps that number for its life.
  thread_local int number = next.fetch_add(1);
  return number;
}

}  // namespace ordilan
