/*
 * Encodes and decodes the 512-byte file header and the 13-byte page header. All fields are
 * little-endian except LastIssuedNumber, which is big-endian. DecodeHeader writes to its output
 * only after the magic letters and the whole zone table pass their checks. Those checks are: each
 * non-empty zone k spans whole k-unit pages, the non-empty zones follow one another in order of k
 * without overlapping, and the last end stays within 32-bit file offsets. DataEnd relies on that
 * ordering.
 */
#include "storage/fwf/format.h"

#include <cstring>

#include "storage/fwf/corruption.h"

namespace ordilan::fwf {
namespace {

// ZoneStart and ZoneEnd each hold 60 four-byte entries, entry 0 included, so they fill bytes
// 32..271 and 272..511 and end exactly at kHeaderSize.
constexpr std::size_t kZoneStartAt = 32;
constexpr std::size_t kZoneEndAt = 272;

}  // namespace

std::uint64_t FileHeader::DataEnd() const {
  // Because DecodeHeader requires non-empty zones to be ordered by k, the highest non-empty zone
  // ends the data. For example, zone 59 at [4, 63) gives 512 + 256 * 63; with no zones the data
  // ends at the header.
  for (int k = kSizeClasses; k >= 1; --k) {
    if (zone_end[k] != zone_start[k]) return PageOffset(zone_end[k]);
  }
  return kHeaderSize;
}

void EncodeHeader(const FileHeader& header, std::uint8_t out[kHeaderSize]) {
  // Zeroing first leaves bytes 18 and 19, which no field covers, as zero.
  std::memset(out, 0, kHeaderSize);
  Put32(out + 0, 0);
  Put16(out + 4, kHeaderSize);
  Put32(out + 6, header.committed_end);
  Put32(out + 10, header.shadow_end);
  std::memcpy(out + 14, kMagic, 4);
  Put32Big(out + 20, header.last_issued_number);
  Put32(out + 24, header.change_count);
  Put32(out + 28, header.root_page);
  for (int k = 0; k <= kSizeClasses; ++k) {
    Put32(out + kZoneStartAt + 4 * k, header.zone_start[k]);
    Put32(out + kZoneEndAt + 4 * k, header.zone_end[k]);
  }
}

Status DecodeHeader(const std::uint8_t in[kHeaderSize], FileHeader* header) {
  if (std::memcmp(in + 14, kMagic, 4) != 0) return Status::Of(StatusKind::kNotFwf);
  FileHeader decoded;
  decoded.committed_end = Get32(in + 6);
  decoded.shadow_end = Get32(in + 10);
  decoded.last_issued_number = Get32Big(in + 20);
  decoded.change_count = Get32(in + 24);
  decoded.root_page = Get32(in + 28);
  std::uint32_t previous_end = 0;
  for (int k = 0; k <= kSizeClasses; ++k) {
    decoded.zone_start[k] = Get32(in + kZoneStartAt + 4 * k);
    decoded.zone_end[k] = Get32(in + kZoneEndAt + 4 * k);
    if (k == 0) continue;
    const std::uint32_t start = decoded.zone_start[k];
    const std::uint32_t end = decoded.zone_end[k];
    // A zone of k-unit pages must be whole pages. For example, k = 2 over [0, 3) spans 3 units,
    // which is not a multiple of 2, so it is rejected.
    if (end < start || (end - start) % k != 0) return Status::Corrupt(kCheckZoneTable);
    if (start == end) continue;  // an empty zone's bounds carry no position
    // Zone 1 at [0, 5) followed by zone 2 starting at 4 fails here, because the zones overlap.
    if (start < previous_end) return Status::Corrupt(kCheckZoneTable);
    previous_end = end;
  }
  // Page numbers count 256-byte units up to 2^32 bytes of file.
  if (previous_end > (0xFFFFFFFFu - kHeaderSize) / kUnit) return Status::Corrupt(kCheckZoneTable);
  *header = decoded;
  return Status::Ok();
}

// Reads the 13-byte page header: five little-endian fields, with Level as the single byte at
// offset 12.
PageHeader DecodePageHeader(const std::uint8_t* in) {
  PageHeader header;
  header.home_offset = Get32(in);
  header.stored_size = Get16(in + 4);
  header.unpacked_size = Get16(in + 6);
  header.size_bound = Get16(in + 8);
  header.record_count = Get16(in + 10);
  header.level = in[12];
  return header;
}

// Writes exactly bytes 0..12 of `out`. Anything after them is left as it was.
void EncodePageHeader(const PageHeader& header, std::uint8_t* out) {
  Put32(out, header.home_offset);
  Put16(out + 4, header.stored_size);
  Put16(out + 6, header.unpacked_size);
  Put16(out + 8, header.size_bound);
  Put16(out + 10, header.record_count);
  out[12] = header.level;
}

}  // namespace ordilan::fwf
