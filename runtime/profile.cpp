/*
 * Implements private-profile access on top of IniDocument. Each read loads and parses the whole
 * file on every call. Each write goes through ChangeFile, which holds one process-wide mutex
 * across reading, editing and ReplaceFileContents, and skips writing when the edit reports no
 * change. Section and key names are trimmed and cut to kProfileNameLimit before use. Values are
 * cut at the first CR, LF or NUL and then to kProfileValueLimit. An empty file name resolves to
 * UserProfilePath, and only for that path are missing directories created before a write.
 */
#include "runtime/profile.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <mutex>
#include <optional>

#include "runtime/ini_document.h"

namespace ordilan {

namespace {

// A single mutex serves every file, so writes to different files also wait for each other.
std::mutex& WriteMutex() {
  static std::mutex mutex;
  return mutex;
}

struct FileText {
  bool readable = false;  // false: exists but could not be read (a write must not replace it)
  std::string text;       // empty when the file does not exist
};

FileText ReadFileText(const std::string& path) {
  FileText result;
  const int error = ReadFileContents(path, result.text);
  // A missing file or directory counts as readable with empty text, so a write creates the file.
  // Any other error marks it unreadable.
  result.readable = error == 0 || error == ENOENT || error == ENOTDIR;
  return result;
}

std::string ResolveFile(const std::string& file) { return file.empty() ? UserProfilePath() : file; }

std::string_view NormalizeName(std::string_view name) {
  return TrimBlanks(name).substr(0, kProfileNameLimit);
}

std::string_view NormalizeValue(std::string_view value) {
  // The three-character view is needed so that NUL is among the terminators; a C-string literal
  // would end at the NUL.
  value = value.substr(0, value.find_first_of(std::string_view("\r\n\0", 3)));
  return value.substr(0, kProfileValueLimit);
}

IniDocument LoadDocument(const std::string& path) {
  return IniDocument::Parse(ReadFileText(path).text);
}

bool MakeDirectories(const std::string& directory) {
  if (directory.empty()) return true;
  struct stat info {};
  // An existing path succeeds only if it is a directory.
  if (stat(directory.c_str(), &info) == 0) return S_ISDIR(info.st_mode);
  const std::size_t slash = directory.rfind('/');
  // Parents are created first by recursion. The slash > 0 test stops at a path directly under "/"
  // instead of recursing on an empty prefix.
  if (slash != std::string::npos && slash > 0 && !MakeDirectories(directory.substr(0, slash))) {
    return false;
  }
  // EEXIST is accepted because the directory may have appeared between the stat and the mkdir.
  return mkdir(directory.c_str(), 0700) == 0 || errno == EEXIST;
}

// Loads the file, lets `change` edit it, and writes it back when `change` says it changed.
template <typename Change>
bool ChangeFile(const std::string& file, FileReplaceSteps& steps, Change change) {
  const std::string path = ResolveFile(file);
  // The lock covers both the read and the write, so two in-process writers cannot both edit the
  // same old text and lose one update.
  std::lock_guard<std::mutex> lock(WriteMutex());
  FileText current = ReadFileText(path);
  // An existing file that cannot be read is never replaced by text built from an empty document.
  if (!current.readable) return false;
  IniDocument document = IniDocument::Parse(current.text);
  // No change needs no write and still succeeds.
  if (!change(document)) return true;
  if (file.empty()) {
    const std::size_t slash = path.rfind('/');
    if (slash != std::string::npos && !MakeDirectories(path.substr(0, slash))) return false;
  }
  return ReplaceFileContents(path, document.Serialize(), steps);
}

std::string HomeDirectory() {
  const char* home = std::getenv("HOME");
  // HOME is used when set and non-empty; otherwise the passwd entry is read with the reentrant
  // call, and "." is the last resort.
  if (home != nullptr && *home != '\0') return home;
  passwd entry{};
  passwd* found = nullptr;
  char buffer[4096];
  if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr) {
    return found->pw_dir;
  }
  return ".";
}

}  // namespace

std::string UserProfilePath() {
  const char* named = std::getenv("ORDILAN_PROFILE");
  if (named != nullptr && *named != '\0') return named;
  const char* config_home = std::getenv("XDG_CONFIG_HOME");
  // Relative values are to be ignored, as the base directory rules say.
  const std::string base = config_home != nullptr && config_home[0] == '/'
                               ? std::string(config_home)
                               : HomeDirectory() + "/.config";
  return base + "/ordilan/profile.ini";
}

std::string GetProfileString(const std::string& file, std::string_view section,
                             std::string_view key, std::string_view default_value) {
  const std::optional<std::string> value =
      LoadDocument(ResolveFile(file)).Get(NormalizeName(section), NormalizeName(key));
  const std::string_view result = value ? std::string_view(*value) : default_value;
  // The read limit applies to the default as well as to a stored value.
  return std::string(result.substr(0, kProfileReadLimit));
}

int GetProfileInt(const std::string& file, std::string_view section, std::string_view key,
                  int default_value) {
  const std::optional<std::string> value =
      LoadDocument(ResolveFile(file)).Get(NormalizeName(section), NormalizeName(key));
  if (!value) return default_value;
  std::string_view text = TrimBlanks(*value);
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  long long number = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    // Capping at INT_MAX + 1 keeps the long long from overflowing and lets "-2147483648" reach
    // INT_MIN. Larger positive numbers saturate to INT_MAX below. With no digits, even after a
    // sign, the result is 0.
    number = std::min<long long>(number * 10 + (c - '0'), static_cast<long long>(INT_MAX) + 1);
  }
  if (negative) number = -number;
  if (number > INT_MAX) return INT_MAX;
  return static_cast<int>(number);
}

bool WriteProfileString(const std::string& file, std::string_view section, std::string_view key,
                        std::string_view value, FileReplaceSteps& steps) {
  section = NormalizeName(section);
  key = NormalizeName(key);
  // Names are validated after trimming and cutting, so the checked names are the ones written.
  if (!IniDocument::IsValidSectionName(section) || !IniDocument::IsValidKeyName(key)) return false;
  value = NormalizeValue(value);
  return ChangeFile(file, steps, [&](IniDocument& document) {
    const std::optional<std::string> old_value = document.Get(section, key);
    document.Set(section, key, value);
    // The comparison is made after Set, so writing the value already stored counts as no change,
    // and the file is not rewritten.
    return !old_value || document.Get(section, key) != old_value;
  });
}

bool DeleteProfileKey(const std::string& file, std::string_view section, std::string_view key,
                      FileReplaceSteps& steps) {
  section = NormalizeName(section);
  key = NormalizeName(key);
  // A key that is absent makes RemoveKey report no change, so nothing is written and the call
  // returns true.
  return ChangeFile(file, steps,
                    [&](IniDocument& document) { return document.RemoveKey(section, key); });
}

bool DeleteProfileSection(const std::string& file, std::string_view section,
                          FileReplaceSteps& steps) {
  section = NormalizeName(section);
  return ChangeFile(file, steps,
                    [&](IniDocument& document) { return document.RemoveSection(section); });
}

std::vector<std::string> GetProfileSections(const std::string& file) {
  return LoadDocument(ResolveFile(file)).Sections();
}

std::vector<std::string> GetProfileKeys(const std::string& file, std::string_view section) {
  return LoadDocument(ResolveFile(file)).Keys(NormalizeName(section));
}

}  // namespace ordilan
