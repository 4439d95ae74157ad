// Restores saved queries from arbitrary settings-file text (damaged or hand-edited lines, any
// bytes): nothing may crash, and whatever is restored must pass the query's check and give a
// filter that compiles against the columns' fields, so a saved query never means more than it
// says. The recent list and the popup actions read the same text.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "framework/browse/query_by_example.h"
#include "framework/window/ini_manager.h"
#include "runtime/bind_table.h"
#include "runtime/evaluate.h"
#include "runtime/value_ref.h"

namespace {

struct Fixture {
  char company[20] = {};
  char rates[20] = {};
  std::int32_t points = 0;
  std::filesystem::path dir;
  std::string path;
  ordilan::IniManager settings;
  ordilan::QueryByExample query;

  Fixture() {
    using ordilan::TypeCode;
    ordilan::BIND("DAT:COMPANY", *ordilan::MakeValueRef(TypeCode::kString, company, 20));
    ordilan::BIND("DAT:RATES", *ordilan::MakeValueRef(TypeCode::kString, rates, 20));
    ordilan::BIND("QBT:POINTS", *ordilan::MakeValueRef(TypeCode::kLong, &points, 4));
    const std::filesystem::path shm("/dev/shm");
    const std::filesystem::path base =
        std::filesystem::is_directory(shm) ? shm : std::filesystem::temp_directory_path();
    dir = base / ("ordilan-qbe-fuzz-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    path = (dir / "ordilan.INI").string();
    settings.Init(path);
    query.Init(&settings, nullptr, nullptr);
    query.AddColumn("UPPER(DAT:COMPANY)", "Company", "@s20", true);
    query.AddColumn("DAT:RATES", "Rates", "@s20", true);
    query.AddColumn("QBT:POINTS", "Points", "@n-9", false);
  }
  ~Fixture() {
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }
};

void CheckRestored(const ordilan::QueryByExample& query) {
  if (query.Check().kind != ordilan::QueryProblemKind::kNone) std::abort();
  const std::string filter = query.BuildFilterText();
  if (filter.empty()) return;
  ordilan::CompiledExpression expression;
  if (expression.Compile(filter) != 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Fixture fixture;
  {
    std::ofstream out(fixture.path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  fixture.query.ClearQuery();
  (void)fixture.query.RestoreQuery("T");
  CheckRestored(fixture.query);
  if (fixture.query.RecentQueries().size() > ordilan::QueryByExample::kRecentLimit) std::abort();
  (void)fixture.query.TakeAction("tsMRU1");
  CheckRestored(fixture.query);
  return 0;
}
