#pragma once
// FILE declarations for the fwf tool: the application's `data` table, and a declaration rebuilt
// from any table's stored definition.
#include <memory>
#include <string>

#include "storage/file_desc.h"
#include "storage/fwf/definition.h"

namespace ordilan::fwf_tool {

// The `data` table: six STRING fields, six NOCASE keys with duplicates.
std::unique_ptr<FileDesc> DataDeclaration(const std::string& name);

// A declaration equal to the stored definition, so that the driver opens the table as is.
std::unique_ptr<FileDesc> DeclarationOf(const fwf::TableDefinition& definition,
                                        const std::string& name);

// Field name without its prefix: "DAT:COMPANY" -> "COMPANY".
std::string WithoutPrefix(const std::string& name);

}  // namespace ordilan::fwf_tool
