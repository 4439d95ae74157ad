#pragma once
// Character tables taken from the host's locale (the environment's LC_ALL / LC_COLLATE /
// LC_CTYPE), for the "WINDOWS" choices of the environment file. Every byte is taken as the
// Windows-1252 character it stands for and compared or case-mapped as that Unicode character.
#include <array>
#include <cstdint>

#include "runtime/char_tables.h"

namespace ordilan {

// Bytes 2 to 254 in the order of the locale's string comparison (ties in byte order); bytes 0, 1
// and 255 keep their own weight.
std::array<std::uint8_t, 256> HostCollation();

// ASCII case and digits as in CharTables::Defaults, plus every byte 128-255 that the locale calls
// an upper-case letter paired with its lower case, when that is a Windows-1252 character too.
void ApplyHostCase(CharTables& tables);

}  // namespace ordilan
