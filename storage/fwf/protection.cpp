#include "storage/fwf/protection.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <vector>

#include "storage/fwf/corruption.h"
#include "storage/fwf/file_keys.h"
#include "storage/fwf/page_file.h"

namespace ordilan::fwf {
namespace {

constexpr std::size_t kCopyChunk = 1 << 16;  // a multiple of the cipher's 64-byte unit

Status FromIo(os::IoStatus io) { return io.ok() ? Status::Ok() : Status::Io(io.error); }

Status ReadKeyBlock(os::File& file, std::optional<KeyBlock>* block) {
  block->reset();
  std::uint8_t bytes[kKeyBlockSize];
  std::size_t got = 0;
  FWF_RETURN_IF_ERROR(FromIo(file.ReadAt(0, bytes, sizeof(bytes), &got)));
  if (!StartsWithKeyBlock(bytes, got)) return Status::Ok();
  KeyBlock decoded;
  FWF_RETURN_IF_ERROR(DecodeKeyBlock(bytes, got, &decoded));
  *block = decoded;
  return Status::Ok();
}

Status OpenForReading(os::FileSystem* fs, const std::string& path, os::Sharing sharing,
                      std::unique_ptr<os::File>* file) {
  return FromIo(fs->Open(path, os::Access::kRead, sharing, os::Disposition::kOpenExisting, file));
}

// Copies the image of `source` into the empty `target`.
Status CopyImage(PageFile& source, PageFile& target) {
  std::uint64_t size = 0;
  FWF_RETURN_IF_ERROR(source.Size(&size));
  std::vector<std::uint8_t> buffer(kCopyChunk);
  Status status = Status::Ok();
  for (std::uint64_t at = 0; status.ok() && at < size;) {
    const std::size_t want =
        static_cast<std::size_t>(std::min<std::uint64_t>(kCopyChunk, size - at));
    std::size_t got = 0;
    status = source.Read(at, buffer.data(), want, &got);
    // An image that is not whole 64-byte units cannot be encrypted: no FWF file is.
    if (status.ok() && got != want) status = Status::Corrupt(kCheckUnalignedRead);
    if (status.ok()) status = target.Write(at, buffer.data(), got);
    at += got;
  }
  os::WipeBytes(buffer.data(), buffer.size());  // decrypted records
  return status.ok() ? target.Flush() : status;
}

// Creates the new file beside `path`; *temporary names it.
Status CreateBeside(os::FileSystem* fs, const std::string& path, std::string* temporary,
                    std::unique_ptr<os::File>* file) {
  static std::atomic<std::uint32_t> counter{0};
  os::IoStatus created;
  for (int attempt = 0; attempt < 100; ++attempt) {
    *temporary = path + ".~protect-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
    created = fs->Open(*temporary, os::Access::kReadWrite, os::Sharing::kDenyAll,
                       os::Disposition::kCreateNew, file);
    if (created.error != EEXIST) break;
  }
  return FromIo(created);
}

}  // namespace

Status ReadProtection(os::FileSystem* fs, const std::string& path, ProtectionInfo* info) {
  *info = ProtectionInfo{};
  std::unique_ptr<os::File> file;
  FWF_RETURN_IF_ERROR(OpenForReading(fs, path, os::Sharing::kDenyNone, &file));
  std::optional<KeyBlock> block;
  FWF_RETURN_IF_ERROR(ReadKeyBlock(*file, &block));
  if (block) {
    info->is_protected = true;
    info->kdf = block->kdf;
  }
  return Status::Ok();
}

Status UnlockFile(os::FileSystem* fs, const std::string& path, std::string_view password) {
  std::unique_ptr<os::File> file;
  FWF_RETURN_IF_ERROR(OpenForReading(fs, path, os::Sharing::kDenyNone, &file));
  std::optional<KeyBlock> block;
  FWF_RETURN_IF_ERROR(ReadKeyBlock(*file, &block));
  if (!block || FindFileKey(block->salt) != nullptr) return Status::Ok();
  std::shared_ptr<const FileKey> key;
  FWF_RETURN_IF_ERROR(DeriveFileKey(password, *block, &key));
  RememberFileKey(std::move(key));
  return Status::Ok();
}

Status ChangeFileProtection(os::FileSystem* fs, const std::string& path,
                            std::optional<std::string_view> current_password,
                            std::optional<std::string_view> new_password,
                            const KdfParameters& kdf) {
  std::unique_ptr<os::File> source_file;
  FWF_RETURN_IF_ERROR(OpenForReading(fs, path, os::Sharing::kDenyAll, &source_file));
  std::optional<KeyBlock> block;
  FWF_RETURN_IF_ERROR(ReadKeyBlock(*source_file, &block));
  std::shared_ptr<const FileKey> current_key;
  if (block) {
    if (!current_password) return Status::Of(StatusKind::kWrongPassword);
    FWF_RETURN_IF_ERROR(DeriveFileKey(*current_password, *block, &current_key));
  }
  PageFile source(std::move(source_file), path, "");
  FWF_RETURN_IF_ERROR(source.Attach(current_key));
  // Only an FWF file (or an empty one) is rewritten: a file scrambled with an owner string reads
  // as no FWF file here, and encrypting it again would lock it for its owner.
  FileHeader header;
  bool empty = false;
  FWF_RETURN_IF_ERROR(source.ReadHeader(&header, &empty));

  // Derive before creating anything, so that a refused derivation leaves no trace.
  KeyBlock new_block;
  std::shared_ptr<const FileKey> new_key;
  if (new_password) FWF_RETURN_IF_ERROR(NewFileKey(*new_password, kdf, &new_block, &new_key));

  std::string temporary;
  std::unique_ptr<os::File> target_file;
  FWF_RETURN_IF_ERROR(CreateBeside(fs, path, &temporary, &target_file));
  PageFile target(std::move(target_file), temporary, "");
  Status status = Status::Ok();
  if (new_key) status = target.StartProtected(new_block, new_key);
  if (status.ok()) status = CopyImage(source, target);
  if (status.ok()) status = FromIo(fs->Rename(temporary, path));
  if (!status.ok()) {
    (void)fs->Delete(temporary);
    return status;
  }
  // The new file holds the name now: its key must be at hand even if the flush below fails.
  if (new_key) RememberFileKey(std::move(new_key));
  return FromIo(fs->FlushDirectory(os::ParentDirectory(path)));
}

}  // namespace ordilan::fwf
