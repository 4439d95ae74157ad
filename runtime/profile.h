#pragma once
// Private-profile files: the INI files that hold the program's settings ("ordilan.INI") and the
// user profile (regional settings, printers, trace switches). Every call opens the file, does its
// work and closes it again, so other processes see each write at once.
//
// File names: a relative name is taken from the working directory; an empty name addresses the
// user profile (UserProfilePath). The text rules are IniDocument's: sections and keys match
// without regard to ASCII case, and a write changes or adds one line and keeps the others.
//
// Limits of one access: section and key names are cut to 64 characters, values to 1024 on
// writing and a read returns at most 1024 characters. A value is written up to its first line
// break (it could otherwise start new entries or sections).
//
// Writes replace the file atomically and durably (ReplaceFileContents): after a crash the file
// holds the old or the new text, whole. Writes within the process are serialised; two processes
// writing the same file at the same moment may lose one of the two writes.
#include <string>
#include <string_view>
#include <vector>

#include "runtime/atomic_file.h"

namespace ordilan {

inline constexpr std::size_t kProfileNameLimit = 64;
inline constexpr std::size_t kProfileValueLimit = 1024;
inline constexpr std::size_t kProfileReadLimit = 1024;

// $ORDILAN_PROFILE when set, else profile.ini in ${XDG_CONFIG_HOME:-~/.config}/ordilan/.
std::string UserProfilePath();

// The value of the key, or `default_value` when the file, section or key is absent.
std::string GetProfileString(const std::string& file, std::string_view section,
                             std::string_view key, std::string_view default_value);
// The value read as a decimal integer (leading blanks and a sign allowed, reading stops at the
// first non-digit, saturating at the int range): 0 when it holds no number, `default_value` when
// the key is absent.
int GetProfileInt(const std::string& file, std::string_view section, std::string_view key,
                  int default_value);

// Sets the key's value, creating the file, the section or the key as needed (the user profile's
// directory too). False when the names are unusable (empty, a line break, "]" in a section name,
// "=" in a key or a key starting with "[" or ";") or the file cannot be written; the file is then
// unchanged.
bool WriteProfileString(const std::string& file, std::string_view section, std::string_view key,
                        std::string_view value, FileReplaceSteps& steps = PosixFileReplaceSteps());
// Remove a key, or a section with all its lines. True when the file no longer holds it.
bool DeleteProfileKey(const std::string& file, std::string_view section, std::string_view key,
                      FileReplaceSteps& steps = PosixFileReplaceSteps());
bool DeleteProfileSection(const std::string& file, std::string_view section,
                          FileReplaceSteps& steps = PosixFileReplaceSteps());

// Section names of the file, and key names of one section, in file order (empty when absent).
std::vector<std::string> GetProfileSections(const std::string& file);
std::vector<std::string> GetProfileKeys(const std::string& file, std::string_view section);

}  // namespace ordilan
