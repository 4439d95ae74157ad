/*
 * Checks the per-thread error state from outside: code-0 postings driven by errno, table and
 * fallback texts, trimming and cutting of texts, clearing, and separation between threads. It also
 * checks how completely the message table covers its ranges, and that each named code reaches the
 * text its name promises. Tests set errno themselves and put it back to 0. Most end with
 * ClearError, so later tests start from code 0.
 */
#include "runtime/error_state.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <thread>

#include "runtime/error_codes.h"
#include "runtime/error_messages.h"

namespace ordilan {
namespace {

TEST(ErrorStateTest, CodeZeroTakesTheOperatingSystemError) {
  errno = ENOENT;
  int file = 0;
  // ENOENT maps to host number 2, so ERRORCODE is 300 + 2 = 302, with the host table's text.
  PostError(0, &file, "data");
  EXPECT_EQ(ErrorCode(), 302);
  EXPECT_EQ(ErrorText(), "File Not Found");
  EXPECT_EQ(CurrentErrorState().file, &file);
  EXPECT_EQ(CurrentErrorState().file_name, "data");
  EXPECT_EQ(CurrentErrorState().os_error, 2);
  EXPECT_EQ(errno, ENOENT);  // posting leaves errno as it found it
  // Each row sets errno and posts code 0, and the expected code is 300 plus the host number. For
  // example, EROFS maps to 19 and gives 319, and EPERM shares EACCES's 305.
  struct Case {
    int errno_value, code;
    const char* text;
  } const cases[] = {
      {ENOTDIR, 303, "Path Not Found"},     {EMFILE, 304, "Too Many Open Files"},
      {EACCES, 305, "Access Denied"},       {EPERM, 305, "Access Denied"},
      {ENOMEM, 308, "Insufficient Memory"}, {EROFS, 319, "Write Protect"},
      {EIO, 331, "General Failure"},        {ENOSPC, 339, "Handle Disk Full"},
      {EEXIST, 380, "File Already Exists"}, {EINVAL, 387, "Invalid Parameter"},
      {EAGAIN, 333, "Lock Violation"},      {ENOTSUP, 331, "General Failure"},
  };
  // ENOTSUP has no case of its own in MapOsError, so it falls to General Failure, 331.
  for (const auto& c : cases) {
    errno = c.errno_value;
    // No file is passed, so each of these postings leaves ERRORFILE null.
    PostError(0);
    EXPECT_EQ(ErrorCode(), c.code) << c.errno_value;
    EXPECT_EQ(ErrorText(), c.text) << c.errno_value;
  }
  // Reset so that no later code-0 posting picks up this errno by accident.
  errno = 0;
}

TEST(ErrorStateTest, TextsAndUnknownCodes) {
  // 1234 has no table text, so ErrorMessage builds the fallback text with the number in it.
  PostError(1234);
  EXPECT_EQ(ErrorCode(), 1234);
  EXPECT_EQ(ErrorText(), "Unknown Error Posted : 1234");
  PostError(89);
  EXPECT_EQ(ErrorText(), "Record Changed By Another Station");
  PostError(78);  // the table keeps its trailing blank; ERROR is used without it
  EXPECT_EQ(ErrorMessageTable(78), "Invalid Number Of Parameters ");
  EXPECT_EQ(ErrorText(), "Invalid Number Of Parameters");
  // PostDriverError adds to the current posting only, and the next PostError must wipe it again.
  PostDriverError(17, "driver detail");
  EXPECT_EQ(CurrentErrorState().driver_code, 17);
  PostError(35);
  EXPECT_EQ(CurrentErrorState().driver_code, 0);  // a new posting clears the driver's part
  EXPECT_TRUE(CurrentErrorState().driver_text.empty());
  ClearError();
  EXPECT_EQ(ErrorCode(), 0);
  EXPECT_TRUE(ErrorText().empty());
}

TEST(ErrorStateTest, ClearErrorResetsEveryPart) {
  const int file = 0;
  errno = EACCES;
  // Every field is first given a non-zero or non-empty value, so each check below fails if
  // ClearError skips that field.
  PostError(0, &file, "a file name long enough to live outside the string");
  PostDriverError(17, "a driver's text long enough to live outside the string");
  ClearError();
  const ErrorState& state = CurrentErrorState();
  EXPECT_EQ(state.code, 0);
  EXPECT_TRUE(state.text.empty());
  EXPECT_EQ(state.file, nullptr);
  EXPECT_TRUE(state.file_name.empty());
  EXPECT_EQ(state.driver_code, 0);
  EXPECT_TRUE(state.driver_text.empty());
  EXPECT_EQ(state.os_error, 0);
  errno = 0;
}

TEST(ErrorStateTest, RuntimeErrorsCarryTheirOwnTextCutTo79) {
  // Leading blanks are dropped before the caller's text is stored.
  PostRuntimeError(501, "   String Stack Error");
  EXPECT_EQ(ErrorCode(), 501);
  EXPECT_EQ(ErrorText(), "String Stack Error");
  const std::string long_text(120, 'x');
  // 120 characters are cut to kErrorTextLimit, 79.
  PostRuntimeError(800, long_text);
  EXPECT_EQ(ErrorText(), std::string(79, 'x'));
  // 403 is read through ErrorMessage without being posted. Its table text is under 79 characters,
  // so it comes back whole.
  EXPECT_EQ(ErrorMessage(403), "Termination caused by signal.  (User break or Floating point)");
  ClearError();
}

TEST(ErrorStateTest, EachThreadHasItsOwnState) {
  PostError(35);
  int other_code = -1;
  // The new thread's state starts fresh, so it reads code 0. Its posting of 40 does not reach this
  // thread's 35.
  std::thread([&] {
    other_code = ErrorCode();
    PostError(40);
  }).join();
  EXPECT_EQ(other_code, 0);
  EXPECT_EQ(ErrorCode(), 35);
  ClearError();
}

TEST(ErrorMessagesTest, TableRangesAreComplete) {
  struct Range {
    int first, last, with_text;
  } const ranges[] = {
      {301, 391, 72}, {401, 410, 10}, {501, 515, 15}, {520, 544, 25}, {601, 605, 5}, {800, 802, 3},
  };
  for (const auto& range : ranges) {
    int count = 0;
    for (int code = range.first; code <= range.last; ++code) {
      const std::string_view text = ErrorMessageTable(code);
      if (!text.empty()) ++count;
      // Every text in the ranges, not only those listed below, must fit in ERROR's 79 characters.
      EXPECT_LE(text.size(), 79u) << code;
    }
    EXPECT_EQ(count, range.with_text) << range.first << "-" << range.last;
  }
  struct Case {
    int code;
    const char* text;
  } const cases[] = {
      {301, "Invalid Function"},    {350, "Not Supported "},
      {391, "Unknown Error"},       {410, "Pure Virtual Function Called"},
      {507, "Internal error 07"},   {532, "Unable to open MDI window on APPLICATION's thread"},
      {544, "Too Many VBX Hooks"},  {603, "DDEexecute - invalid command"},
      {801, "No BIND on variable"},
  };
  // The raw table is compared, so trailing blanks such as the one in 350's "Not Supported " must
  // match exactly.
  for (const auto& c : cases) EXPECT_EQ(ErrorMessageTable(c.code), c.text) << c.code;
  // Gaps inside the ranges, such as 314 and 340, and codes just past each range, such as 411 and
  // 516, must have no text.
  for (const int code : {314, 340, 389, 411, 500, 516, 519, 545, 600, 606, 799, 803}) {
    EXPECT_TRUE(ErrorMessageTable(code).empty()) << code;
  }
}

// Each name stands for the number whose text says the same thing; a name moved to a wrong number
// shows here.
TEST(ErrorCodesTest, NamesMatchTheirTexts) {
  // Each name is checked through ErrorMessage, which skips leading blanks and cuts to 79 but keeps
  // trailing blanks. That is why the row for 78 expects its last blank.
  struct Case {
    int code;
    const char* text;
  } const cases[] = {
      {kErrorFileNotFound, "File Not Found"},
      {kErrorPathNotFound, "Path Not Found"},
      {kErrorTooManyOpenFiles, "Too Many Open Files"},
      {kErrorAccessDenied, "Access Denied"},
      {kErrorMemoryCorrupted, "Memory Corrupted"},
      {kErrorInsufficientMemory, "Insufficient Memory"},
      {kErrorEntryNotFound, "Entry Not Found"},
      {kErrorFileAlreadyLocked, "File Is Already Locked"},
      {kErrorRecordNotAvailable, "Record Not Available"},
      {kErrorRecordNotFound, "Record Not Found"},
      {kErrorInvalidDataFile, "Invalid Data File"},
      {kErrorFileNotOpen, "File Not Open"},
      {kErrorInvalidKeyFile, "Invalid Key File"},
      {kErrorDuplicateKey, "Creates Duplicate Key"},
      {kErrorRecordAlreadyHeld, "Record Is Already Held"},
      {kErrorInvalidFilename, "Invalid Filename"},
      {kErrorKeyMustBeRebuilt, "Key File Must Be Rebuilt"},
      {kErrorInvalidRecordDeclaration, "Invalid Record Declaration"},
      {kErrorUnableToLogTransaction, "Unable To Log Transaction"},
      {kErrorFileAlreadyOpen, "File Already Open"},
      {kErrorInvalidFileFormat, "Invalid Velmora File"},
      {kErrorNoCreateAttribute, "No Create Attribute"},
      {kErrorFileMustBeShared, "File Must Be Shared"},
      {kErrorLogoutAlreadyActive, "LOGOUT Already Active"},
      {kErrorInvalidMemoFile, "Invalid Memo File"},
      {kErrorExclusiveAccessRequired, "Exclusive Access Required"},
      {kErrorSharingViolation, "Sharing Violation"},
      {kErrorUnableToRollback, "Unable To ROLLBACK Transaction"},
      {kErrorMemoFileMissing, "Memo File Missing"},
      {kErrorInvalidFieldType, "Invalid Field Type Descriptor"},
      {kErrorInvalidIndexString, "Invalid Index String"},
      {kErrorUnableToAccessIndex, "Unable To Access Index"},
      {kErrorInvalidParameterCount, "Invalid Number Of Parameters "},
      {kErrorUnsupportedDataType, "Unsupported Data Type In File"},
      {kErrorUnsupportedFunction, "Unsupported File Driver Function"},
      {kErrorUnknownErrorPosted, "Unknown Error Posted"},
      {kErrorInvalidKeyLength, "Invalid Key Length"},
      {kErrorRecordChangedByOther, "Record Changed By Another Station"},
      {kErrorFileSystem, "File System Error"},
      {kErrorLogoutNotActive, "LOGOUT Not Active"},
      {kErrorBuildInProgress, "BUILD In Progress"},
      {kErrorBuildCancelled, "BUILD Cancelled"},
      {kErrorServerNotFound, "Server Not Found"},
      {kErrorRemoteObjectNotFound, "Remote Object Not Found"},
      {kErrorNoReturnValue, "No return value from function"},
      {kErrorInternal, "Internal error 01"},
      {kErrorEventToReportControl, "Event posted to a report control"},
      {kErrorRecordTooLarge, "Metafile record too large in report"},
      {kErrorPrinterDevice, "Unexpected error opening printer device"},
      {kErrorReportAlreadyOpen, "Report is already open"},
      {kErrorPrintNotReport, "PRINT must only be called for reports"},
      {kErrorEndPageNotReport, "ENDPAGE must only be called for reports"},
      {kErrorInvalidExpression, "Invalid expression for EVALUATE"},
      {kErrorNoBind, "No BIND on variable"},
      {kErrorScopeMismatch, "Mismatched PUSHSCOPE/POPSCOPE"},
      {HostErrorCode(kHostFileNotFound), "File Not Found"},
      {HostErrorCode(kHostPathNotFound), "Path Not Found"},
      {HostErrorCode(kHostTooManyOpenFiles), "Too Many Open Files"},
      {HostErrorCode(kHostAccessDenied), "Access Denied"},
      {HostErrorCode(kHostInsufficientMemory), "Insufficient Memory"},
      {HostErrorCode(kHostWriteProtect), "Write Protect"},
      {HostErrorCode(kHostGeneralFailure), "General Failure"},
      {HostErrorCode(kHostLockViolation), "Lock Violation"},
      {HostErrorCode(kHostDiskFull), "Handle Disk Full"},
      {HostErrorCode(kHostFileExists), "File Already Exists"},
      {HostErrorCode(kHostInvalidParameter), "Invalid Parameter"},
  };
  // Host rows are already 300 plus the host number; for example, kHostDiskFull gives 339. So the
  // text MapOsError's result leads to is the one the name promises.
  for (const auto& c : cases) EXPECT_EQ(ErrorMessage(c.code), c.text) << c.code;
}

}  // namespace
}  // namespace ordilan
