/*
 * Gives tests a scratch directory that lasts as long as the TempDir object, plus binary-mode
 * whole-file helpers that pass bytes through unchanged.
 */
#pragma once
// A fresh directory under the system's temporary directory, removed with everything in it.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace ordilan::testing {

class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "ordilan-test-XXXXXX").string();
    // mkdtemp fills in the X's in pattern's own buffer; if it fails, path_ stays empty.
    path_ = mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

inline std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void WriteWholeFile(const std::string& path, const std::string& text) {
  // The temporary stream closes at the end of the statement, so the file is complete on return.
  std::ofstream(path, std::ios::binary) << text;
}

}  // namespace ordilan::testing
