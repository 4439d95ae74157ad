#pragma once
// The runtime's error state: ERRORCODE, ERROR, ERRORFILE and the file driver's own code and text,
// one set per thread. File drivers and runtime operations post errors through PostError; callers
// read them at once. Posting code 0 means "the operating system's last error": the code becomes
// 300 plus that error's number in the host table (MapOsError turns a POSIX errno into it).
#include <cstddef>
#include <string>
#include <string_view>

namespace ordilan {

// ERROR holds at most this many characters.
inline constexpr std::size_t kErrorTextLimit = 79;

// ClearError resets these field by field: a field added here is added there too.
struct ErrorState {
  int code = 0;                // ERRORCODE
  std::string text;            // ERROR: at most 79 characters, trailing blanks removed
  const void* file = nullptr;  // ERRORFILE: the FILE the driver was called for
  std::string file_name;       // its name, for messages
  int driver_code = 0;         // the driver's own error code (0 when none)
  std::string driver_text;     // and its text
  int os_error = 0;            // host error number saved when the error was posted
};

// This thread's error state.
ErrorState& CurrentErrorState();

// The posting routine: saves the OS error (errno, mapped), turns code 0 into 300 + that number,
// sets the code and its text, and ERRORFILE. Clears the driver code and text.
void PostError(int code, const void* file = nullptr, std::string_view file_name = {});
// Posts a runtime error whose text is given by the caller instead of the table (for example
// 501 "String Stack Error"); otherwise as PostError, with no ERRORFILE.
void PostRuntimeError(int code, std::string_view text);
// Records the driver's own code and text beside the posted error (after PostError).
void PostDriverError(int driver_code, std::string_view driver_text);
// ERRORCODE 0, empty texts, no file.
void ClearError();

inline int ErrorCode() { return CurrentErrorState().code; }
inline const std::string& ErrorText() { return CurrentErrorState().text; }

// The text of message `code` (leading blanks skipped, at most 79 characters), or
// "Unknown Error Posted : N" when the table has no text for it.
std::string ErrorMessage(int code);
// The host error number (the part after 300) for a POSIX errno value.
int MapOsError(int errno_value);

// The runtime's current thread number: 1 for the first thread that asks, then 2, 3, ...
int CurrentThreadNumber();

}  // namespace ordilan
