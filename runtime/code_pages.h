#pragma once
// The two single-byte code pages the system meets: Windows-1252 ("ANSI"), the encoding of all text
// inside the system, and code page 437 ("OEM"), in which old environment files may be written.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace ordilan {

// The Unicode character of a Windows-1252 byte (the five unassigned bytes map to the C1 controls
// of the same number, as the host does).
char32_t Windows1252ToUnicode(std::uint8_t byte);
// The Windows-1252 byte of a Unicode character, if it has one.
std::optional<std::uint8_t> UnicodeToWindows1252(char32_t character);

// The upper-case form of a Windows-1252 letter by the code page's own case pairs (a-z, the accented
// letters à-þ except ÷, š œ ž ÿ), whatever the process's case tables say; every other byte (ß, µ,
// ª, º, ×, digits, signs) is itself. For matching without regard to case across the whole code page
// where stored keys are not involved: keys compare by their file's own tables (char_tables.h).
std::uint8_t Windows1252Upper(std::uint8_t byte);
std::string Windows1252Upper(std::string_view text);
// Windows1252Upper of every byte, indexed by the byte.
const std::array<std::uint8_t, 256>& Windows1252UpperTable();

struct BoundFunction;  // bind_table.h
// Windows1252Upper of its one argument as a function a program binds under a name of its own
// (the list's find does). One object for the process, so that a compiled filter can tell a call
// of it from a call of another function bound under the same name.
const std::shared_ptr<const BoundFunction>& Windows1252UpperFunction();

// Code page 437 to Windows-1252: the same character where Windows-1252 has it, else the nearest
// look-alike (box drawing becomes + - |, Greek letters their Latin neighbours).
std::uint8_t OemToAnsi(std::uint8_t byte);
std::string OemToAnsi(std::string_view text);

}  // namespace ordilan
