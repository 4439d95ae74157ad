#include "storage/fwf/page_file.h"

#include <cerrno>
#include <cstring>

#include "storage/fwf/corruption.h"

namespace ordilan::fwf {

PageFile::PageFile(std::unique_ptr<os::File> file, std::string name, std::string_view owner)
    : file_(std::move(file)), name_(std::move(name)) {
  if (!owner.empty()) scrambler_.emplace(owner);
}

Status PageFile::Attach(const std::shared_ptr<const FileKey>& key) {
  std::uint8_t bytes[kKeyBlockSize];
  std::size_t got = 0;
  os::IoStatus io = file_->ReadAt(0, bytes, sizeof(bytes), &got);
  if (!io.ok()) return Status::Io(io.error);
  if (!StartsWithKeyBlock(bytes, got)) return Status::Ok();
  KeyBlock block;
  FWF_RETURN_IF_ERROR(DecodeKeyBlock(bytes, got, &block));
  std::shared_ptr<const FileKey> found =
      key != nullptr && key->salt == block.salt ? key : FindFileKey(block.salt);
  if (found == nullptr) return Status::Of(StatusKind::kWrongPassword);
  UseKey(block, std::move(found));
  return Status::Ok();
}

void PageFile::UseKey(const KeyBlock& block, std::shared_ptr<const FileKey> key) {
  scrambler_.reset();
  scrambler_.emplace(key->cipher_key);
  key_ = std::move(key);
  key_block_ = block;
  base_ = kKeyBlockSize;
}

Status PageFile::StartProtected(const KeyBlock& block, std::shared_ptr<const FileKey> key) {
  std::uint8_t bytes[kKeyBlockSize];
  EncodeKeyBlock(block, bytes);
  os::IoStatus io = file_->WriteAt(0, bytes, sizeof(bytes));
  if (!io.ok()) return Status::Io(io.error);
  UseKey(block, std::move(key));
  return Status::Ok();
}

Status PageFile::ReadAt(std::uint64_t offset, std::uint8_t* data, std::size_t size,
                        std::size_t* got) {
  if (scrambler_ && (offset % kScrambleBlock != 0 || size % kScrambleBlock != 0)) {
    return Status::Corrupt(kCheckUnalignedRead);
  }
  os::IoStatus io = file_->ReadAt(base_ + offset, data, size, got);
  if (!io.ok()) return Status::Io(io.error);
  if (scrambler_) {
    const std::size_t whole = *got - *got % kScrambleBlock;
    if (!scrambler_->Unscramble(offset, data, whole)) return Status::Io(EIO);
    *got = whole;
  }
  return Status::Ok();
}

Status PageFile::Read(std::uint64_t offset, std::uint8_t* data, std::size_t size,
                      std::size_t* read_bytes) {
  auto mapped = mapping_.find(offset);
  const std::uint64_t at = mapped == mapping_.end() ? offset : mapped->second;
  std::size_t got = 0;
  FWF_RETURN_IF_ERROR(ReadAt(at, data, size, &got));
  if (read_bytes) {
    *read_bytes = got;
    return Status::Ok();
  }
  return got == size ? Status::Ok() : Status::Corrupt(kCheckShortPageRead);
}

Status PageFile::Write(std::uint64_t offset, const std::uint8_t* data, std::size_t size) {
  const std::uint8_t* out = data;
  if (scrambler_) {
    if (offset % kScrambleBlock != 0 || size % kScrambleBlock != 0) {
      return Status::Corrupt(kCheckUnalignedWrite);
    }
    scratch_.assign(data, data + size);
    if (!scrambler_->Scramble(offset, scratch_.data(), size)) return Status::Io(EIO);
    out = scratch_.data();
  }
  os::IoStatus io = file_->WriteAt(base_ + offset, out, size);
  return io.ok() ? Status::Ok() : Status::Io(io.error);
}

Status PageFile::Flush() {
  os::IoStatus io = file_->Flush();
  return io.ok() ? Status::Ok() : Status::Io(io.error);
}

Status PageFile::Truncate(std::uint64_t size) {
  os::IoStatus io = file_->Truncate(base_ + size);
  return io.ok() ? Status::Ok() : Status::Io(io.error);
}

Status PageFile::Size(std::uint64_t* size) {
  os::IoStatus io = file_->Size(size);
  if (!io.ok()) return Status::Io(io.error);
  *size = *size > base_ ? *size - base_ : 0;
  return Status::Ok();
}

Status PageFile::ReadHeaderBytes(std::uint8_t* bytes, bool* empty, const std::uint8_t* known) {
  // The mapped header answers only "still `known`?", without a system call. Anything else is
  // read: a mapping shows zeros where a file cut inside its first page ends, and a bus error
  // (caught, the copy fails) where it was cut below; a read sees the end of the file. Like a
  // read, a copy taken while another open writes the header could mix old and new bytes; under
  // the access lock, where the driver looks, no other open writes it.
  if (head_ != nullptr && known != nullptr &&
      os::CopyFromView(bytes, head_ + base_, kHeaderSize)) {
    if (scrambler_ && !scrambler_->Unscramble(0, bytes, kHeaderSize)) return Status::Io(EIO);
    if (std::memcmp(bytes, known, kHeaderSize) == 0) {
      *empty = false;
      return Status::Ok();
    }
  }
  std::size_t got = 0;
  FWF_RETURN_IF_ERROR(ReadAt(0, bytes, kHeaderSize, &got));
  *empty = got == 0;
  // Something that is not a whole header is no FWF file: it is never written over. Nor is a file
  // that held one and has been cut since, emptied included: that is damage, not a new file.
  if ((!*empty || head_tried_) && got < kHeaderSize) {
    *empty = false;
    return Status::Of(StatusKind::kNotFwf);
  }
  if (!*empty && !head_tried_) {
    // A file with a whole header keeps it (no write cuts an FWF file below its header): from
    // now on it can be looked at through a mapping, where the system gives one.
    head_tried_ = true;
    head_ = file_->MapHead(base_ + kHeaderSize);
  }
  return Status::Ok();
}

Status PageFile::ReadHeader(FileHeader* header, bool* empty) {
  std::uint8_t bytes[kHeaderSize];
  FWF_RETURN_IF_ERROR(ReadHeaderBytes(bytes, empty));
  if (*empty) {
    *header = FileHeader{};
    return Status::Ok();
  }
  return DecodeHeader(bytes, header);
}

Status PageFile::WriteHeader(std::uint64_t offset, const FileHeader& header) {
  std::uint8_t bytes[kHeaderSize];
  EncodeHeader(header, bytes);
  return Write(offset, bytes, kHeaderSize);
}

}  // namespace ordilan::fwf
