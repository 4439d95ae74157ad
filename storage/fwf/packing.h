#pragma once
// Run-length packing of a page's record stream: literal parts and repeat parts alternate, each
// introduced by a varint count (7 bits a byte, least significant group first). Only runs of four
// or more equal bytes are packed; the layout is in docs/fwf_format.md.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "storage/fwf/status.h"

namespace ordilan::fwf {

void AppendVarint(std::vector<std::uint8_t>* out, std::uint32_t value);
// Reads a varint at *pos; false when it runs past `size` or beyond 32 bits.
bool ReadVarint(const std::uint8_t* in, std::size_t size, std::size_t* pos, std::uint32_t* value);

// The packed form of `data`; empty when it holds no run of four or more equal bytes.
std::vector<std::uint8_t> Pack(const std::uint8_t* data, std::size_t size);

// Unpacks `in` into exactly `expected_size` bytes. A literal part that runs past the expected size
// (or past the input) is Corrupt(522); a repeat part that does, or that has no byte to repeat, is
// Corrupt(530); input that ends before the output is complete is Corrupt(522).
Status Unpack(const std::uint8_t* in, std::size_t size, std::size_t expected_size,
              std::vector<std::uint8_t>* out);

}  // namespace ordilan::fwf
