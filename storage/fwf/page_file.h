#pragma once
// Block I/O of one FWF file: whole pages and the header, through the operating-system layer,
// scrambled when the file has an owner, and redirected to the shadow area while a recovery
// mapping is active. The page store above decides what to read and write; this class only moves
// bytes and reports short reads, failed writes and unaligned transfers.
//
// A password-protected file starts with a key block (key_block.h); the FWF image follows it,
// encrypted. Offsets here are offsets in the image: the key block is invisible above this class.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "storage/fwf/file_keys.h"
#include "storage/fwf/format.h"
#include "storage/fwf/key_block.h"
#include "storage/fwf/scrambler.h"
#include "storage/fwf/status.h"
#include "storage/os/file.h"

namespace ordilan::fwf {

class PageFile {
 public:
  PageFile(std::unique_ptr<os::File> file, std::string name, std::string_view owner);

  // Looks for a key block at the start of the file. A protected file is read with `key` when it
  // is the file's key, else with the remembered key of its salt; without one it is
  // kWrongPassword. A damaged key block is Corrupt(kCheckKeyBlock). Called once, before any I/O.
  Status Attach(const std::shared_ptr<const FileKey>& key = nullptr);
  // Makes an empty file a protected one: writes `block` and encrypts everything after it with
  // `key` (not flushed).
  Status StartProtected(const KeyBlock& block, std::shared_ptr<const FileKey> key);
  bool is_protected() const { return key_block_.has_value(); }
  const std::optional<KeyBlock>& key_block() const { return key_block_; }

  const std::string& name() const { return name_; }
  os::File* file() { return file_.get(); }

  // Reads `size` bytes at the home `offset`, or at its shadow position under a mapping. A short
  // read is Corrupt(2172) unless `short_ok`, in which case *read_bytes tells what arrived.
  Status Read(std::uint64_t offset, std::uint8_t* data, std::size_t size,
              std::size_t* read_bytes = nullptr);
  // Reads at `offset` exactly (never redirected); *read_bytes tells what arrived.
  Status ReadRaw(std::uint64_t offset, std::uint8_t* data, std::size_t size,
                 std::size_t* read_bytes) {
    return ReadAt(offset, data, size, read_bytes);
  }
  // Writes at `offset` exactly (never redirected).
  Status Write(std::uint64_t offset, const std::uint8_t* data, std::size_t size);
  Status Flush();
  Status Truncate(std::uint64_t size);
  // The size of the image (the file less its key block).
  Status Size(std::uint64_t* size);
  void WillRead(std::uint64_t offset, std::uint64_t length) {
    file_->WillRead(base_ + offset, length);
  }

  // The header at offset 0; *empty is set when the file is empty (0 bytes). A file cut inside
  // the header is kNotFwf.
  Status ReadHeader(FileHeader* header, bool* empty);
  // The header's bytes as stored (unscrambled), not decoded; *empty as for ReadHeader. When they
  // are still the `known` bytes (kHeaderSize of them) that is seen, after the first whole header,
  // through a mapping without a system call where the file gives one. A file that held a whole
  // header and has been cut below it since (emptied included) is kNotFwf.
  Status ReadHeaderBytes(std::uint8_t* bytes, bool* empty, const std::uint8_t* known = nullptr);
  Status WriteHeader(std::uint64_t offset, const FileHeader& header);

  // Recovery mapping: reads of `home` come from `shadow` while it is set.
  void Map(std::uint64_t home, std::uint64_t shadow) { mapping_[home] = shadow; }
  void ClearMapping() { mapping_.clear(); }
  bool HasMapping() const { return !mapping_.empty(); }
  const std::unordered_map<std::uint64_t, std::uint64_t>& mapping() const { return mapping_; }

 private:
  Status ReadAt(std::uint64_t offset, std::uint8_t* data, std::size_t size, std::size_t* got);
  // From now on the image starts after the key block and is encrypted with `key`.
  void UseKey(const KeyBlock& block, std::shared_ptr<const FileKey> key);

  std::unique_ptr<os::File> file_;
  std::string name_;
  std::optional<Scrambler> scrambler_;
  std::optional<KeyBlock> key_block_;
  std::shared_ptr<const FileKey> key_;
  std::uint64_t base_ = 0;  // file offset of the image: the key block's size when protected
  std::unordered_map<std::uint64_t, std::uint64_t> mapping_;
  std::vector<std::uint8_t> scratch_;
  // The header as the system maps it (os::File::MapHead), once a whole header was read; null
  // where there is none, and then the header is read.
  const std::uint8_t* head_ = nullptr;
  bool head_tried_ = false;
};

}  // namespace ordilan::fwf
