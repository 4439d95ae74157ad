#pragma once
// Names for the ERRORCODE numbers the program posts or tests. The numbers are fixed: drivers,
// callers and stored traces know them, and runtime/error_messages.cpp keys its texts by them.
// Codes 301 and up are host errors: kErrorHostBase plus a HostError number.
//
// Plain (unscoped) enums on purpose: error codes travel as `int` through PostError, ErrorCode()
// and the drivers' `int* error`, and compare against these names without casts.

namespace ordilan {

enum ErrorNumber : int {
  kErrorNone = 0,
  // File errors.
  kErrorFileNotFound = 2,
  kErrorPathNotFound = 3,
  kErrorTooManyOpenFiles = 4,
  kErrorAccessDenied = 5,
  kErrorMemoryCorrupted = 7,
  kErrorInsufficientMemory = 8,
  kErrorEntryNotFound = 30,
  kErrorFileAlreadyLocked = 32,
  kErrorRecordNotAvailable = 33,  // also: past the end or the start of a file or VIEW
  kErrorRecordNotFound = 35,
  kErrorInvalidDataFile = 36,
  kErrorFileNotOpen = 37,
  kErrorInvalidKeyFile = 38,
  kErrorDuplicateKey = 40,
  kErrorRecordAlreadyHeld = 43,
  kErrorInvalidFilename = 45,
  kErrorKeyMustBeRebuilt = 46,
  kErrorInvalidRecordDeclaration = 47,
  kErrorUnableToLogTransaction = 48,
  kErrorFileAlreadyOpen = 52,
  kErrorInvalidFileFormat = 53,
  kErrorNoCreateAttribute = 54,
  kErrorFileMustBeShared = 55,
  kErrorLogoutAlreadyActive = 56,
  kErrorInvalidMemoFile = 57,
  kErrorExclusiveAccessRequired = 63,
  kErrorSharingViolation = 64,
  kErrorUnableToRollback = 65,
  kErrorMemoFileMissing = 73,
  kErrorInvalidFieldType = 75,
  kErrorInvalidIndexString = 76,
  kErrorUnableToAccessIndex = 77,
  kErrorInvalidParameterCount = 78,  // also: an argument the operation cannot take
  kErrorUnsupportedDataType = 79,
  kErrorUnsupportedFunction = 80,
  kErrorUnknownErrorPosted = 81,
  kErrorInvalidKeyLength = 88,
  kErrorRecordChangedByOther = 89,
  kErrorFileSystem = 90,
  kErrorLogoutNotActive = 91,
  kErrorBuildInProgress = 92,
  kErrorBuildCancelled = 93,
  kErrorServerNotFound = 95,
  kErrorRemoteObjectNotFound = 96,
  kErrorWrongPassword = 97,  // a protected file and a password (or none) that does not open it
  // Host errors: 300 plus the host's own number (see HostError).
  kErrorHostBase = 300,
  // Runtime errors.
  kErrorNoReturnValue = 406,
  kErrorInternal = 501,  // posted with a text of the caller's saying what ran out or broke
  kErrorEventToReportControl = 522,
  kErrorRecordTooLarge = 523,  // one band's drawing does not fit a metafile record
  kErrorPrinterDevice = 524,
  kErrorReportAlreadyOpen = 525,
  kErrorPrintNotReport = 538,
  kErrorEndPageNotReport = 539,
  // Evaluator errors.
  kErrorInvalidExpression = 800,
  kErrorNoBind = 801,
  kErrorScopeMismatch = 802,
};

// The host's own error numbers that MapOsError produces from POSIX errno values; ERRORCODE shows
// them as kErrorHostBase plus the number.
enum HostError : int {
  kHostFileNotFound = 2,
  kHostPathNotFound = 3,
  kHostTooManyOpenFiles = 4,
  kHostAccessDenied = 5,
  kHostInsufficientMemory = 8,
  kHostWriteProtect = 19,
  kHostGeneralFailure = 31,
  kHostLockViolation = 33,
  kHostDiskFull = 39,
  kHostFileExists = 80,
  kHostInvalidParameter = 87,
};

// The ERRORCODE that shows host error `host_error`.
constexpr int HostErrorCode(int host_error) {
  return static_cast<int>(kErrorHostBase) + host_error;
}

}  // namespace ordilan
