#include "storage/view/spill_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "runtime/error_codes.h"
#include "runtime/error_state.h"

namespace ordilan::view {
namespace {

constexpr std::size_t kWriteChunk = 1 << 20;
constexpr std::uint32_t kMaxRowBytes = 64u << 20;  // far beyond any row; guards a bad length

void Put32(std::string& out, std::uint32_t value) {
  out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

std::uint32_t Get32(const char* at) {
  std::uint32_t value = 0;
  std::memcpy(&value, at, sizeof value);
  return value;
}

}  // namespace

SpillFile::~SpillFile() {
  if (file_ != nullptr) std::fclose(file_);
}

int SpillFile::Create() {
  file_ = std::tmpfile();
  if (file_ == nullptr) return error_ = MapOsError(errno);
  return 0;
}

std::uint64_t SpillFile::Append(const Row& row) {
  const std::uint64_t offset = written_ + pending_.size();
  const std::size_t start = pending_.size();
  Put32(pending_, 0);
  Put32(pending_, static_cast<std::uint32_t>(row.pointers.size()));
  for (std::int32_t pointer : row.pointers) Put32(pending_, static_cast<std::uint32_t>(pointer));
  Put32(pending_, static_cast<std::uint32_t>(row.keys.size()));
  for (const SortValue& key : row.keys) {
    pending_.push_back(key.is_text ? 1 : 0);
    if (key.is_text) {
      Put32(pending_, static_cast<std::uint32_t>(key.text.size()));
      pending_ += key.text;
    } else {
      pending_.append(reinterpret_cast<const char*>(&key.number), sizeof key.number);
    }
  }
  const auto length = static_cast<std::uint32_t>(pending_.size() - start);
  std::memcpy(pending_.data() + start, &length, sizeof length);
  if (pending_.size() >= kWriteChunk) (void)Flush();
  return offset;
}

int SpillFile::Flush() {
  if (error_ != 0) return error_;
  if (file_ == nullptr) return error_ = kErrorFileSystem;
  std::size_t done = 0;
  while (done < pending_.size()) {
    const ssize_t wrote = ::pwrite(fileno(file_), pending_.data() + done, pending_.size() - done,
                                   static_cast<off_t>(written_ + done));
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return error_ = wrote < 0 ? MapOsError(errno) : kErrorFileSystem;
    done += static_cast<std::size_t>(wrote);
  }
  written_ += pending_.size();
  pending_.clear();
  return 0;
}

int SpillFile::ReadAt(std::uint64_t offset, Row& row, std::uint64_t* next) const {
  if (error_ != 0) return error_;
  auto read_exactly = [&](char* to, std::size_t size, std::uint64_t at) {
    std::size_t done = 0;
    while (done < size) {
      const ssize_t got =
          ::pread(fileno(file_), to + done, size - done, static_cast<off_t>(at + done));
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) return false;
      done += static_cast<std::size_t>(got);
    }
    return true;
  };
  char head[4];
  if (offset + 4 > written_ || !read_exactly(head, 4, offset)) return kErrorFileSystem;
  const std::uint32_t length = Get32(head);
  if (length < 12 || length > kMaxRowBytes || offset + length > written_) return kErrorFileSystem;
  std::string bytes(length, '\0');
  if (!read_exactly(bytes.data(), length, offset)) return kErrorFileSystem;
  std::size_t at = 4;
  auto take32 = [&](std::uint32_t& value) {
    if (at + 4 > bytes.size()) return false;
    value = Get32(bytes.data() + at);
    at += 4;
    return true;
  };
  std::uint32_t count = 0;
  if (!take32(count) || count > (length - at) / 4) return kErrorFileSystem;
  row.pointers.resize(count);
  for (std::int32_t& pointer : row.pointers) {
    std::uint32_t value = 0;
    if (!take32(value)) return kErrorFileSystem;
    pointer = static_cast<std::int32_t>(value);
  }
  if (!take32(count) || count > length - at) return kErrorFileSystem;
  row.keys.resize(count);
  for (SortValue& key : row.keys) {
    if (at >= bytes.size()) return kErrorFileSystem;
    key.is_text = bytes[at++] != 0;
    key.text.clear();
    key.number = 0;
    if (key.is_text) {
      std::uint32_t size = 0;
      if (!take32(size) || size > bytes.size() - at) return kErrorFileSystem;
      key.text.assign(bytes.data() + at, size);
      at += size;
    } else {
      if (at + sizeof key.number > bytes.size()) return kErrorFileSystem;
      std::memcpy(&key.number, bytes.data() + at, sizeof key.number);
      at += sizeof key.number;
    }
  }
  if (next != nullptr) *next = offset + length;
  return 0;
}

}  // namespace ordilan::view
