#pragma once
// The records of `data` as CSV text and back, in the fwf tool's dialect (storage/fwf/text_csv.h):
// RFC 4180, UTF-8 with or without a byte-order mark, a header row naming the fields without
// their prefix (COMPANY,RATES,USERID,PASSWORD,REFURL,RECEIVEDCHECK) in any order and any case.
//
// Reading plans an import before anything is written: every record it would add, and every
// problem by the line it is on. Columns that name no field are listed and skipped. A value longer
// than its field is cut to fit in the planned record and reported (the user may accept the cut);
// every other problem (a malformed line, a value with no Windows-1252 form, a header that cannot
// be used) forbids the import. Problem texts name columns, never values: a value may be a password.
//
// Adding is all or nothing: the planned records go into the file inside one LOGOUT transaction.
#include <cstdint>
#include <istream>
#include <string>
#include <vector>

#include "storage/file_desc.h"

namespace ordilan {

struct CsvProblem {
  enum class Kind { kHeader, kMalformed, kNotWindows1252, kTooLong };
  Kind kind = Kind::kMalformed;
  int line = 0;
  std::string text;  // Windows-1252
};

struct CsvImportPlan {
  std::vector<std::string> columns;  // the fields the file fills, in the file's column order
  std::vector<std::string> skipped;  // columns naming no field, as the header writes them
  std::vector<std::vector<std::uint8_t>> records;  // whole record buffers, values cut to fit
  std::vector<int> record_lines;                   // the line each record starts on
  std::vector<CsvProblem> problems;                // in line order

  // No problem, or only values that were cut.
  bool CanImport() const;
  bool HasCutValues() const;
};

// Plans adding the CSV text of `in` to a file with `layout` (fields named "PREFIX:NAME").
CsvImportPlan ReadCsvImport(std::istream& in, const RecordLayout& layout);

// The header row and one record's row, each ending with CRLF; values without trailing blanks.
std::string CsvHeaderRow(const RecordLayout& layout);
std::string CsvRecordRow(const RecordLayout& layout, const std::vector<std::uint8_t>& record);

struct AddOutcome {
  bool ok = false;
  std::string why;  // the driver's error when it failed
  // It failed, yet the file now holds every record: the disk refused a flush after the commit
  // had reached it, so the records went in though the write was reported as failed.
  bool landed = false;
};
// Adds `records` to the open `file` in one transaction: all of them, or none. The record buffer
// is left as it was.
AddOutcome AddAllOrNothing(FileDesc& file, const std::vector<std::vector<std::uint8_t>>& records);

}  // namespace ordilan
