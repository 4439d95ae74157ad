#include "storage/op_codes.h"

#include <array>

namespace ordilan {

std::string_view OpName(int code) {
  static constexpr std::array<std::string_view, kLastOpCode + 1> kNames = {"(0)",
                                                                           "ADD",
                                                                           "BOF",
                                                                           "BUILDfile",
                                                                           "APPEND",
                                                                           "BUILDdyn",
                                                                           "BUILDkey",
                                                                           "CLOSE",
                                                                           "COMMIT",
                                                                           "COPY",
                                                                           "CREATE",
                                                                           "DELETE",
                                                                           "DUPLICATE",
                                                                           "EMPTY",
                                                                           "EOF",
                                                                           "GETfilekey",
                                                                           "GETfileptr",
                                                                           "GETkeyptr",
                                                                           "HOLDfile",
                                                                           "HOLDfilesec",
                                                                           "LOCKfile",
                                                                           "LOCKfilesec",
                                                                           "LOGOUT",
                                                                           "NAME",
                                                                           "NEXT",
                                                                           "OPEN",
                                                                           "PACK",
                                                                           "POINTERfile",
                                                                           "POINTERkey",
                                                                           "FLUSH",
                                                                           "PUT",
                                                                           "PREVIOUS",
                                                                           "RECORDSfile",
                                                                           "RECORDSkey",
                                                                           "BUILDdynfilter",
                                                                           "(35)",
                                                                           "RELEASE",
                                                                           "REMOVE",
                                                                           "RENAME",
                                                                           "(39)",
                                                                           "ROLLBACK",
                                                                           "SETfile",
                                                                           "SETfilekey",
                                                                           "SETfileptr",
                                                                           "SETkey",
                                                                           "SETkeykey",
                                                                           "SETkeyptr",
                                                                           "SETkeykeyptr",
                                                                           "SHARE",
                                                                           "SKIP",
                                                                           "UNLOCK",
                                                                           "ADDfilelen",
                                                                           "BYTES",
                                                                           "GETfileptrlen",
                                                                           "PUTfileptr",
                                                                           "PUTfileptrlen",
                                                                           "STREAM",
                                                                           "DUPLICATEkey",
                                                                           "WATCH",
                                                                           "APPENDlen",
                                                                           "SEND",
                                                                           "POSITIONfile",
                                                                           "POSITIONkey",
                                                                           "RESETfile",
                                                                           "RESETkey",
                                                                           "NOMEMO",
                                                                           "REGETfile",
                                                                           "REGETkey",
                                                                           "NULL",
                                                                           "SETNULL",
                                                                           "SETNONULL",
                                                                           "SET_PROPERTY",
                                                                           "GET_PROPERTY",
                                                                           "QUERY_KEY",
                                                                           "QUERY_VIEW",
                                                                           "BLOB_YIELD",
                                                                           "BLOB_TAKE",
                                                                           "BLOB_SIZE",
                                                                           "BLOB_GET_PROP",
                                                                           "BLOB_SET_PROP",
                                                                           "BUFFER",
                                                                           "SETview",
                                                                           "CLEAR",
                                                                           "RESETviewfile",
                                                                           "BUILDevent",
                                                                           "SETPROPERTYkey",
                                                                           "GETPROPERTYkey",
                                                                           "Internal",
                                                                           "DO_PROPERTY",
                                                                           "DOPROPERTYkey",
                                                                           "DOPROPERTYblob",
                                                                           "Internal",
                                                                           "INVIEW",
                                                                           "ENDVIEW",
                                                                           "Internal",
                                                                           "COUNTRECORDS"};
  if (code < 0 || code > kLastOpCode) return {};
  return kNames[static_cast<std::size_t>(code)];
}

bool OpTransfersRecord(OpCode code) {
  switch (code) {
    case OpCode::kAdd:
    case OpCode::kAddFileLen:
    case OpCode::kAppend:
    case OpCode::kAppendLen:
    case OpCode::kDelete:
    case OpCode::kGetFileKey:
    case OpCode::kGetFilePtr:
    case OpCode::kGetFilePtrLen:
    case OpCode::kGetKeyPtr:
    case OpCode::kNext:
    case OpCode::kPrevious:
    case OpCode::kPut:
    case OpCode::kPutFilePtr:
    case OpCode::kPutFilePtrLen:
    case OpCode::kRegetFile:
    case OpCode::kRegetKey:
      return true;
    default:
      return false;
  }
}

}  // namespace ordilan
