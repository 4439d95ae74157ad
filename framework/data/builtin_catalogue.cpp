// The built-in message catalogue in its storage format: a 16-bit little-endian entry count, then
// per entry the id (16-bit little-endian), the level byte, the title and the message, each a length
// byte followed by its characters. The order of the entries matters for lookups.
#include "framework/data/builtin_catalogue.h"

namespace ordilan {
namespace {

// Each entry: id low, id high, level, title length, title, message length, message.
constexpr char kCatalogue[] =
    "\x28\x00"  // entry count
    "\x1b\x00\x05" "\x0b" "Invalid Key"
    "\x2f" "%File key file is invalid. Key must be rebuilt."
    "\x1a\x00\x03" "\x11" "Key was not built"
    "\x2c" "Error: (%ErrorText) repairing key for %File."
    "\x0a\x00\x03" "\x13" "File Creation Error"
    "\x23" "Error: (%ErrorText) creating %File."
    "\x18\x00\x05" "\x15" "Procedure not defined"
    "\x2c" "The Procedure %Message has not been defined."
    "\x11\x00\x05" "\x0b" "Range Error"
    "\x30" "The value of %Field must be lower than %Message."
    "\x12\x00\x05" "\x0b" "Range Error"
    "\x31" "The value of %Field must be higher than %Message."
    "\x10\x00\x05" "\x0b" "Range Error"
    "\x2d" "The value of %Field must be between %Message."
    "\x0e\x00\x05" "\x14" "Field contents error"
    "\x37" "The value of %Field must be found in the %Message file."
    "\x1f\x00\x05" "\x22" "Referential Integrity Update Error"
    "\x88" "This record is referenced from the file %File. Linking field(s) have been restricted from change and have been reset to original values."
    "\x1e\x00\x05" "\x22" "Referential Integrity Delete Error"
    "\x6a" "This record is referenced from the file %File. This record cannot be deleted while these references exist."
    "\x04\x00\x05" "\x13" "Record Insert Error"
    "\x4c" "An error was experienced during the creation of a record. Error: %ErrorText."
    "\x06\x00\x05" "\x16" "Record Was Not Updated"
    "\x2b" "This record was changed by another station."
    "\x07\x00\x05" "\x16" "Record Was Not Updated"
    "\x87" "This record was changed by another station. Those changes will now be displayed. Use the Ditto Button or Ctrl+' to recall your changes."
    "\x22\x00\x01" "\x13" "Record Update Error"
    "\x50" "An error was experienced changing this record. Do you want to try to save again?"
    "\x21\x00\x01" "\x13" "Record Delete Error"
    "\x55" "An error was experienced deleting this record. Do you want to try to delete it again?"
    "\x14\x00\x05" "\x0f" "Invalid Request"
    "\x2b" "This form cannot be used to insert a record"
    "\x26\x00\x05" "\x0f" "Invalid Request"
    "\x2b" "This form cannot be used to update a record"
    "\x0c\x00\x05" "\x0f" "Invalid Request"
    "\x2b" "This form cannot be used to delete a record"
    "\x08\x00\x01" "\x15" "Changes will be lost!"
    "\x20" "Are you sure you want to cancel?"
    "\x0d\x00\x05" "\x13" "Duplicate Key Error"
    "\x42" "Adding this record creates a duplicate entry for the key: %Message"
    "\x20\x00\x01" "\x14" "Auto Increment Error"
    "\x58" "Attempts to automatically number this record have failed.  Error: %ErrorText. Try Again?"
    "\x13\x00\x05" "\x0f" "File Load Error"
    "\x2a" "%File File Load Error.  Error: %ErrorText."
    "\x24\x00\x01" "\x17" "Beginning of File Error"
    "\x5f" "The beginning of the file was encountered. Do you want to start again from the end of the file?"
    "\x25\x00\x01" "\x11" "End of File Error"
    "\x53" "The end of the file was encountered. Do you want to start again from the beginning?"
    "\x17\x00\x03" "\x11" "File Access Error"
    "\x35" "File (%File) could not be opened.  Error: %ErrorText."
    "\x19\x00\x05" "\x16" "Record was not updated"
    "\x4c" "An error (%ErrorText) was experienced when making changes to the %File file."
    "\x0b\x00\x05" "\x16" "Record was not deleted"
    "\x51" "An error (%ErrorText) was experienced when deleting a record from the %File file."
    "\x09\x00\x01" "\x0e" "Confirm Delete"
    "\x37" "Are you sure you want to delete the highlighted record?"
    "\x23\x00\x01" "\x0b" "Save Record"
    "\x2f" "Do you want to save the changes to this record?"
    "\x15\x00\x05" "\x15" "Transaction cancelled"
    "\x41" "Error: (%ErrorText) attempting to frame the transaction on %File."
    "\x01\x00\x05" "\x16" "Record Retrieval Error"
    "\x65" "Error: (%ErrorText) attempting to access a record from the %File file.  Returning to previous window."
    "\x28\x00\x05" "\x0f" "View Open Error"
    "\x59" "Error: (%ErrorText) attempting to open the current VIEW. Filter and Range Limits ignored."
    "\x03\x00\x01" "\x0c" "Record Added"
    "\x4a" "This record has been added to the file. Do you want to add another record?"
    "\x1c\x00\x05" "\x0f" "Record not read"
    "\x4d" "A record held by another station was encountered reading from the %File file."
    "\x05\x00\x05" "\x0f" "Add New Record?"
    "\x35" "Record match not found, do you wish to add a new one?"
    "\x0f\x00\x05" "\x0b" "Value Error"
    "\x33" "The value of %Field must be in the list : %Message."
    "\x16\x00\x05" "\x0a" "No Records"
    "\x2a" "There are no records available to process."
    "\x02\x00\x05" "\x0d" "Access Denied"
    "\x38" "Could not get write access to %File so trying read-only."
    "\x27\x00\x02" "\x10" "File Usage Error"
    "\x30" "Attempt to use file (%File) before it was opened"
    "\x29\x00\x05" "\x16" "Unsupported QBE Column"
    "\x51" "The saved QBE column, %Field is not supported. It will be dropped from the query.";

}  // namespace

std::string_view BuiltinCatalogue() {
  return std::string_view(kCatalogue, sizeof(kCatalogue) - 1);
}

}  // namespace ordilan
