#pragma once
// The fwf tool's commands. Each returns the process exit code: 0 success, 1 failure (the reason
// written to `err` or, for check, the problems listed on `out`).
#include <istream>
#include <ostream>
#include <string>

namespace ordilan::fwf_tool {

int Info(const std::string& file, std::ostream& out, std::ostream& err);
int Dump(const std::string& file, const std::string& table, int key, std::ostream& out,
         std::ostream& err);
int Check(const std::string& file, std::ostream& out);
// `batch` records per transaction; 0: one transaction for all. A CSV refused before anything is
// committed leaves no new file behind.
int Import(const std::string& file, std::istream& csv, long batch, std::ostream& err);
int ImportFromFile(const std::string& file, const std::string& csv_path, long batch,
                   std::ostream& err);
int Export(const std::string& file, std::ostream& csv, std::ostream& err);
// Never onto an FWF file or onto the source; written to a temporary file renamed into place.
int ExportToFile(const std::string& file, const std::string& csv_path, std::ostream& err);
// Rebuilds the keys, counters and last issued number (and packs), then checks the file: exit 1
// with what is left when the file is still not sound.
int Build(const std::string& file, bool pack, std::ostream& err);

}  // namespace ordilan::fwf_tool
