#pragma once
// FILE declarations for the fwf tool: the application's `data` table, and a declaration rebuilt
// from any table's stored definition.
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>

#include "storage/file_desc.h"
#include "storage/fwf/definition.h"

namespace ordilan::fwf_tool {

// The `data` table: six STRING fields, six NOCASE keys with duplicates.
std::unique_ptr<FileDesc> DataDeclaration(const std::string& name);

// A declaration equal to the stored definition, so that the driver opens the table as is.
std::unique_ptr<FileDesc> DeclarationOf(const fwf::TableDefinition& definition,
                                        const std::string& name);

// The error the last statement posted, in words, with what to do about a busy file.
std::string DriverError();

// Opens `file` through the driver; on failure says why on `err` and returns false.
bool OpenOrReport(FileDesc& file, std::int32_t mode, std::ostream& err);

// Field name without its prefix: "DAT:COMPANY" -> "COMPANY".
std::string WithoutPrefix(const std::string& name);

}  // namespace ordilan::fwf_tool
