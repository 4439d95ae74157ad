// The built-in message catalogue: one row per entry, in the order the catalogue is stored (the
// order decides which of two entries with one id a lookup finds first). BuiltinCatalogue encodes
// the rows into the storage format ErrorManager::AddEntries reads: a 16-bit little-endian entry
// count, then per entry the id (16-bit little-endian), the level byte, and the title and the
// message, each a length byte followed by its characters.
#include "framework/data/builtin_catalogue.h"

#include <string>

namespace ordilan {
namespace {

// The table is constexpr so the size check below runs at compile time, and rows are encoded in
// exactly the order listed. It holds 40 rows, so the encoded block opens with the count bytes 0x28
// 0x00. Tokens such as %File, %ErrorText, %Message and %Field stay literal here and are filled in
// by ErrorManager::SubstituteTokens when an entry is shown.
constexpr BuiltinMessage kBuiltinMessages[] = {
    {kMessageInvalidKey, kLevelNotify, "Invalid Key",
     "%File key file is invalid. Key must be rebuilt."},
    {kMessageKeyNotBuilt, kLevelFatal, "Key was not built",
     "Error: (%ErrorText) repairing key for %File."},
    {kMessageFileCreationError, kLevelFatal, "File Creation Error",
     "Error: (%ErrorText) creating %File."},
    {kMessageProcedureNotDefined, kLevelNotify, "Procedure not defined",
     "The Procedure %Message has not been defined."},
    {kMessageMustBeLower, kLevelNotify, "Range Error",
     "The value of %Field must be lower than %Message."},
    {kMessageMustBeHigher, kLevelNotify, "Range Error",
     "The value of %Field must be higher than %Message."},
    {kMessageMustBeBetween, kLevelNotify, "Range Error",
     "The value of %Field must be between %Message."},
    {kMessageMustBeInFile, kLevelNotify, "Field contents error",
     "The value of %Field must be found in the %Message file."},
    {kMessageIntegrityUpdateError, kLevelNotify, "Referential Integrity Update Error",
     "This record is referenced from the file %File. Linking field(s) have been restricted from "
     "change and have been reset to original values."},
    {kMessageIntegrityDeleteError, kLevelNotify, "Referential Integrity Delete Error",
     "This record is referenced from the file %File. This record cannot be deleted while these "
     "references exist."},
    {kMessageRecordInsertError, kLevelNotify, "Record Insert Error",
     "An error was experienced during the creation of a record. Error: %ErrorText."},
    {kMessageChangedByOther, kLevelNotify, "Record Was Not Updated",
     "This record was changed by another station."},
    {kMessageChangedByOtherShown, kLevelNotify, "Record Was Not Updated",
     "This record was changed by another station. Those changes will now be displayed. Use the "
     "Ditto Button or Ctrl+' to recall your changes."},
    {kMessageRecordUpdateError, kLevelUser, "Record Update Error",
     "An error was experienced changing this record. Do you want to try to save again?"},
    {kMessageRecordDeleteError, kLevelUser, "Record Delete Error",
     "An error was experienced deleting this record. Do you want to try to delete it again?"},
    {kMessageCannotInsertHere, kLevelNotify, "Invalid Request",
     "This form cannot be used to insert a record"},
    {kMessageCannotUpdateHere, kLevelNotify, "Invalid Request",
     "This form cannot be used to update a record"},
    {kMessageCannotDeleteHere, kLevelNotify, "Invalid Request",
     "This form cannot be used to delete a record"},
    {kMessageChangesWillBeLost, kLevelUser, "Changes will be lost!",
     "Are you sure you want to cancel?"},
    {kMessageDuplicateKeyError, kLevelNotify, "Duplicate Key Error",
     "Adding this record creates a duplicate entry for the key: %Message"},
    {kMessageAutoIncrementError, kLevelUser, "Auto Increment Error",
     "Attempts to automatically number this record have failed.  Error: %ErrorText. Try Again?"},
    {kMessageFileLoadError, kLevelNotify, "File Load Error",
     "%File File Load Error.  Error: %ErrorText."},
    {kMessageBeginningOfFile, kLevelUser, "Beginning of File Error",
     "The beginning of the file was encountered. Do you want to start again from the end of the "
     "file?"},
    {kMessageEndOfFile, kLevelUser, "End of File Error",
     "The end of the file was encountered. Do you want to start again from the beginning?"},
    {kMessageFileAccessError, kLevelFatal, "File Access Error",
     "File (%File) could not be opened.  Error: %ErrorText."},
    {kMessageRecordNotUpdated, kLevelNotify, "Record was not updated",
     "An error (%ErrorText) was experienced when making changes to the %File file."},
    {kMessageRecordNotDeleted, kLevelNotify, "Record was not deleted",
     "An error (%ErrorText) was experienced when deleting a record from the %File file."},
    {kMessageConfirmDelete, kLevelUser, "Confirm Delete",
     "Are you sure you want to delete the highlighted record?"},
    {kMessageSaveRecord, kLevelUser, "Save Record",
     "Do you want to save the changes to this record?"},
    {kMessageTransactionCancelled, kLevelNotify, "Transaction cancelled",
     "Error: (%ErrorText) attempting to frame the transaction on %File."},
    {kMessageRecordRetrievalError, kLevelNotify, "Record Retrieval Error",
     "Error: (%ErrorText) attempting to access a record from the %File file.  Returning to "
     "previous window."},
    {kMessageViewOpenError, kLevelNotify, "View Open Error",
     "Error: (%ErrorText) attempting to open the current VIEW. Filter and Range Limits ignored."},
    {kMessageRecordAdded, kLevelUser, "Record Added",
     "This record has been added to the file. Do you want to add another record?"},
    {kMessageRecordNotRead, kLevelNotify, "Record not read",
     "A record held by another station was encountered reading from the %File file."},
    {kMessageAddNewRecord, kLevelNotify, "Add New Record?",
     "Record match not found, do you wish to add a new one?"},
    {kMessageMustBeInList, kLevelNotify, "Value Error",
     "The value of %Field must be in the list : %Message."},
    {kMessageNoRecords, kLevelNotify, "No Records", "There are no records available to process."},
    {kMessageAccessDenied, kLevelNotify, "Access Denied",
     "Could not get write access to %File so trying read-only."},
    {kMessageFileUsageError, kLevelProgram, "File Usage Error",
     "Attempt to use file (%File) before it was opened"},
    {kMessageUnsupportedQbeColumn, kLevelNotify, "Unsupported QBE Column",
     "The saved QBE column, %Field is not supported. It will be dropped from the query."},
};

// Every text must fit its length byte; the stored format has no room for more.
constexpr bool EveryTextFitsItsLengthByte() {
  // Checks every row, titles and texts alike; a single overlong string makes the whole function
  // false.
  for (const BuiltinMessage& message : kBuiltinMessages) {
    // 255 is the largest value one unsigned length byte can hold.
    if (message.title.size() > 255 || message.text.size() > 255) return false;
  }
  // Reached only when no row failed the check.
  return true;
}
// Without this check, AppendCounted's cast would wrap an overlong length: a 256-character text
// would get the length byte 0, and the reader would lose its place in the block.
static_assert(EveryTextFitsItsLengthByte());

// Writes the low byte first, then the high byte. For example, 0x1234 is appended as 0x34 then
// 0x12, matching what AddEntries reassembles as byte(at) | byte(at + 1) << 8.
void AppendLittleEndian16(std::string& out, std::uint16_t value) {
  // Masking keeps only bits 0 to 7 for the first byte.
  out += static_cast<char>(value & 0xFF);
  // Because value is 16 bits wide, the shift leaves exactly the high byte.
  out += static_cast<char>(value >> 8);
}

// Writes a length byte, then the characters, with no terminator. The reader takes exactly that
// many bytes, so an embedded space or percent sign needs no escaping.
void AppendCounted(std::string& out, std::string_view text) {
  // The cast keeps only the low 8 bits of the size. For the table rows, the static_assert above
  // keeps every size within 0 to 255.
  out += static_cast<char>(text.size());
  // The characters are copied as they are, with no trailing NUL.
  out += text;
}

// Each entry takes 5 bytes plus its title and text. The first row has the 11-character title
// "Invalid Key" and a 47-character message, so it takes 2 + 1 + 1 + 11 + 1 + 47 = 63 bytes, right
// after the 2 count bytes.
std::string EncodedCatalogue() {
  std::string out;
  // std::size gives the row count, 40, which fits the 16-bit count field.
  AppendLittleEndian16(out, static_cast<std::uint16_t>(std::size(kBuiltinMessages)));
  // Rows are written in array order, which is the order AddEntries appends them in.
  for (const BuiltinMessage& message : kBuiltinMessages) {
    AppendLittleEndian16(out, message.id);
    // The level is stored as one byte; AddEntries reads it back into FATALITY.
    out += static_cast<char>(message.level);
    AppendCounted(out, message.title);
    AppendCounted(out, message.text);
  }
  // The returned block contains no trailing data after the last entry.
  return out;
}

}  // namespace

// The span refers to the static array itself, so it stays valid for the whole program.
std::span<const BuiltinMessage> BuiltinMessages() { return kBuiltinMessages; }

// Gives the same block on every call; ErrorManager::Init reads it each time it starts.
std::string_view BuiltinCatalogue() {
  // A function-local static is built on the first call only, and C++ makes that first
  // initialisation thread-safe. Later calls reuse the string, so the views that AddEntries stores
  // into its own copy are unaffected.
  static const std::string catalogue = EncodedCatalogue();
  return catalogue;
}

}  // namespace ordilan
