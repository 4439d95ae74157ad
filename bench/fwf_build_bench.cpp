// Key building on a table of 100k records (two keys, PEOPLE layout), through the statements:
//   BUILD(key) on a sound key by the repair path (the default) and by the full path (FULLBUILD),
//   BUILD of a dynamic index into its private store, with and without a filter,
//   COPY of the whole file.
// Each figure is the time of one operation; the file is built once for all of them.
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "runtime/error_state.h"
#include "storage/fwf/driver_ops.h"
#include "storage/fwf/fwf_driver.h"
#include "storage/statements.h"
#include "storage/testing_declarations.h"

namespace {

constexpr int kRecords = 100000;

std::string BenchDirectory() {
  static const std::string directory = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "fwf-build-XXXXXX").string();
    return mkdtemp(pattern.data()) != nullptr ? pattern : std::string(".");
  }();
  return directory;
}

void SetText(ordilan::FileDesc& file, int field, const std::string& text) {
  auto bytes = file.FieldBytes(field);
  std::memset(bytes.data(), ' ', bytes.size());
  std::memcpy(bytes.data(), text.data(), std::min(text.size(), bytes.size()));
}

// The PEOPLE file with a dynamic index, filled once, open exclusively.
ordilan::FileDesc& People() {
  static ordilan::FileDesc* file = [] {
    ordilan::fwf::TheFwfDriver();
    auto made = ordilan::testing::MakePeopleFile("FWF");
    made->name = BenchDirectory() + "/people";
    made->AddKey("PEO:DYN", "PEO:Dyn", ordilan::kKeyDynamic, {-3, 1});
    ordilan::Open(*made, ordilan::kReadWrite | ordilan::kDenyAll);
    ordilan::FileDesc* files[] = {made.get()};
    ordilan::Logout(1, files);
    for (int i = 0; i < kRecords; ++i) {
      SetText(*made, 1, "n" + std::to_string((i * 7919) % kRecords));
      SetText(*made, 2, "c" + std::to_string(i % 97));
      const std::int32_t age = i;
      std::memcpy(made->FieldBytes(3).data(), &age, 4);
      ordilan::Add(*made);
    }
    ordilan::Commit();
    return made.release();
  }();
  return *file;
}

void Check(benchmark::State& state) {
  if (ordilan::ErrorCode() != 0) state.SkipWithError(ordilan::ErrorText().c_str());
}

void BM_BuildSoundKeyRepairPath(benchmark::State& state) {
  ordilan::FileDesc& file = People();
  ordilan::fwf::SetFullBuild(false);
  for (auto _ : state) {
    ordilan::Build(file.keys[0]);
    Check(state);
  }
}
BENCHMARK(BM_BuildSoundKeyRepairPath)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_BuildKeyFullPath(benchmark::State& state) {
  ordilan::FileDesc& file = People();
  ordilan::fwf::SetFullBuild(true);
  for (auto _ : state) {
    ordilan::Build(file.keys[0]);
    Check(state);
  }
  ordilan::fwf::SetFullBuild(false);
}
BENCHMARK(BM_BuildKeyFullPath)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_BuildDynamicIndex(benchmark::State& state) {
  ordilan::FileDesc& file = People();
  for (auto _ : state) {
    ordilan::Build(file.keys[2], "-PEO:AGE,PEO:NAME");
    Check(state);
  }
}
BENCHMARK(BM_BuildDynamicIndex)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_BuildDynamicIndexWithFilter(benchmark::State& state) {
  ordilan::FileDesc& file = People();
  for (auto _ : state) {
    ordilan::Build(file.keys[2], "PEO:CITY", "PEO:AGE % 10 = 3");
    Check(state);
  }
}
BENCHMARK(BM_BuildDynamicIndexWithFilter)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CopyFile(benchmark::State& state) {
  ordilan::FileDesc& file = People();
  for (auto _ : state) {
    ordilan::Copy(file, BenchDirectory() + "/copy");
    Check(state);
  }
  state.counters["bytes"] = static_cast<double>(ordilan::Bytes(file));
}
BENCHMARK(BM_CopyFile)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  ordilan::Close(People());
  std::filesystem::remove_all(BenchDirectory());
  return 0;
}
