/*
 * Implements the run-length packing declared in packing.h. Pack looks for runs of at least kMinRun
 * equal bytes. For each run it emits a varint literal count, the literal bytes up to and including
 * the run's first byte, and then a varint count of the remaining copies; a final literal carries
 * the tail. Unpack reverses this into a buffer of known size, checking every count against both
 * the input left and the output still to fill.
 */
#include "storage/fwf/packing.h"

#include <cstring>

#include "storage/fwf/corruption.h"

namespace ordilan::fwf {

namespace {
constexpr std::size_t kMinRun = 4;
}

void AppendVarint(std::vector<std::uint8_t>* out, std::uint32_t value) {
  // Seven bits go out per byte, lowest group first, with the high bit marking that more follow.
  // For example, 300 becomes 0xAC then 0x02.
  while (value >= 0x80) {
    out->push_back(static_cast<std::uint8_t>(value | 0x80));
    value >>= 7;
  }
  out->push_back(static_cast<std::uint8_t>(value));
}

bool ReadVarint(const std::uint8_t* in, std::size_t size, std::size_t* pos, std::uint32_t* value) {
  std::uint32_t result = 0;
  for (int shift = 0; shift <= 28; shift += 7) {
    if (*pos >= size) return false;
    const std::uint8_t byte = in[(*pos)++];
    // The fifth byte carries bits 28 to 31, so only its low four bits may be set; this rejects
    // both values wider than 32 bits and a continuation bit there.
    if (shift == 28 && byte > 0x0F) return false;
    result |= static_cast<std::uint32_t>(byte & 0x7F) << shift;
    if ((byte & 0x80) == 0) {
      *value = result;
      return true;
    }
  }
  return false;
}

std::vector<std::uint8_t> Pack(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> out;
  bool found_run = false;
  std::size_t literal_start = 0;
  std::size_t i = 0;
  while (i < size) {
    std::size_t run = 1;
    while (i + run < size && data[i + run] == data[i]) ++run;
    if (run < kMinRun) {
      i += run;
      continue;
    }
    found_run = true;
    // The literal part ends with the run's first byte; the repeat count covers the rest.
    const std::size_t literal_end = i + 1;
    AppendVarint(&out, static_cast<std::uint32_t>(literal_end - literal_start));
    out.insert(out.end(), data + literal_start, data + literal_end);
    AppendVarint(&out, static_cast<std::uint32_t>(run - 1));
    i += run;
    literal_start = i;
  }
  // With no run found, the empty result tells the caller to keep the bytes unpacked.
  if (!found_run) return {};
  AppendVarint(&out, static_cast<std::uint32_t>(size - literal_start));
  out.insert(out.end(), data + literal_start, data + size);
  return out;
}

Status Unpack(const std::uint8_t* in, std::size_t size, std::size_t expected_size,
              std::vector<std::uint8_t>* out) {
  // Sized once and filled through a pointer: growing the vector for every literal and run cost
  // more than the copying itself. On failure the bytes beyond what was unpacked are unspecified.
  out->resize(expected_size);
  std::uint8_t* const unpacked = out->data();
  std::size_t filled = 0;
  std::size_t pos = 0;
  for (;;) {
    std::uint32_t literal = 0;
    if (!ReadVarint(in, size, &pos, &literal)) {
      // A varint that cannot be read is a normal end only when the input is used up and the output
      // is already full.
      if (pos >= size && filled == expected_size) return Status::Ok();
      return Status::Corrupt(kCheckLiteralOverrun);
    }
    // Both limits are tested by subtraction, so a huge count cannot wrap `filled` or `pos`.
    if (literal > expected_size - filled || literal > size - pos) {
      return Status::Corrupt(kCheckLiteralOverrun);
    }
    if (literal > 0) std::memcpy(unpacked + filled, in + pos, literal);
    pos += literal;
    filled += literal;
    if (filled == expected_size) return Status::Ok();
    std::uint32_t repeat = 0;
    if (!ReadVarint(in, size, &pos, &repeat)) return Status::Corrupt(kCheckLiteralOverrun);
    // With nothing written yet, there is no previous byte to repeat.
    if (filled == 0 || repeat > expected_size - filled) {
      return Status::Corrupt(kCheckRepeatOverrun);
    }
    std::memset(unpacked + filled, unpacked[filled - 1], repeat);
    filled += repeat;
  }
}

}  // namespace ordilan::fwf
