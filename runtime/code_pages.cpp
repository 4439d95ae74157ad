/*
 * Converts between the two single-byte code pages and Unicode. Windows-1252 differs from Latin-1
 * only in 0x80..0x9F, which are held in one table, while the upper half of code page 437 is a full
 * table. OemToAnsi goes through Unicode, taking the Windows-1252 byte of each character when there
 * is one and a look-alike otherwise, and keeps the result in a 256-entry table built once on first
 * use. Windows1252Upper applies the code page's own case pairs, cached as a table for strings and
 * wrapped once as a bindable function.
 */
#include "runtime/code_pages.h"

#include <array>
#include <span>

#include "runtime/bind_table.h"

namespace ordilan {

namespace {

// Windows-1252 bytes 0x80..0x9F; the rest of the code page is Latin-1.
constexpr char32_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  //
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  //
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  //
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Code page 437 bytes 0x80..0xFF; the lower half is ASCII.
constexpr char32_t kCodePage437High[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 0x80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  //
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 0x90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  //
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // 0xA0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  //
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // 0xB0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  //
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // 0xC0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  //
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // 0xD0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  //
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // 0xE0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  //
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // 0xF0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Look-alikes for the code page 437 characters that Windows-1252 lacks.
char LookAlike(char32_t character) {
  // Only characters with no Windows-1252 byte reach here, since BuildOemToAnsi tries
  // UnicodeToWindows1252 first.
  switch (character) {
    case 0x2502:
    case 0x2551:  // vertical lines
      return '|';
    case 0x2500:
    case 0x2550:  // horizontal lines
      return '-';
    case 0x2591:
    case 0x2592:
    case 0x2593:
    case 0x2588:
    case 0x2584:
    case 0x258C:
    case 0x2590:
    case 0x2580:
    case 0x25A0:  // shades and blocks
      return '#';
    case 0x20A7:
      return 'P';  // peseta
    case 0x03B1:
      return 'a';
    case 0x0393:
      return 'G';
    case 0x03C0:
      return 'p';
    case 0x03A3:
      return 'S';
    case 0x03C3:
      return 's';
    case 0x03C4:
      return 't';
    case 0x03A6:
      return 'F';
    case 0x0398:
      return 'T';
    case 0x03A9:
      return 'O';
    case 0x03B4:
      return 'd';
    case 0x221E:
      return '8';
    case 0x03C6:
      return 'f';
    case 0x03B5:
      return 'e';
    case 0x2229:
      return 'n';
    case 0x2261:
      return '=';
    case 0x2265:
      return '>';
    case 0x2264:
      return '<';
    case 0x2320:
      return '(';
    case 0x2321:
      return ')';
    case 0x2248:
      return '~';
    case 0x221A:
      return 'v';
    case 0x207F:
      return 'n';
    default:
      // The remaining box-drawing characters are corners and junctions.
      return character >= 0x2500 && character <= 0x257F ? '+' : '?';
  }
}

std::array<std::uint8_t, 256> BuildOemToAnsi() {
  std::array<std::uint8_t, 256> table{};
  // Below 0x80 both code pages are ASCII, so the lower half maps to itself.
  for (int byte = 0; byte < 0x80; ++byte) table[byte] = static_cast<std::uint8_t>(byte);
  for (int byte = 0x80; byte < 0x100; ++byte) {
    const char32_t character = kCodePage437High[byte - 0x80];
    const std::optional<std::uint8_t> ansi = UnicodeToWindows1252(character);
    table[byte] = ansi ? *ansi : static_cast<std::uint8_t>(LookAlike(character));
  }
  // U+2310 (reversed not) and U+2219 (bullet operator) have close twins in Windows-1252.
  table[0xA9] = 0xAC;
  // These overrides run after the loop and replace the '?' that LookAlike gave these two bytes.
  table[0xF9] = 0xB7;
  return table;
}

}  // namespace

char32_t Windows1252ToUnicode(std::uint8_t byte) {
  // Only 0x80..0x9F differ from Unicode; every other byte's value is its code point, e.g. 0xE9
  // gives U+00E9.
  return byte >= 0x80 && byte < 0xA0 ? kWindows1252High[byte - 0x80] : char32_t{byte};
}

std::optional<std::uint8_t> UnicodeToWindows1252(char32_t character) {
  // Code points 0x80..0x9F fall through to the search below, which finds only the five that the
  // table maps to themselves.
  if (character < 0x80 || (character >= 0xA0 && character <= 0xFF)) {
    return static_cast<std::uint8_t>(character);
  }
  // A linear scan of the 32 additions; U+20AC, for instance, is found at index 0 and gives 0x80.
  for (int i = 0; i < 32; ++i) {
    if (kWindows1252High[i] == character) return static_cast<std::uint8_t>(0x80 + i);
  }
  return std::nullopt;
}

std::uint8_t Windows1252Upper(std::uint8_t byte) {
  if (byte >= 'a' && byte <= 'z') return static_cast<std::uint8_t>(byte - 'a' + 'A');
  // Accented lower-case letters sit 0x20 above their capitals, e.g. 0xE9 - 0x20 = 0xC9; 0xF7 is
  // the division sign and stays.
  if (byte >= 0xE0 && byte <= 0xFE && byte != 0xF7) return static_cast<std::uint8_t>(byte - 0x20);
  switch (byte) {
    case 0x9A:  // š
    case 0x9C:  // œ
    case 0x9E:  // ž
      // These three sit 0x10 above their capitals among the additions, e.g. 0x9A gives 0x8A.
      return static_cast<std::uint8_t>(byte - 0x10);
    case 0xFF:  // ÿ: its capital Ÿ sits among the additions at 0x9F
      return 0x9F;
    default:
      return byte;
  }
}

std::string Windows1252Upper(std::string_view text) {
  const std::array<std::uint8_t, 256>& table = Windows1252UpperTable();
  std::string result(text);
  for (char& c : result) c = static_cast<char>(table[static_cast<std::uint8_t>(c)]);
  return result;
}

const std::array<std::uint8_t, 256>& Windows1252UpperTable() {
  // Built once, on the first call; static local initialisation is thread-safe in C++11 and later.
  static const std::array<std::uint8_t, 256> table = [] {
    std::array<std::uint8_t, 256> upper{};
    for (int byte = 0; byte < 256; ++byte) {
      upper[static_cast<std::size_t>(byte)] = Windows1252Upper(static_cast<std::uint8_t>(byte));
    }
    return upper;
  }();
  return table;
}

// Every call returns the same shared object, so callers can compare pointers to recognise it.
const std::shared_ptr<const BoundFunction>& Windows1252UpperFunction() {
  static const auto function = std::make_shared<const BoundFunction>(BoundFunction{
      .min_args = 1,
      .max_args = 1,
      .call = [](std::span<const std::string> args) { return Windows1252Upper(args[0]); },
  });
  return function;
}

std::uint8_t OemToAnsi(std::uint8_t byte) {
  // The look-up table is built on the first call and shared after that.
  static const std::array<std::uint8_t, 256> table = BuildOemToAnsi();
  return table[byte];
}

std::string OemToAnsi(std::string_view text) {
  std::string result(text);
  // Converts byte by byte, so the result always has the input's length.
  for (char& c : result) c = static_cast<char>(OemToAnsi(static_cast<std::uint8_t>(c)));
  return result;
}

}  // namespace ordilan
