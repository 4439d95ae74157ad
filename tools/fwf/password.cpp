/*
 * Unlocks a protected FWF file for the tool. UnlockForTool first reads the file's protection
 * record. Only for a protected file does it take a password, from the named file or else from a
 * prompt on the terminal, and hand it to fwf::UnlockFile. The password is held only in
 * os::SecretBytes buffers. DescribeProtection reads the same record without any password, so info
 * can report the protection before anything is unlocked.
 */
#include "tools/fwf/password.h"

#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "storage/fwf/protection.h"
#include "storage/os/secret_bytes.h"
#include "tools/fwf/read_session.h"

namespace ordilan::fwf_tool {
namespace {

// Longest password taken, in bytes; both readers below stop storing at this length.
constexpr std::size_t kMaxPassword = 1024;

// The first line of `path`, without its line end.
bool ReadPasswordFile(const std::string& path, os::SecretBytes* password) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  os::SecretBytes line(kMaxPassword);
  std::size_t length = 0;
  // Stops at the first '\n', at end of file or after kMaxPassword bytes; the '\n' itself is never
  // stored.
  for (char c; length < kMaxPassword && in.get(c) && c != '\n';) line.data()[length++] = c;
  // Only a read error fails here: end of file sets failbit, not badbit, so a file with no final
  // line end, or an empty file, still gives a password (possibly empty).
  if (in.bad()) return false;
  // A line written with CRLF leaves '\r' before the '\n', so "abc\r\n" gives "abc".
  if (length > 0 && line.data()[length - 1] == '\r') --length;
  *password = os::SecretBytes::Of(line.view().substr(0, length));
  return true;
}

// Reads a line from the terminal on standard input with the echo off.
bool PromptPassword(const std::string& file, os::SecretBytes* password) {
  // With no terminal there is nobody to ask; false makes UnlockForTool ask for --password-file
  // instead.
  if (!::isatty(STDIN_FILENO)) return false;
  std::fprintf(stderr, "Password for %s: ", file.c_str());
  std::fflush(stderr);
  termios saved{};
  // If the terminal settings cannot be read, the line is still read, but the echo is left as it
  // was.
  const bool have_terminal = ::tcgetattr(STDIN_FILENO, &saved) == 0;
  if (have_terminal) {
    termios quiet = saved;
    // Turning ECHO off hides the typed characters, while ECHONL still echoes the closing newline
    // so the next output starts on a fresh line; TCSAFLUSH drops input typed before the prompt.
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    quiet.c_lflag |= ECHONL;
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
  }
  os::SecretBytes line(kMaxPassword);
  std::size_t length = 0;
  char c = 0;
  // Uses read(2) one byte at a time, so nothing past the line end is buffered away; stops at
  // newline, end of input, a read error or kMaxPassword.
  while (length < kMaxPassword && ::read(STDIN_FILENO, &c, 1) == 1 && c != '\n') {
    line.data()[length++] = static_cast<std::uint8_t>(c);
  }
  // The last byte read may be a password character left in this stack variable.
  os::WipeBytes(&c, 1);
  // Puts back the settings saved before the prompt, echo included.
  if (have_terminal) ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
  *password = os::SecretBytes::Of(line.view().substr(0, length));
  return true;
}

}  // namespace

std::string DescribeProtection(const std::string& file) {
  fwf::ProtectionInfo info;
  // Any read failure, a missing file included, gives the empty string, and main then prints
  // nothing.
  if (!fwf::ReadProtection(os::DefaultFileSystem(), PathOf(file), &info).ok()) return "";
  if (!info.is_protected) return "not protected";
  return "protected: scrypt N=2^" + std::to_string(info.kdf.log2_n) +
         " r=" + std::to_string(info.kdf.r) + " p=" + std::to_string(info.kdf.p) + ", AES-256-XTS";
}

int UnlockForTool(const std::string& file, const std::optional<std::string>& password_file,
                  std::ostream& err) {
  const std::string path = PathOf(file);
  fwf::ProtectionInfo info;
  fwf::Status status = fwf::ReadProtection(os::DefaultFileSystem(), path, &info);
  // Only a damaged key block stops the run here; other read failures return 0 below, so the
  // command itself reports them.
  if (status.Is(fwf::StatusKind::kCorrupt)) {
    err << "fwf: " << path << ": the key block is damaged\n";
    return 1;
  }
  if (!status.ok() || !info.is_protected) return 0;
  os::SecretBytes password;
  if (password_file) {
    if (!ReadPasswordFile(*password_file, &password)) {
      err << "fwf: cannot read the password file " << *password_file << "\n";
      return 1;
    }
  } else if (!PromptPassword(path, &password)) {
    err << "fwf: " << path << " is password-protected: give --password-file FILE\n";
    return 1;
  }
  // The password is passed as a view of the SecretBytes buffer.
  status = fwf::UnlockFile(os::DefaultFileSystem(), path, password.view());
  if (status.Is(fwf::StatusKind::kWrongPassword)) {
    err << "fwf: wrong password for " << path << "\n";
    return 1;
  }
  if (!status.ok()) {
    err << "fwf: cannot unlock " << path << ": " << Explain(status) << "\n";
    return 1;
  }
  return 0;
}

}  // namespace ordilan::fwf_tool
