// Figures for the runtime's value operations: decimal engine arithmetic, packed field round trips,
// string comparison and INSTRING (skip table against trying every position).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>

#include "runtime/decimal.h"
#include "runtime/strings.h"

namespace {

// The operands are parsed once, outside the loop, so only Add followed by Multiply is timed;
// DoNotOptimize keeps the chained result alive so the arithmetic cannot be dropped.
void BM_DecimalAddMultiply(benchmark::State& state) {
  const ordilan::Decimal a = ordilan::Decimal::FromText("12345.678");
  const ordilan::Decimal b = ordilan::Decimal::FromText("0.0725");
  for (auto _ : state) benchmark::DoNotOptimize(a.Add(b).Multiply(b));
}
BENCHMARK(BM_DecimalAddMultiply);

void BM_DecimalDivide(benchmark::State& state) {
  const ordilan::Decimal a = ordilan::Decimal::FromText("12345.678");
  const ordilan::Decimal b = ordilan::Decimal::FromText("7.25");
  for (auto _ : state) benchmark::DoNotOptimize(a.Divide(b));
}
BENCHMARK(BM_DecimalDivide);

// A four-byte packed field with 2 decimal places is loaded and stored back into the same buffer,
// so each iteration reads what the previous store wrote.
void BM_PackedRoundTrip(benchmark::State& state) {
  std::uint8_t field[4] = {0x01, 0x23, 0x45, 0x67};
  for (auto _ : state) {
    const ordilan::Decimal value = ordilan::Decimal::LoadDecimal(field, sizeof field, 2);
    benchmark::DoNotOptimize(value.StoreDecimal(field, sizeof field, 2));
  }
}
BENCHMARK(BM_PackedRoundTrip);

// The two texts share their first 27 characters, so the comparison runs past that common prefix
// before it meets a difference.
void BM_CompareStrings(benchmark::State& state) {
  const std::string a = "Reward Programs Incorporated      ";
  const std::string b = "Reward Programs Incorporates";
  for (auto _ : state) benchmark::DoNotOptimize(ordilan::CompareStrings(a, b));
}
BENCHMARK(BM_CompareStrings);

// The fixed seed gives both search variants the same text of lowercase letters on every run.
std::string RandomText(std::size_t length, unsigned seed) {
  std::mt19937 random(seed);
  std::string text(length, ' ');
  for (char& c : text) c = static_cast<char>('a' + random() % 26);
  return text;
}

// The search routine is a template argument so both variants run on identical input; the needle is
// the text's last 12 characters, so a match is found only near the end.
template <int (*Search)(std::string_view, std::string_view, int, int)>
void BM_InString(benchmark::State& state) {
  const std::string text = RandomText(static_cast<std::size_t>(state.range(0)), 7);
  const std::string sub = text.substr(text.size() - 12);
  for (auto _ : state) benchmark::DoNotOptimize(Search(sub, text, 1, 1));
  // Reports throughput as the text's full length per iteration.
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK_TEMPLATE(BM_InString, ordilan::InString)->Arg(4096)->Arg(65536);
BENCHMARK_TEMPLATE(BM_InString, ordilan::InStringPlain)->Arg(4096)->Arg(65536);

}  // namespace

BENCHMARK_MAIN();
