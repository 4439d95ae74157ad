// fwf: inspect, check and load FWF files from a shell.
//
//   fwf info FILE                      tables, record counts, keys, the definition
//   fwf dump FILE [--key N] [--table T] records as CSV, in record or key order
//   fwf check FILE                     walk the whole tree and every table; exit 0 when consistent
//   fwf import FILE CSV [--batch N]    add the CSV's records to the `data` table (created if
//                                      missing); a transaction every N records, one by default
//   fwf export FILE CSV                the `data` table's records as CSV
//   fwf build FILE                     rebuild every key, then check the file
//   fwf pack FILE                      rebuild the keys, cut the file to its data end, check it
// Every command takes --wait SECONDS: how long another program's lock on the file is waited for
// (10 by default, 0 for no limit), and --password-file FILE: the password of a protected file, on
// the first line of FILE (without it the password is asked for on a terminal). fwf info shows
// whether a file is protected, and how, without a password.
// CSV is RFC 4180 in UTF-8 with a header row naming the fields without their prefix.
// Exit codes: 0 success, 1 failure or damage found, 2 usage, 3 damage that stopped the tool.
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "storage/fwf/file_state.h"
#include "tools/fwf/commands.h"
#include "tools/fwf/password.h"
#include "tools/fwf/read_session.h"

namespace {

constexpr long kDefaultWaitSeconds = 10;  // as the file manager's lock-recovery time

int Usage() {
  std::fprintf(stderr,
               "usage: fwf info FILE\n"
               "       fwf dump FILE [--key N] [--table T]\n"
               "       fwf check FILE\n"
               "       fwf import FILE CSV [--batch N]\n"
               "       fwf export FILE CSV\n"
               "       fwf build FILE\n"
               "       fwf pack FILE\n"
               "       (every command also takes --wait SECONDS and --password-file FILE)\n");
  return 2;
}

// A whole decimal number from 0 to `max`; nullopt for anything else ("abc", "-5", "3abc").
std::optional<long> Count(const std::string& text, long max) {
  if (text.empty() || text.size() > 9) return std::nullopt;
  long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value > max) return std::nullopt;
  return value;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace ordilan::fwf_tool;
  std::vector<std::string> positional;
  std::vector<std::pair<std::string, std::string>> options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--", 0) == 0) {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "fwf: %s needs a value\n", arg.c_str());
        return Usage();
      }
      options.emplace_back(arg, argv[++i]);
    } else {
      positional.push_back(arg);
    }
  }
  if (positional.size() < 2) return Usage();
  const std::string& command = positional[0];
  const std::string& file = positional[1];
  const bool with_csv = command == "import" || command == "export";
  if (positional.size() != (with_csv ? 3u : 2u)) return Usage();

  long key = 0, batch = 0, wait = kDefaultWaitSeconds;
  std::string table = "UNNAMED";
  std::optional<std::string> password_file;
  for (const auto& [name, value] : options) {
    std::optional<long> number;
    if (name == "--password-file") {
      password_file = value;
      continue;
    }
    if (name == "--table" && command == "dump") {
      table = value;
      continue;
    }
    if (name == "--key" && command == "dump") number = Count(value, 255);
    if (name == "--batch" && command == "import") number = Count(value, 100000000);
    if (name == "--wait") number = Count(value, 86400);
    if (!number) {
      std::fprintf(stderr, "fwf: %s %s: not an option of %s, or not a number it takes\n",
                   name.c_str(), value.c_str(), command.c_str());
      return Usage();
    }
    (name == "--key" ? key : name == "--batch" ? batch : wait) = *number;
  }
  ordilan::fwf::SetRecoverSeconds(static_cast<std::int32_t>(wait));

  const bool known = command == "info" || command == "dump" || command == "check" ||
                     command == "build" || command == "pack" || with_csv;
  if (!known) return Usage();
  if (command == "info") {
    const std::string protection = DescribeProtection(file);
    if (!protection.empty()) std::cout << PathOf(file) << ": " << protection << "\n";
    // Without a password, info stops at what the key block tells.
    if (protection.rfind("protected", 0) == 0 && !password_file && !isatty(STDIN_FILENO)) return 0;
  }
  if (int error = UnlockForTool(file, password_file, std::cerr)) return error;
  if (command == "info") return Info(file, std::cout, std::cerr);
  if (command == "dump") return Dump(file, table, static_cast<int>(key), std::cout, std::cerr);
  if (command == "check") return Check(file, std::cout);
  if (command == "build") return Build(file, false, std::cerr);
  if (command == "pack") return Build(file, true, std::cerr);
  if (command == "export") return ExportToFile(file, positional[2], std::cerr);
  if (command == "import") return ImportFromFile(file, positional[2], batch, std::cerr);
  return Usage();
}
