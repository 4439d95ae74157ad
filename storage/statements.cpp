/*
 * Turns each file statement into one call of Dispatch. OnFile packs the operation code and the
 * statement's own arguments, in order, into a fixed array of DriverArg and hands it over with the
 * FILE. OnKey does the same for key statements, after checking that the KEY has a FILE, and puts
 * the key first. Text results come back through a Reply argument bound to a local string, and
 * number results come from Dispatch's return value. ReplyOrEmpty and NumberOrZero then read the
 * thread's error code, so a failed statement yields "" or 0. Clear blanks the record and memos
 * itself before dispatching, and Eof and Bof look at the FILE's last_call_failed flag before
 * asking the driver.
 */
#include "storage/statements.h"

#include <array>

#include "runtime/error_codes.h"
#include "runtime/error_state.h"
#include "storage/dispatcher.h"

namespace ordilan {
namespace {

using Arg = DriverArg;

// The argument array lives on this frame until Dispatch returns. With no extra arguments, as for
// Add(file) or Close(file), it has zero elements.
template <typename... Args>
std::int32_t OnFile(OpCode op, FileDesc& file, Args... args) {
  const std::array<DriverArg, sizeof...(Args)> list{args...};
  return Dispatch(op, file, DriverArgs(list));
}

// A key statement: the FILE comes from the KEY, and the key is the first argument.
template <typename... Args>
std::int32_t OnKey(OpCode op, KeyDesc& key, Args... args) {
  // This check comes before Dispatch because there is no FILE to dispatch to. The error state is
  // cleared here, since every statement starts with a cleared error state. Then
  // kErrorInvalidRecordDeclaration is posted and 0 returned with no driver call; the test sees
  // code 47 for SET on a loose KEY.
  if (key.file == nullptr) {  // a KEY that was never added to a FILE
    ClearError();
    PostError(kErrorInvalidRecordDeclaration);
    return 0;
  }
  // The key always leads, so Set(key, values, 10) reaches the driver as the key, then the values
  // key, then number 10.
  const std::array<DriverArg, sizeof...(Args) + 1> list{Arg::Key(key), args...};
  return Dispatch(op, *key.file, DriverArgs(list));
}

// Whatever the driver left in the reply is dropped once an error has been posted, so a failed text
// statement always returns "".
std::string ReplyOrEmpty(std::string reply) { return ErrorCode() == 0 ? reply : std::string(); }
// The same rule holds for numbers. A driver scripted to answer 41 that fails the call with 43
// gives Records 0 and ErrorCode 43. Duplicate and IsNull compare this value with zero, so both
// give false after an error.
std::int32_t NumberOrZero(std::int32_t number) { return ErrorCode() == 0 ? number : 0; }

}  // namespace

void Add(FileDesc& file) { OnFile(OpCode::kAdd, file); }
void Add(FileDesc& file, std::int32_t length) {
  OnFile(OpCode::kAddFileLen, file, Arg::Number(length));
}
void Append(FileDesc& file) { OnFile(OpCode::kAppend, file); }
void Append(FileDesc& file, std::int32_t length) {
  OnFile(OpCode::kAppendLen, file, Arg::Number(length));
}
void Delete(FileDesc& file) { OnFile(OpCode::kDelete, file); }
void Put(FileDesc& file) { OnFile(OpCode::kPut, file); }
void Put(FileDesc& file, std::int32_t pointer) {
  OnFile(OpCode::kPutFilePtr, file, Arg::Number(pointer));
}
void Put(FileDesc& file, std::int32_t pointer, std::int32_t length) {
  OnFile(OpCode::kPutFilePtrLen, file, Arg::Number(pointer), Arg::Number(length));
}
void Get(FileDesc& file, KeyDesc& key) { OnFile(OpCode::kGetFileKey, file, Arg::Key(key)); }
void Get(FileDesc& file, std::int32_t pointer) {
  OnFile(OpCode::kGetFilePtr, file, Arg::Number(pointer));
}
void Get(FileDesc& file, std::int32_t pointer, std::int32_t length) {
  OnFile(OpCode::kGetFilePtrLen, file, Arg::Number(pointer), Arg::Number(length));
}
void Get(KeyDesc& key, std::int32_t pointer) {
  OnKey(OpCode::kGetKeyPtr, key, Arg::Number(pointer));
}
void Reget(FileDesc& file, std::string_view position) {
  OnFile(OpCode::kRegetFile, file, Arg::Text(position));
}
void Reget(KeyDesc& key, std::string_view position) {
  OnKey(OpCode::kRegetKey, key, Arg::Text(position));
}

// The order matters: first each layout field is cleared with the direction (0 blank, >0 highest,
// <0 lowest), then every memo buffer is zeroed, and only then is kClear dispatched. The buffer is
// therefore cleared even when the dispatch fails or the driver never hears of it.
void Clear(FileDesc& file, int direction) {
  for (const FieldDesc& field : file.layout.fields) ClearField(field, file.record, direction);
  for (MemoDesc& memo : file.memos) std::fill(memo.buffer.begin(), memo.buffer.end(), 0);
  OnFile(OpCode::kClear, file, Arg::Number(direction));
}

void Set(FileDesc& file) { OnFile(OpCode::kSetFile, file); }
void Set(FileDesc& file, KeyDesc& key) { OnFile(OpCode::kSetFileKey, file, Arg::Key(key)); }
void Set(FileDesc& file, std::int32_t pointer) {
  OnFile(OpCode::kSetFilePtr, file, Arg::Number(pointer));
}
void Set(KeyDesc& key) { OnKey(OpCode::kSetKey, key); }
void Set(KeyDesc& key, KeyDesc& values) { OnKey(OpCode::kSetKeyKey, key, Arg::Key(values)); }
void Set(KeyDesc& key, std::int32_t pointer) {
  OnKey(OpCode::kSetKeyPtr, key, Arg::Number(pointer));
}
void Set(KeyDesc& key, KeyDesc& values, std::int32_t pointer) {
  OnKey(OpCode::kSetKeyKeyPtr, key, Arg::Key(values), Arg::Number(pointer));
}
void Next(FileDesc& file) { OnFile(OpCode::kNext, file); }
void Previous(FileDesc& file) { OnFile(OpCode::kPrevious, file); }
void Skip(FileDesc& file, std::int32_t count) { OnFile(OpCode::kSkip, file, Arg::Number(count)); }

// After a failed operation the file counts as being at both ends, without asking the driver.
bool Eof(FileDesc& file) {
  // When the FILE's last statement failed, this short-circuits to true without dispatching. As a
  // result, the failed statement's error code stays in place instead of being cleared by a new
  // statement.
  return file.statements.last_call_failed || OnFile(OpCode::kEof, file) != 0;
}
bool Bof(FileDesc& file) {
  return file.statements.last_call_failed || OnFile(OpCode::kBof, file) != 0;
}

std::string Position(FileDesc& file) {
  std::string reply;
  // The driver writes the position into `reply` during Dispatch, and it is moved out afterwards.
  OnFile(OpCode::kPositionFile, file, Arg::Reply(reply));
  return ReplyOrEmpty(std::move(reply));
}
std::string Position(KeyDesc& key) {
  std::string reply;
  OnKey(OpCode::kPositionKey, key, Arg::Reply(reply));
  return ReplyOrEmpty(std::move(reply));
}
void Reset(FileDesc& file, std::string_view position) {
  OnFile(OpCode::kResetFile, file, Arg::Text(position));
}
void Reset(KeyDesc& key, std::string_view position) {
  OnKey(OpCode::kResetKey, key, Arg::Text(position));
}

// A caller cannot tell 0 records from a failed count by the return value alone; only the error
// code separates them.
std::int32_t Records(FileDesc& file) { return NumberOrZero(OnFile(OpCode::kRecordsFile, file)); }
std::int32_t Records(KeyDesc& key) { return NumberOrZero(OnKey(OpCode::kRecordsKey, key)); }
std::int32_t Bytes(FileDesc& file) { return NumberOrZero(OnFile(OpCode::kBytes, file)); }
std::int32_t Pointer(FileDesc& file) { return NumberOrZero(OnFile(OpCode::kPointerFile, file)); }
std::int32_t Pointer(KeyDesc& key) { return NumberOrZero(OnKey(OpCode::kPointerKey, key)); }
// Any non-zero driver answer counts as true. For example, a scripted answer of 41 makes
// Duplicate(key) true.
bool Duplicate(FileDesc& file) { return NumberOrZero(OnFile(OpCode::kDuplicate, file)) != 0; }
bool Duplicate(KeyDesc& key) { return NumberOrZero(OnKey(OpCode::kDuplicateKey, key)) != 0; }
bool IsNull(FileDesc& file, int field) {
  return NumberOrZero(OnFile(OpCode::kNull, file, Arg::Number(field))) != 0;
}
void SetNull(FileDesc& file, int field) { OnFile(OpCode::kSetNull, file, Arg::Number(field)); }
void SetNoNull(FileDesc& file, int field) { OnFile(OpCode::kSetNoNull, file, Arg::Number(field)); }

// With the default mode, 0x22 (read/write, deny write), the driver receives the number 34; Share's
// default 0x42 arrives as 66.
void Open(FileDesc& file, std::int32_t mode) { OnFile(OpCode::kOpen, file, Arg::Number(mode)); }
void Share(FileDesc& file, std::int32_t mode) { OnFile(OpCode::kShare, file, Arg::Number(mode)); }
void Create(FileDesc& file) { OnFile(OpCode::kCreate, file); }
void Close(FileDesc& file) { OnFile(OpCode::kClose, file); }
void Flush(FileDesc& file) { OnFile(OpCode::kFlush, file); }
void Stream(FileDesc& file) { OnFile(OpCode::kStream, file); }
void Empty(FileDesc& file) { OnFile(OpCode::kEmpty, file); }
void Pack(FileDesc& file) { OnFile(OpCode::kPack, file); }
void Build(FileDesc& file) { OnFile(OpCode::kBuildFile, file); }
void Build(KeyDesc& key) { OnKey(OpCode::kBuildKey, key); }
void Build(KeyDesc& index, std::string_view components) {
  OnKey(OpCode::kBuildDyn, index, Arg::Text(components));
}
void Build(KeyDesc& index, std::string_view components, std::string_view filter) {
  OnKey(OpCode::kBuildDynFilter, index, Arg::Text(components), Arg::Text(filter));
}
void BuildEvent(FileDesc& file) { OnFile(OpCode::kBuildEvent, file); }
void Copy(FileDesc& file, std::string_view new_name) {
  OnFile(OpCode::kCopy, file, Arg::Text(new_name));
}
void Rename(FileDesc& file, std::string_view new_name) {
  OnFile(OpCode::kRename, file, Arg::Text(new_name));
}
void Remove(FileDesc& file) { OnFile(OpCode::kRemove, file); }
std::string Name(FileDesc& file) {
  std::string reply;
  OnFile(OpCode::kName, file, Arg::Reply(reply));
  return ReplyOrEmpty(std::move(reply));
}
void NoMemo(FileDesc& file) { OnFile(OpCode::kNoMemo, file); }
std::string Send(FileDesc& file, std::string_view message) {
  std::string reply;
  // The message text goes before the reply argument, matching the order the driver expects for
  // kSend.
  OnFile(OpCode::kSend, file, Arg::Text(message), Arg::Reply(reply));
  return ReplyOrEmpty(std::move(reply));
}

void Hold(FileDesc& file) { OnFile(OpCode::kHoldFile, file); }
void Hold(FileDesc& file, std::int32_t seconds) {
  OnFile(OpCode::kHoldFileSec, file, Arg::Number(seconds));
}
void Release(FileDesc& file) { OnFile(OpCode::kRelease, file); }
void Watch(FileDesc& file) { OnFile(OpCode::kWatch, file); }
void Lock(FileDesc& file) { OnFile(OpCode::kLockFile, file); }
void Lock(FileDesc& file, std::int32_t seconds) {
  OnFile(OpCode::kLockFileSec, file, Arg::Number(seconds));
}
void Unlock(FileDesc& file) { OnFile(OpCode::kUnlock, file); }

void SetProperty(FileDesc& file, std::int32_t property, std::string_view value) {
  OnFile(OpCode::kSetProperty, file, Arg::Number(property), Arg::Text(value));
}
std::string GetProperty(FileDesc& file, std::int32_t property) {
  std::string reply;
  OnFile(OpCode::kGetProperty, file, Arg::Number(property), Arg::Reply(reply));
  return ReplyOrEmpty(std::move(reply));
}
void SetProperty(KeyDesc& key, std::int32_t property, std::string_view value) {
  OnKey(OpCode::kSetPropertyKey, key, Arg::Number(property), Arg::Text(value));
}
std::string GetProperty(KeyDesc& key, std::int32_t property) {
  std::string reply;
  OnKey(OpCode::kGetPropertyKey, key, Arg::Number(property), Arg::Reply(reply));
  return ReplyOrEmpty(std::move(reply));
}
// In every BLOB statement the memo number comes first. A write is dispatched as kBlobYield with
// the content, and a read as kBlobTake with a reply.
void PutBlob(FileDesc& file, int memo, std::string_view content) {
  OnFile(OpCode::kBlobYield, file, Arg::Number(memo), Arg::Text(content));
}
std::string GetBlob(FileDesc& file, int memo) {
  std::string reply;
  OnFile(OpCode::kBlobTake, file, Arg::Number(memo), Arg::Reply(reply));
  return ReplyOrEmpty(std::move(reply));
}
std::int32_t BlobSize(FileDesc& file, int memo) {
  return NumberOrZero(OnFile(OpCode::kBlobSize, file, Arg::Number(memo)));
}
std::string GetBlobProperty(FileDesc& file, int memo, std::int32_t property) {
  std::string reply;
  OnFile(OpCode::kBlobGetProp, file, Arg::Number(memo), Arg::Number(property), Arg::Reply(reply));
  return ReplyOrEmpty(std::move(reply));
}
void SetBlobProperty(FileDesc& file, int memo, std::int32_t property, std::string_view value) {
  OnFile(OpCode::kBlobSetProp, file, Arg::Number(memo), Arg::Number(property), Arg::Text(value));
}
std::int32_t QueryKey(KeyDesc& key) { return NumberOrZero(OnKey(OpCode::kQueryKey, key)); }
// Unlike the other statements, this one goes through QueryViewEntry rather than OnFile. The tests
// see it reach a listing driver as kQueryView with no arguments, and see it return nullptr for a
// driver that does not list that operation.
ViewDriver* QueryView(FileDesc& file) { return QueryViewEntry(file); }

}  // namespace ordilan
