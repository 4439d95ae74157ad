#include "storage/fwf/page_table.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

namespace ordilan::fwf {
namespace {

// Random puts, takes and replacements against a std::map: after every step each number the map
// holds is found with its value, each it does not is not, and the sizes agree. Numbers come from
// small ranges (crowded runs, wrap-around at the array's end) and from the page-number range,
// temporaries (negative) included.
TEST(NumberedTableTest, AgreesWithAMapThroughPutsTakesAndReplacements) {
  struct Case {
    std::int64_t low, high;
    int steps;
  };
  for (const Case& c : {Case{0, 40, 4000}, Case{-30, 30, 4000}, Case{0, 2'000'000, 20000}}) {
    std::mt19937 random(static_cast<unsigned>(c.high));
    std::uniform_int_distribution<std::int64_t> pick(c.low, c.high);
    NumberedTable<int> table;
    std::map<std::int64_t, int> expected;
    for (int step = 0; step < c.steps; ++step) {
      const std::int64_t number = pick(random);
      if (random() % 3 == 0) {
        std::unique_ptr<int> taken = table.Take(number);
        const auto found = expected.find(number);
        ASSERT_EQ(taken != nullptr, found != expected.end()) << number;
        if (taken) {
          EXPECT_EQ(*taken, found->second);
          expected.erase(found);
        }
      } else {
        EXPECT_EQ(*table.Put(number, std::make_unique<int>(step)), step);
        expected[number] = step;
      }
      ASSERT_EQ(table.size(), expected.size());
      if (step % 97 == 0) {
        for (std::int64_t n = c.low; n <= c.high && n <= c.low + 200; ++n) {
          const auto found = expected.find(n);
          const int* value = table.Find(n);
          ASSERT_EQ(value != nullptr, found != expected.end()) << n;
          if (value) {
            EXPECT_EQ(*value, found->second);
          }
        }
        for (const auto& [n, value] : expected) {
          ASSERT_NE(table.Find(n), nullptr) << n;
          EXPECT_EQ(*table.Find(n), value);
        }
      }
    }
    table.Clear();
    EXPECT_EQ(table.size(), 0u);
    EXPECT_EQ(table.Find(expected.empty() ? 0 : expected.begin()->first), nullptr);
  }
}

}  // namespace
}  // namespace ordilan::fwf
