// Evaluating a compiled filter, as the VIEW engine does for every record:
//   UPPER(DAT:COMPANY) >= 'M' AND INSTRING('X',DAT:REFURL,1,1) <> 0
// against bound variables that change before every evaluation. Reported in ns per evaluation,
// beside the cost of parsing the same text each time (what EVALUATE does).
#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <string>

#include "runtime/bind_table.h"
#include "runtime/evaluate.h"
#include "runtime/value_ref.h"

namespace {

constexpr const char* kFilter = "UPPER(DAT:COMPANY) >= 'M' AND INSTRING('X',DAT:REFURL,1,1) <> 0";

struct Record {
  char company[40];
  char refurl[60];
};

class BoundRecord {
 public:
  BoundRecord() {
    company_ =
        ordilan::MakeValueRef(ordilan::TypeCode::kString, record_.company, sizeof record_.company);
    refurl_ =
        ordilan::MakeValueRef(ordilan::TypeCode::kString, record_.refurl, sizeof record_.refurl);
    ordilan::BIND("DAT:COMPANY", *company_);
    ordilan::BIND("DAT:REFURL", *refurl_);
  }
  // Loads the i-th of a few sample rows into the bound record.
  void Load(std::size_t i) {
    static const std::array<std::pair<const char*, const char*>, 4> rows = {{
        {"Acme Rewards", "http://acme.example/ref?id=77"},
        {"Mega Points", "http://mega.example/X/ref?id=12"},
        {"zeta cash", "http://zeta.example/r/XQ"},
        {"Nova Club", "http://nova.example/join"},
    }};
    company_->SetText(rows[i % rows.size()].first);
    refurl_->SetText(rows[i % rows.size()].second);
  }

 private:
  Record record_{};
  std::unique_ptr<ordilan::ValueRef> company_;
  std::unique_ptr<ordilan::ValueRef> refurl_;
};

void BM_CompiledFilter(benchmark::State& state) {
  BoundRecord record;
  ordilan::CompiledExpression filter;
  if (filter.Compile(kFilter) != 0) state.SkipWithError("filter does not compile");
  std::size_t i = 0;
  std::size_t passed = 0;
  for (auto _ : state) {
    record.Load(i++);
    passed += filter.EvaluateTruth();
  }
  benchmark::DoNotOptimize(passed);
  state.counters["pass_ratio"] = static_cast<double>(passed) / static_cast<double>(i);
}
BENCHMARK(BM_CompiledFilter);

void BM_LoadOnly(benchmark::State& state) {
  BoundRecord record;
  std::size_t i = 0;
  for (auto _ : state) record.Load(i++);
}
BENCHMARK(BM_LoadOnly);

void BM_EvaluateWithParse(benchmark::State& state) {
  BoundRecord record;
  std::size_t i = 0;
  for (auto _ : state) {
    record.Load(i++);
    benchmark::DoNotOptimize(ordilan::EVALUATE(kFilter));
  }
}
BENCHMARK(BM_EvaluateWithParse);

}  // namespace

BENCHMARK_MAIN();
