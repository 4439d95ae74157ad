#pragma once
// Structural damage in an FWF file stops the program. Every detection point has its own check
// number (the table in docs/fwf_format.md); the decoders only return Status::Corrupt(N), and the
// page store hands the number to ReportCorruption, which calls the installed handler.
//
// The default handler writes "Possible data corruption in file (N)" to standard error, with the
// file's name, and ends the process with exit code 3. The application installs one that shows the
// message first; tests install one that only records the number, so a damaged file can be checked
// without ending the test program (the operation then returns the Corrupt status).
#include <functional>
#include <string>
#include <string_view>

#include "storage/fwf/status.h"

namespace ordilan::fwf {

// Check numbers. Those up to 2286 are the engine's historical numbers; 3001 and up are this
// implementation's additional checks.
enum Check : int {
  kCheckLiteralOverrun = 522,
  kCheckRepeatOverrun = 530,
  kCheckRecordTooLong = 824,
  kCheckLastIssuedNumber = 1173,
  kCheckSplitTooFew = 1364,
  kCheckPageSizeClass = 1477,
  kCheckStreamLength = 1602,
  kCheckSizeBound = 1659,
  kCheckPageTooLarge = 1678,
  kCheckNoZone = 1735,
  kCheckZoneGrowth = 1781,
  kCheckParentMissing = 1891,
  kCheckParentNotIndex = 1894,
  kCheckShortPageRead = 2172,
  kCheckTooManyControlFiles = 2183,
  kCheckUnalignedRead = 2272,
  kCheckUnalignedWrite = 2286,
  kCheckPageHome = 3001,          // a page's HomeOffset is not where it was read from
  kCheckPageHeader = 3002,        // page header sizes contradict each other
  kCheckTreeShape = 3003,         // a child's level or order does not fit its parent
  kCheckZoneTable = 3004,         // zone bounds overlap, or a zone is not whole pages
  kCheckDefinitionStream = 3005,  // the table definition stream cannot be decoded
  kCheckCharTables = 3006,        // the character-tables record has the wrong size
  kCheckWalkOrder = 3007,         // a walk reached a page twice or went backwards
  kCheckIssuedNumber = 3008,      // LastIssuedNumber is behind a number in use
  kCheckKeyBlock = 3009,          // a protected file's key block is damaged or unknown
};

// The message text for a check number: "Possible data corruption in file (N)".
std::string CorruptionMessage(int check);

using CorruptionHandler = std::function<void(int check, std::string_view file_name)>;

// Installs a handler (an empty one restores the default); returns the previous handler.
CorruptionHandler SetCorruptionHandler(CorruptionHandler handler);

// Called with the check number before the handler, on the thread that found the damage, so that
// the driver can write it to its trace while it still can. Installed once by the driver.
using CorruptionNote = void (*)(int check);
void SetCorruptionNote(CorruptionNote note);

// Calls the note, then the handler. The default handler never returns. Returns
// Status::Corrupt(check) for handlers that do.
Status ReportCorruption(int check, std::string_view file_name);

}  // namespace ordilan::fwf
