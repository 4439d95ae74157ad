#pragma once
// The FWF driver's jobs on whole files and tables, behind the driver entry (fwf_driver.cpp): OPEN
// and SHARE of a table, CREATE, REMOVE and RENAME. Each returns 0 or the error code to post.
#include <cstdint>
#include <string_view>

#include "storage/file_desc.h"
#include "storage/os/file.h"

namespace ordilan::fwf {

// OPEN (`share` false) or SHARE of the FILE's table with access mode `mode`. On success the
// FILE's driver_state holds the open table. A FILE with the CREATE attribute gets its file or
// table created first when missing.
int OpenTable(os::FileSystem* fs, FileDesc& file, std::int32_t mode);

// CREATE: writes the FILE's table into its file (created when missing); an existing table of that
// name is emptied and takes the declared definition.
int CreateTableFile(os::FileSystem* fs, FileDesc& file);

// REMOVE and RENAME of the FILE's file (which must not be open through this FILE).
int RemoveTableFile(os::FileSystem* fs, const FileDesc& file);
int RenameTableFile(os::FileSystem* fs, const FileDesc& file, std::string_view new_name);

}  // namespace ordilan::fwf
