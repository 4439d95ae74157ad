#pragma once
// Passwords of protected FWF files for the fwf tool: read from a file named on the command line
// or, on a terminal, typed with the echo off; never echoed, logged or kept after the key is
// derived.
#include <optional>
#include <ostream>
#include <string>

namespace ordilan::fwf_tool {

// The protection of `file` in words: "protected: scrypt N=2^17 r=8 p=1, AES-256-XTS" or
// "not protected"; empty when the file cannot be read (the command that follows says why).
std::string DescribeProtection(const std::string& file);

// Makes a protected `file` readable for the rest of the run: the password comes from
// `password_file` (its first line), else from the terminal when standard input is one. Returns 0,
// or 1 after saying why on `err` (wrong password, no password to be had, unreadable password
// file). A file that is not protected (or missing: the command says so) needs nothing.
int UnlockForTool(const std::string& file, const std::optional<std::string>& password_file,
                  std::ostream& err);

}  // namespace ordilan::fwf_tool
