#pragma once
// Ids of the built-in catalogue's messages, the numbers framework classes report by through the
// error manager. An application's own catalogue block may reuse an id to replace or extend the
// text (see ErrorManager::AddEntries). Named after the entry's title; where several entries share
// a title, after what sets them apart. Id 29 has no entry.
#include <cstdint>

namespace ordilan {

// Plain enum on purpose: ids travel as std::uint16_t through the error manager, the managers'
// LASTERROR and stored catalogue blocks.
enum MessageId : std::uint16_t {
  kMessageRecordRetrievalError = 1,
  kMessageAccessDenied = 2,
  kMessageRecordAdded = 3,
  kMessageRecordInsertError = 4,
  kMessageAddNewRecord = 5,
  kMessageChangedByOther = 6,
  kMessageChangedByOtherShown = 7,  // the other station's version is now displayed
  kMessageChangesWillBeLost = 8,
  kMessageConfirmDelete = 9,
  kMessageFileCreationError = 10,
  kMessageRecordNotDeleted = 11,
  kMessageCannotDeleteHere = 12,
  kMessageDuplicateKeyError = 13,
  kMessageMustBeInFile = 14,
  kMessageMustBeInList = 15,
  kMessageMustBeBetween = 16,
  kMessageMustBeLower = 17,
  kMessageMustBeHigher = 18,
  kMessageFileLoadError = 19,
  kMessageCannotInsertHere = 20,
  kMessageTransactionCancelled = 21,
  kMessageNoRecords = 22,
  kMessageFileAccessError = 23,
  kMessageProcedureNotDefined = 24,
  kMessageRecordNotUpdated = 25,
  kMessageKeyNotBuilt = 26,
  kMessageInvalidKey = 27,
  kMessageRecordNotRead = 28,
  kMessageIntegrityDeleteError = 30,
  kMessageIntegrityUpdateError = 31,
  kMessageAutoIncrementError = 32,
  kMessageRecordDeleteError = 33,  // asks whether to try again
  kMessageRecordUpdateError = 34,  // asks whether to try again
  kMessageSaveRecord = 35,
  kMessageBeginningOfFile = 36,
  kMessageEndOfFile = 37,
  kMessageCannotUpdateHere = 38,
  kMessageFileUsageError = 39,
  kMessageViewOpenError = 40,
  kMessageUnsupportedQbeColumn = 41,
};

}  // namespace ordilan
