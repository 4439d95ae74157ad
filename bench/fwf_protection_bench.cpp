// The cost of a password: one key derivation (scrypt, r = 8, p = 1) at the default N = 2^17 and
// at its neighbours, the figure behind the parameters new protections use.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "storage/fwf/file_keys.h"

namespace {

void BM_DeriveFileKey(benchmark::State& state) {
  using namespace ordilan::fwf;
  const KdfParameters kdf{static_cast<std::uint8_t>(state.range(0)), 8, 1};
  KeyBlock block;
  std::shared_ptr<const FileKey> key;
  if (!NewFileKey("a long enough password", kdf, &block, &key).ok()) std::abort();
  for (auto _ : state) {
    std::shared_ptr<const FileKey> derived;
    if (!DeriveFileKey("a long enough password", block, &derived).ok()) std::abort();
    benchmark::DoNotOptimize(derived);
  }
  state.counters["MiB"] = static_cast<double>(kdf.MemoryBytes() >> 20);
}
BENCHMARK(BM_DeriveFileKey)->DenseRange(15, 18)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
