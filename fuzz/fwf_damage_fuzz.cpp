// Damages a small sound FWF file and runs the fwf tool's commands on it: check, dump in record
// and key order, export, build, then check and export again. No command may crash, loop or grow
// without bound (the output is capped; run with -timeout and -rss_limit_mb to catch loops and
// memory), and the commands must agree: a file that check passes dumps without error in record
// and key order, and a build that exits 0 leaves a file that check passes and that dumps.
//
// The input is a list of edits, 4 bytes each: a 3-byte offset into the file (modulo its size) and
// a byte XORed into it. A left-over byte, if any, cuts the file to that many 256ths of its size.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <streambuf>
#include <string>

#include "storage/fwf/corruption.h"
#include "tools/fwf/commands.h"

namespace {

using namespace ordilan;

// Discards what it is given, but stops the run when a command writes far more than the sound
// file could ever produce: a walk going round in circles.
class CappedSink : public std::streambuf {
 public:
  explicit CappedSink(std::size_t cap) : cap_(cap) {}

 protected:
  int overflow(int c) override {
    if (++written_ > cap_) std::abort();
    return c == EOF ? 0 : c;
  }
  std::streamsize xsputn(const char*, std::streamsize n) override {
    written_ += static_cast<std::size_t>(n);
    if (written_ > cap_) std::abort();
    return n;
  }

 private:
  std::size_t cap_;
  std::size_t written_ = 0;
};

struct Fixture {
  std::string dir;
  std::string file;   // the tool's file argument
  std::string path;   // with the extension
  std::string sound;  // the file's bytes before damage
  std::size_t cap = 0;

  Fixture() {
    char pattern[] = "/tmp/fwf-damage-XXXXXX";
    if (mkdtemp(pattern) == nullptr) std::abort();
    dir = pattern;
    file = dir + "/data";
    path = file + ".FWF";
    std::string csv = "COMPANY,RATES,USERID,PASSWORD,REFURL,RECEIVEDCHECK\n";
    for (int i = 0; i < 240; ++i) {
      const std::string n = std::to_string(i);
      csv += "Company " + n + "," + std::to_string(i % 13) + " c,user" + n + ",pw" + n +
             ",http://example.invalid/" + n + ",No\n";
    }
    std::istringstream in(csv);
    std::ostringstream err;
    if (fwf_tool::Import(file, in, 60, err) != 0) std::abort();
    std::ifstream stored(path, std::ios::binary);
    sound.assign(std::istreambuf_iterator<char>(stored), {});
    cap = 64 * csv.size();
    fwf::SetCorruptionHandler([](int, std::string_view) {});  // damage is an answer here
  }
};

Fixture& TheFixture() {
  static Fixture fixture;
  return fixture;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Fixture& fixture = TheFixture();
  std::string damaged = fixture.sound;
  for (std::size_t i = 0; i + 4 <= size; i += 4) {
    const std::size_t offset =
        (data[i] | (data[i + 1] << 8) | (data[i + 2] << 16)) % damaged.size();
    damaged[offset] = static_cast<char>(damaged[offset] ^ data[i + 3]);
  }
  if (size % 4 != 0) damaged.resize(damaged.size() * data[size - 1] / 256);
  std::ofstream(fixture.path, std::ios::binary | std::ios::trunc) << damaged;

  CappedSink sink(fixture.cap);
  std::ostream out(&sink);
  const int checked = fwf_tool::Check(fixture.file, out);
  const int dumped = fwf_tool::Dump(fixture.file, "UNNAMED", 0, out, out);
  const int dumped_by_key = fwf_tool::Dump(fixture.file, "UNNAMED", 3, out, out);
  // Export declares the application's table: a damaged definition it refuses (47) may still be
  // a sound one, so only the dumps, which take the stored definition, must follow check.
  fwf_tool::Export(fixture.file, out, out);
  if (checked == 0 && (dumped != 0 || dumped_by_key != 0)) std::abort();
  if (fwf_tool::Build(fixture.file, false, out) == 0) {
    if (fwf_tool::Check(fixture.file, out) != 0) std::abort();
    if (fwf_tool::Dump(fixture.file, "UNNAMED", 0, out, out) != 0) std::abort();
  }
  unlink(fixture.path.c_str());
  return 0;
}
