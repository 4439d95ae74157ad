#pragma once
// Driver-call tracing. When a driver's trace switches are on for a FILE, every call on it appends
// one line to the trace file, and the first traced call of the FILE writes its declaration first.
//
// Switches come from the user profile, section "VW" followed by the driver's registered name
// ("VWFERNWOOD" for the FWF driver): "Profile" (non-zero: trace), "TraceFile" (default
// "<name>.LOG", "FERNWOOD.LOG"), "Details" (non-zero: dump records and key values), the last
// honoured only for a FILE that allows it (the kFileAllowDetails attribute or the driver option
// "ALLOWDETAILS"). They are read at a FILE's first call and again at every OPEN, SHARE and CREATE.
//
// Formats (every line ends with "\r\n"):
//   call line    printf("%-18s", "<OP>(<label>[,<key label>[<key number>]] <thread>) "), then
//                "Error: <ERROR> " when the call posted an error ("File Error: <system message> "
//                for code 90), then "Time Taken: %ld.%02ld secs"
//   declaration  "FILE,DRIVER('<driver>'[,'<options>'])" [",OWNER(******)"] [",NAME('<name>')"]
//                [",CREATE"] [",ENCRYPT"] [",RECLAIM"] [",THREAD"]
//                per key:   "KEY(" or "INDEX(", components "%c%s" joined by ",", ")" then
//                           [",DUP"] [",OPT"] [",NOCASE"] [",PRIMARY"] [",NAME('<external>')"]
//                per memo:  "MEMO(<size>)" or "BLOB", [",BINARY"] [",NAME('<external>')"]
//                "RECORD", per field "<TYPE>[(<size>)|(<digits>,<places>)],NAME('<field>')",
//                "END", then "END" and an empty line
//   dump line    printf("  %-18s: ", field name) and the value: strings '%s', BYTE "%02XH",
//                integers in decimal, reals "%.14g", DATE "%02d <Mon> %d (<date number>)" (the
//                current month abbreviations) or "Invalid date (<stored value>)", TIME
//                "%02d:%02d:%02d.%02d (<time number>)" or "Invalid time (<stored value>)", anything
//                else "%02X " per byte
// With details, the record is dumped after ADD, APPEND, DELETE, GET, NEXT, PREVIOUS, PUT and REGET
// in all their forms, and the second key's values after SETkeykey and SETkeykeyptr.
#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/error_state.h"
#include "storage/driver.h"
#include "storage/file_desc.h"
#include "storage/op_codes.h"

namespace ordilan {

struct TraceSwitches {
  bool enabled = false;
  bool details = false;
  std::string trace_file;
};

// The switches of the driver registered as `driver_name`, from the user profile.
TraceSwitches ReadTraceSwitches(std::string_view driver_name);

// Reads the switches into `file` when due (first call; OPEN, SHARE, CREATE).
void UpdateTraceSwitches(OpCode op, FileDesc& file, const DriverRegistration& registration);
// Appends the trace of one finished call (declaration first if not yet written, call line, dump).
void WriteCallTrace(OpCode op, FileDesc& file, DriverArgs args, std::int64_t elapsed_hundredths);
// Appends a line of the driver's own (a fatal check number, say) to the FILE's trace when on.
void WriteTraceNote(FileDesc& file, std::string_view line);

// The clock "Time Taken" is measured with, in hundredths of a second. Tests set a fixed one;
// nullptr restores the steady clock.
using TraceTimer = std::int64_t (*)();
void SetTraceTimer(TraceTimer timer);
std::int64_t TraceTimeNow();

// The formats, for the trace writer and for tests.
std::string FormatCallLine(OpCode op, const FileDesc& file, const KeyDesc* key, int thread,
                           const ErrorState& error, std::int64_t elapsed_hundredths);
std::string FormatDeclaration(const FileDesc& file);
std::string FormatRecordDump(const FileDesc& file);
std::string FormatKeyDump(const KeyDesc& key);
// "STRING", "DATE", ...; "UNKNOWN" for a code outside the table.
std::string TraceTypeName(int type_code);

}  // namespace ordilan
