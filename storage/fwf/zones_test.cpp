#include "storage/fwf/zones.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

namespace ordilan::fwf {
namespace {

// Pages as ids in slots; the mover relocates them like the page store would.
class ZoneModel {
 public:
  ZoneMap::Mover Mover() {
    return [this](std::int64_t from, std::int64_t to, int k) {
      auto page = slots_.find(from);
      EXPECT_NE(page, slots_.end()) << "moved an empty slot " << from;
      if (page == slots_.end()) return Status::Corrupt(0);
      EXPECT_EQ(page->second.second, k);
      auto moved = page->second;
      slots_.erase(page);
      slots_[to] = moved;
      ++moves_;
      return Status::Ok();
    };
  }

  int Add(int k) {
    std::int64_t slot = -1;
    EXPECT_TRUE(map_.Allocate(k, Mover(), &slot).ok());
    EXPECT_EQ(slots_.count(slot), 0u) << "slot " << slot << " taken twice";
    slots_[slot] = {next_id_, k};
    return next_id_++;
  }

  void Remove(int id) {
    for (auto& [slot, page] : slots_) {
      if (page.first != id) continue;
      const std::int64_t at = slot;
      const int k = page.second;
      slots_.erase(at);
      // The released slot stays empty until the zone's last page moves in.
      ASSERT_TRUE(map_.Release(k, at, Mover()).ok());
      return;
    }
    FAIL() << "no page " << id;
  }

  void Compact() { ASSERT_TRUE(map_.Compact(Mover()).ok()); }

  // Every page lies in the zone of its class, zones hold only pages, zones do not overlap.
  void Check() const {
    std::uint32_t pages_in_zones = 0;
    std::uint32_t previous_end = 0;
    for (int k = 1; k <= kSizeClasses; ++k) {
      const std::uint32_t start = map_.start()[k], end = map_.end()[k];
      ASSERT_LE(start, end);
      ASSERT_EQ((end - start) % k, 0u);
      if (start == end) continue;
      ASSERT_GE(start, previous_end) << "zone " << k << " overlaps the one below";
      previous_end = end;
      for (std::uint32_t slot = start; slot < end; slot += k) {
        auto page = slots_.find(slot);
        ASSERT_NE(page, slots_.end()) << "hole at " << slot << " in zone " << k;
        ASSERT_EQ(page->second.second, k);
        int zone = 0;
        ASSERT_TRUE(map_.ZoneOf(slot, &zone).ok());
        ASSERT_EQ(zone, k);
        ++pages_in_zones;
      }
    }
    ASSERT_EQ(pages_in_zones, slots_.size());
  }

  std::uint32_t DataEnd() const { return map_.DataEndUnits(); }
  std::uint32_t UnitsInUse() const {
    std::uint32_t units = 0;
    for (const auto& [slot, page] : slots_) units += page.second;
    return units;
  }
  int moves() const { return moves_; }
  std::vector<int> Ids() const {
    std::vector<int> ids;
    for (const auto& [slot, page] : slots_) ids.push_back(page.first);
    return ids;
  }

 private:
  ZoneMap map_;
  std::map<std::int64_t, std::pair<int, int>> slots_;  // slot -> (id, class)
  int next_id_ = 1;
  int moves_ = 0;
};

TEST(ZoneMapTest, GrowingZonesPushTheZonesAbove) {
  ZoneModel model;
  model.Add(3);
  model.Add(5);
  model.Add(5);
  model.Add(2);  // must push zones 3 and 5 up
  model.Check();
  model.Add(4);
  model.Add(1);
  model.Check();
  EXPECT_GT(model.moves(), 0);
  // Zone 5 moved its first page to its end to make room, leaving a gap of 3 units in front of it
  // that no compaction closes (it holds no page of 5 units).
  model.Compact();
  model.Check();
  EXPECT_EQ(model.DataEnd(), model.UnitsInUse() + 3);
}

TEST(ZoneMapTest, ReleaseMovesTheLastPageIntoTheHole) {
  ZoneModel model;
  const int a = model.Add(2);
  model.Add(2);
  model.Add(2);
  model.Remove(a);
  model.Check();
  EXPECT_EQ(model.DataEnd(), 4u);
}

TEST(ZoneMapTest, RandomWorkloadsKeepZonesConsistentAndCompactClosesGaps) {
  std::mt19937 random(7);
  for (int round = 0; round < 20; ++round) {
    ZoneModel model;
    std::vector<int> live;
    for (int step = 0; step < 150; ++step) {
      if (!live.empty() && random() % 3 == 0) {
        const std::size_t pick = random() % live.size();
        model.Remove(live[pick]);
        live.erase(live.begin() + static_cast<std::ptrdiff_t>(pick));
      } else {
        const int k = random() % 4 == 0 ? 1 + random() % kSizeClasses : 1 + random() % 6;
        live.push_back(model.Add(k));
      }
      ASSERT_NO_FATAL_FAILURE(model.Check()) << "round " << round << " step " << step;
    }
    model.Compact();
    ASSERT_NO_FATAL_FAILURE(model.Check());
    auto ids = model.Ids();
    std::sort(ids.begin(), ids.end());
    std::sort(live.begin(), live.end());
    EXPECT_EQ(ids, live);
    // After compaction only gaps smaller than a page of the zone above, or in front of zone 1,
    // remain.
    EXPECT_LE(model.DataEnd(), model.UnitsInUse() + kSizeClasses * kSizeClasses);
  }
}

}  // namespace
}  // namespace ordilan::fwf
