// fwf: inspect, check and load FWF files from a shell.
//
//   fwf info FILE                      tables, record counts, keys, the definition
//   fwf dump FILE [--key N] [--table T] records as CSV, in record or key order
//   fwf check FILE                     walk the whole tree and every table; exit 0 when consistent
//   fwf import FILE CSV [--batch N]    add the CSV's records to the `data` table (created if
//                                      missing); a transaction every N records, one by default
//   fwf export FILE CSV                the `data` table's records as CSV
//   fwf build FILE                     rebuild every key
//   fwf pack FILE                      rebuild the keys and cut the file to its data end
// CSV is RFC 4180 in UTF-8 with a header row naming the fields without their prefix.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/fwf/commands.h"

namespace {

void Usage() {
  std::fprintf(stderr,
               "usage: fwf info FILE\n"
               "       fwf dump FILE [--key N] [--table T]\n"
               "       fwf check FILE\n"
               "       fwf import FILE CSV [--batch N]\n"
               "       fwf export FILE CSV\n"
               "       fwf build FILE\n"
               "       fwf pack FILE\n");
}

}  // namespace

int main(int argc, char** argv) {
  using namespace ordilan::fwf_tool;
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() < 2) {
    Usage();
    return 2;
  }
  const std::string command = args[0];
  const std::string file = args[1];
  auto option = [&](const char* name, const std::string& fallback) {
    for (std::size_t i = 2; i + 1 < args.size(); ++i) {
      if (args[i] == name) return args[i + 1];
    }
    return fallback;
  };
  if (command == "info") return Info(file, std::cout);
  if (command == "dump") {
    return Dump(file, option("--table", "UNNAMED"), std::atoi(option("--key", "0").c_str()),
                std::cout);
  }
  if (command == "check") return Check(file, std::cout);
  if (command == "build") return Build(file, false, std::cerr);
  if (command == "pack") return Build(file, true, std::cerr);
  if ((command == "import" || command == "export") && args.size() >= 3) {
    if (command == "export") {
      std::ofstream out(args[2], std::ios::binary);
      if (!out) {
        std::fprintf(stderr, "fwf: cannot write %s\n", args[2].c_str());
        return 1;
      }
      return Export(file, out, std::cerr);
    }
    std::ifstream in(args[2], std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "fwf: cannot read %s\n", args[2].c_str());
      return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    const long batch = std::atol(option("--batch", "0").c_str());
    return Import(file, text.str(), batch < 0 ? 0 : batch, std::cerr);
  }
  Usage();
  return 2;
}
