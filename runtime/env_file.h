#pragma once
// The environment file: plain text lines KEY=value that override the international settings.
//
// Syntax: lines end at CR or LF; a byte 26 ends the file. A line without "=" is skipped. The key
// is the text before the first "=" with blanks and tabs removed, at most 31 characters, matched
// without regard to case. The value is at most 1024 characters with trailing blanks and tabs
// removed, and is cut to 395 characters. A value is a list of items separated by commas (blanks
// around an item ignored); an item may be quoted with double quotes, a doubled quote standing for
// one. Within an item "<" followed by decimal digits is the byte of that value (1 to 255; the
// character after the digits is consumed) and "<<" is one "<". VELCOLSEQ and VELMSG values are
// one text, commas included. With the OEM character set in force, values other than VELCOLSEQ
// are converted from code page 437 to Windows-1252.
//
//   VELCHARSET  "OEM" selects the OEM character set, anything else ANSI
//   VELCOLSEQ   characters in their sort order (they take the place of the lowest of them, the
//               others keep byte order); "WINDOWS" sorts bytes 2-254 with the host's locale
//               collation; empty gives byte order
//   VELCASE     two items, upper-case letters and their lower-case partners (bytes 128-255
//               only; ASCII letters always pair), or "WINDOWS" for the host's locale
//   VELMONTH    up to 12 month names (12 characters each)
//   VELMON      up to 12 month abbreviations (3 characters each)
//   VELAMPM     AM and PM texts (2 characters each), or "WINDOWS" for the host's s1159/s2359
//   VELDIGRAPH  up to 16 items of three characters: a character and the two it expands into
//   VELBUTTON   message-box button captions
//   VELLFN      "on" turns long file names on, anything else off
//   VELMSGn     replaces runtime message n
// Unknown keys are ignored.
#include <array>
#include <cstdint>
#include <string_view>

#include "runtime/intl_settings.h"

namespace ordilan {

// Applies the text of an environment file to `settings`, line by line.
void ApplyEnvironmentText(std::string_view text, IntlSettings& settings);

// The collation built from VELCOLSEQ text (byte order for an empty text).
std::array<std::uint8_t, 256> CollationFromSequence(std::string_view sequence);

}  // namespace ordilan
