// Format through the pictures of a list column: a list shows every cell of every visible row
// through its column's picture, so this is paid per cell on each repaint. Reported in ns per call.
//   @n-12.2  a DECIMAL field (the usual money column) and the same values given as doubles
//   @d6      a date number
//   @s20     a text field
// CompilePicture is measured beside them for scale (a column compiles once, not per cell).
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <string>

#include "runtime/dates.h"
#include "runtime/decimal.h"
#include "runtime/picture.h"

namespace {

ordilan::CompiledPicture Compiled(const char* text) {
  ordilan::CompiledPicture picture;
  if (ordilan::CompilePicture(text, picture) != 1) std::abort();
  return picture;
}

void BM_FormatNumericDecimal(benchmark::State& state) {
  const ordilan::CompiledPicture picture = Compiled("@n-12.2");
  const std::array<ordilan::Decimal, 4> values = {
      ordilan::Decimal::FromText("1234.5"), ordilan::Decimal::FromText("-0.07"),
      ordilan::Decimal::FromText("98765.4321"), ordilan::Decimal::FromText("12")};
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(ordilan::Format(values[i++ & 3], picture));
  }
}
BENCHMARK(BM_FormatNumericDecimal);

void BM_FormatNumericDouble(benchmark::State& state) {
  const ordilan::CompiledPicture picture = Compiled("@n-12.2");
  const std::array<double, 4> values = {1234.5, -0.07, 98765.4321, 12};
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(ordilan::Format(values[i++ & 3], picture));
  }
}
BENCHMARK(BM_FormatNumericDouble);

void BM_FormatDate(benchmark::State& state) {
  const ordilan::CompiledPicture picture = Compiled("@d6");
  const std::array<std::int32_t, 4> values = {
      ordilan::DateFromCalendar(1999, 1, 1), ordilan::DateFromCalendar(2026, 12, 13),
      ordilan::DateFromCalendar(1801, 1, 1), ordilan::DateFromCalendar(2000, 2, 29)};
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(ordilan::Format(values[i++ & 3], picture));
  }
}
BENCHMARK(BM_FormatDate);

void BM_FormatString(benchmark::State& state) {
  const ordilan::CompiledPicture picture = Compiled("@s20");
  const std::array<std::string, 4> values = {"Acme Rewards", "Mega Points International Ltd", "",
                                             "zeta cash"};
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(ordilan::Format(values[i++ & 3], picture));
  }
}
BENCHMARK(BM_FormatString);

void BM_CompileNumeric(benchmark::State& state) {
  ordilan::CompiledPicture picture;
  for (auto _ : state) {
    benchmark::DoNotOptimize(ordilan::CompilePicture("@n-12.2", picture));
  }
}
BENCHMARK(BM_CompileNumeric);

}  // namespace

BENCHMARK_MAIN();
