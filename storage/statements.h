#pragma once
// The file statements. Each is a thin entry point: it hands its operation code, its FILE and its
// remaining arguments (in this order) to Dispatch, which calls the FILE's driver. A key statement
// takes the FILE from the KEY and passes the key as its first argument. Failures are posted to the
// calling thread's error state (ERRORCODE, ERROR, ERRORFILE), cleared at the start of every
// statement; statements with a result return it, and return 0 / false / "" after an error.
//
//   statement                        op  arguments after the FILE
//   Add(file) / Add(file, len)        1 / 51   - / length
//   Append(file) / Append(file, len)  4 / 59   - / length
//   Bof(file), Eof(file)              2, 14    -           (true after an error)
//   Build(file) / Build(key)          3 / 6    - / key
//   Build(index, components[, filter]) 5 / 34  key, components text[, filter text]
//   BuildEvent(file)                  84       -
//   Clear(file, direction)            82       direction   (the record is cleared here first)
//   Close(file)                       7        -
//   Copy(file, new_name)              9        name text
//   Create(file)                      10       -
//   Delete(file)                      11       -
//   Duplicate(file) / Duplicate(key)  12 / 57  - / key
//   Empty(file)                       13       -
//   Get(file, key)                    15       key
//   Get(file, pointer[, len])         16 / 53  pointer[, length]
//   Get(key, pointer)                 17       key, pointer
//   Hold(file[, seconds])             18 / 19  -[, seconds]
//   Lock(file[, seconds])             20 / 21  -[, seconds]
//   Logout(seconds, files)            22       seconds, then the files (one call per driver)
//   Commit(), Rollback()              8, 40    -           (to every driver of the LOGOUT)
//   Name(file)                        23       reply
//   Next(file), Previous(file)        24, 31   -
//   Open(file, mode), Share(file, mode) 25, 48 access mode
//   Pack(file)                        26       -
//   Pointer(file) / Pointer(key)      27 / 28  - / key
//   Flush(file)                       29       -
//   Put(file) / Put(file, pointer[, len]) 30 / 54 / 55  - / pointer[, length]
//   Records(file) / Records(key)      32 / 33  - / key
//   Release(file), Remove(file)       36, 37   -
//   Rename(file, new_name)            38       name text
//   Set(file) / Set(file, key) / Set(file, pointer)  41 / 42 / 43
//   Set(key) / Set(key, key) / Set(key, pointer) / Set(key, key, pointer)  44 / 45 / 46 / 47
//   Skip(file, count)                 49       count
//   Unlock(file)                      50       -
//   Bytes(file)                       52       -
//   Stream(file)                      56       -
//   Watch(file)                       58       -
//   Send(file, message)               60       message text, reply
//   Position(file) / Position(key)    61 / 62  reply / key, reply
//   Reset(file, position) / Reset(key, position)  63 / 64  position / key, position
//   NoMemo(file)                      65       -
//   Reget(file, position) / Reget(key, position)  66 / 67  position / key, position
//   IsNull / SetNull / SetNoNull(file, field)  68 / 69 / 70  field number
//   SetProperty(file, property, value) 71      property, value text
//   GetProperty(file, property)       72       property, reply
//   QueryKey(key)                     73       key
//   QueryView(file)                   74       -
//   PutBlob / GetBlob / BlobSize(file, memo...)  75 / 76 / 77  memo number[, content text | reply]
//   GetBlobProperty / SetBlobProperty 78 / 79  memo number, property, reply / value text
//   SetProperty(key, property, value) 85       key, property, value text
//   GetProperty(key, property)        86       key, property, reply
//
// VIEW statements go to the VIEW's entry (DispatchView) with the same codes:
//   Open 25 (mode), Close 7, Set(view[, n]) 81 (n), Reset(view, file) 83 (file), Next 24,
//   Previous 31, Position 61 (reply), Reset(view, position) 63, Reget(view, position) 66,
//   Get(view, pointer) 16, Records 32, Skip 49 (count), Delete 11, Put 30, Hold 18 / 19 (seconds),
//   Release 36, Watch 58, Flush 29, SetProperty 71 (property, index, value), GetProperty 72
//   (property, index, reply), Buffer 80 (page size, behind, ahead, time-out), BuildEvent 84,
//   CountRecords 95 (limit), SetInView 92 when the flag is non-zero else 93.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "storage/driver.h"
#include "storage/file_desc.h"
#include "storage/view_desc.h"

namespace ordilan {

// Access modes of OPEN and SHARE: access in the low two bits, sharing in bits 4 to 6.
enum AccessMode : std::int32_t {
  kReadOnly = 0x0,
  kWriteOnly = 0x1,
  kReadWrite = 0x2,
  kDenyAll = 0x10,
  kDenyWrite = 0x20,
  kDenyRead = 0x30,
  kDenyNone = 0x40,
};
inline constexpr std::int32_t kDefaultOpenMode = kReadWrite | kDenyWrite;  // 22h
inline constexpr std::int32_t kDefaultShareMode = kReadWrite | kDenyNone;  // 42h

// ---- records ----
void Add(FileDesc& file);
void Add(FileDesc& file, std::int32_t length);
void Append(FileDesc& file);
void Append(FileDesc& file, std::int32_t length);
void Delete(FileDesc& file);
void Put(FileDesc& file);
void Put(FileDesc& file, std::int32_t pointer);
void Put(FileDesc& file, std::int32_t pointer, std::int32_t length);
void Get(FileDesc& file, KeyDesc& key);
void Get(FileDesc& file, std::int32_t pointer);
void Get(FileDesc& file, std::int32_t pointer, std::int32_t length);
void Get(KeyDesc& key, std::int32_t pointer);
void Reget(FileDesc& file, std::string_view position);
void Reget(KeyDesc& key, std::string_view position);
// CLEAR: clears the record buffer (direction 0 blank/zero, >0 highest, <0 lowest values) and the
// memos, then tells the driver when it asks to be told.
void Clear(FileDesc& file, int direction = 0);

// ---- sequential access ----
void Set(FileDesc& file);
void Set(FileDesc& file, KeyDesc& key);
void Set(FileDesc& file, std::int32_t pointer);
void Set(KeyDesc& key);
void Set(KeyDesc& key, KeyDesc& values);
void Set(KeyDesc& key, std::int32_t pointer);
void Set(KeyDesc& key, KeyDesc& values, std::int32_t pointer);
void Next(FileDesc& file);
void Previous(FileDesc& file);
void Skip(FileDesc& file, std::int32_t count);
bool Eof(FileDesc& file);
bool Bof(FileDesc& file);
std::string Position(FileDesc& file);
std::string Position(KeyDesc& key);
void Reset(FileDesc& file, std::string_view position);
void Reset(KeyDesc& key, std::string_view position);

// ---- counts and tests ----
std::int32_t Records(FileDesc& file);
std::int32_t Records(KeyDesc& key);
std::int32_t Bytes(FileDesc& file);
std::int32_t Pointer(FileDesc& file);
std::int32_t Pointer(KeyDesc& key);
bool Duplicate(FileDesc& file);
bool Duplicate(KeyDesc& key);
bool IsNull(FileDesc& file, int field);
void SetNull(FileDesc& file, int field);
void SetNoNull(FileDesc& file, int field);

// ---- files ----
void Open(FileDesc& file, std::int32_t mode = kDefaultOpenMode);
void Share(FileDesc& file, std::int32_t mode = kDefaultShareMode);
void Create(FileDesc& file);
void Close(FileDesc& file);
void Flush(FileDesc& file);
void Stream(FileDesc& file);
void Empty(FileDesc& file);
void Pack(FileDesc& file);
void Build(FileDesc& file);
void Build(KeyDesc& key);
void Build(KeyDesc& index, std::string_view components);
void Build(KeyDesc& index, std::string_view components, std::string_view filter);
void BuildEvent(FileDesc& file);
void Copy(FileDesc& file, std::string_view new_name);
void Rename(FileDesc& file, std::string_view new_name);
void Remove(FileDesc& file);
std::string Name(FileDesc& file);
void NoMemo(FileDesc& file);
std::string Send(FileDesc& file, std::string_view message);

// ---- holding, locking, watching ----
void Hold(FileDesc& file);
void Hold(FileDesc& file, std::int32_t seconds);
void Release(FileDesc& file);
void Watch(FileDesc& file);
void Lock(FileDesc& file);
void Lock(FileDesc& file, std::int32_t seconds);
void Unlock(FileDesc& file);

// ---- transactions ----
// LOGOUT over `files`: the wait time and the files go to each distinct driver once (to its first
// file). Already active: 56. No files: 78. COMMIT and ROLLBACK go to the same drivers; without an
// active LOGOUT they post 91. A failed COMMIT keeps the transaction so that ROLLBACK still reaches
// every driver; ROLLBACK always ends it.
void Logout(std::int32_t seconds, std::span<FileDesc* const> files);
void Commit();
void Rollback();

// ---- properties, BLOBs, driver queries ----
void SetProperty(FileDesc& file, std::int32_t property, std::string_view value);
std::string GetProperty(FileDesc& file, std::int32_t property);
void SetProperty(KeyDesc& key, std::int32_t property, std::string_view value);
std::string GetProperty(KeyDesc& key, std::int32_t property);
void PutBlob(FileDesc& file, int memo, std::string_view content);
std::string GetBlob(FileDesc& file, int memo);
std::int32_t BlobSize(FileDesc& file, int memo);
std::string GetBlobProperty(FileDesc& file, int memo, std::int32_t property);
void SetBlobProperty(FileDesc& file, int memo, std::int32_t property, std::string_view value);
std::int32_t QueryKey(KeyDesc& key);
// QUERY_VIEW: the driver's own VIEW entry for this file, or nullptr (the VIEW engine serves).
ViewDriver* QueryView(FileDesc& file);

// ---- VIEWs ----
void Open(ViewDesc& view, std::int32_t mode = kDefaultOpenMode);
void Close(ViewDesc& view);
void Set(ViewDesc& view, std::int32_t components = 0);
void Reset(ViewDesc& view, FileDesc& file);
void Next(ViewDesc& view);
void Previous(ViewDesc& view);
std::string Position(ViewDesc& view);
void Reset(ViewDesc& view, std::string_view position);
void Reget(ViewDesc& view, std::string_view position);
void Get(ViewDesc& view, std::int32_t pointer);
std::int32_t Records(ViewDesc& view);
void Skip(ViewDesc& view, std::int32_t count);
void Delete(ViewDesc& view);
void Put(ViewDesc& view);
void Hold(ViewDesc& view);
void Hold(ViewDesc& view, std::int32_t seconds);
void Release(ViewDesc& view);
void Watch(ViewDesc& view);
void Flush(ViewDesc& view);
void SetProperty(ViewDesc& view, std::int32_t property, std::string_view value,
                 std::int32_t index = 0);
std::string GetProperty(ViewDesc& view, std::int32_t property, std::int32_t index = 0);
void Buffer(ViewDesc& view, std::int32_t page_size, std::int32_t behind, std::int32_t ahead,
            std::int32_t timeout);
void BuildEvent(ViewDesc& view);
std::int32_t CountRecords(ViewDesc& view, std::int32_t limit);
void SetInView(ViewDesc& view, bool in_view);

}  // namespace ordilan
