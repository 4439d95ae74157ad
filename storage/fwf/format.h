#pragma once
// Fixed sizes of the FWF format and the codecs of the file header and the page header. The layout
// itself (offsets, widths, meanings) is written down once, in docs/fwf_format.md; the constants
// and field order below follow that table.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "storage/fwf/status.h"

namespace ordilan::fwf {

inline constexpr std::size_t kHeaderSize = 512;
inline constexpr std::size_t kUnit = 256;  // page sizes and numbers count these
inline constexpr int kSizeClasses = 59;    // zone k holds pages of k units
inline constexpr std::size_t kMaxPageSize = kSizeClasses * kUnit;  // 15104
inline constexpr std::size_t kPageHeaderSize = 13;
inline constexpr std::size_t kSplitBound = 15094;      // split when SizeBound exceeds this
inline constexpr std::size_t kSmallSplitBound = 4096;  // ... or this, with more than 20 records
inline constexpr std::size_t kSmallSplitRecords = 20;
inline constexpr std::uint8_t kPadByte = 0xB0;
inline constexpr char kMagic[4] = {'f', 'E', 'r', 'N'};

// The longest record (header plus data) a page can hold alone, child reference included, without
// meeting the split condition: 15094 - 13 - 5 - 4.
inline constexpr std::size_t kMaxRecordLength = kSplitBound - kPageHeaderSize - 9;

inline std::uint64_t PageOffset(std::int64_t page) {
  return kHeaderSize + kUnit * static_cast<std::uint64_t>(page);
}

// Little- and big-endian access to byte buffers.
inline std::uint16_t Get16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::uint32_t Get32(const std::uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline std::uint32_t Get32Big(const std::uint8_t* p) {
  return (static_cast<std::uint32_t>(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
}
inline void Put16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}
inline void Put32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
inline void Put32Big(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}

struct FileHeader {
  std::uint32_t committed_end = 0;                           // CommittedEnd
  std::uint32_t shadow_end = 0;                              // ShadowEnd
  std::uint32_t last_issued_number = 0;                      // LastIssuedNumber (stored big-endian)
  std::uint32_t change_count = 0;                            // ChangeCount
  std::uint32_t root_page = 0;                               // RootPage
  std::array<std::uint32_t, kSizeClasses + 1> zone_start{};  // ZoneStart, entry 0 unused
  std::array<std::uint32_t, kSizeClasses + 1> zone_end{};    // ZoneEnd, entry 0 unused

  bool HasTree() const { return change_count != 0; }
  bool CommitInFlight() const { return committed_end != shadow_end; }
  // End of the page data: after the highest zone that holds pages.
  std::uint64_t DataEnd() const;

  friend bool operator==(const FileHeader&, const FileHeader&) = default;
};

void EncodeHeader(const FileHeader& header, std::uint8_t out[kHeaderSize]);
// kNotFwf when the magic letters are missing; Corrupt(kCheckZoneTable) when the zone bounds are
// not ordered whole pages.
Status DecodeHeader(const std::uint8_t in[kHeaderSize], FileHeader* header);

struct PageHeader {
  std::uint32_t home_offset = 0;    // HomeOffset
  std::uint16_t stored_size = 0;    // StoredSize
  std::uint16_t unpacked_size = 0;  // UnpackedSize
  std::uint16_t size_bound = 0;     // SizeBound
  std::uint16_t record_count = 0;   // RecordCount
  std::uint8_t level = 0;           // Level
};

PageHeader DecodePageHeader(const std::uint8_t* in);
void EncodePageHeader(const PageHeader& header, std::uint8_t* out);

// Units (of 256 bytes) a stored page of `bytes` occupies: its size class.
inline int SizeClassOf(std::size_t bytes) { return static_cast<int>((bytes + kUnit - 1) / kUnit); }

}  // namespace ordilan::fwf
