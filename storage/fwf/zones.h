#pragma once
// Slot allocation in the 59 zones of an FWF file (docs/fwf_format.md, "Zones").
//
// ZoneMap works on the zone bounds alone. Whenever a rule moves a page it calls the Mover with the
// page's old and new slot, and the caller rewrites the page there and updates the reference to it
// (the parent's child number, or RootPage). The rules:
//   Allocate(k)  1. take a slot just before zone k when a gap of k units is there or can be opened
//                   by shifting the zones below down, one page at a time (zone 1 never shifts);
//                2. else grow zone k at its end, moving the zones above up first: a zone of more
//                   than one page moves its first page to its own end, a zone of at most one page
//                   slides up by exactly what is missing; zone 59 grows into the file's end.
//   Release(k, slot)  the zone's last page moves into the vacated slot; the zone shrinks.
//   Compact()    zones 2 to 59 are pulled down in order: a zone of at most one page slides down to
//                the end of the zone below; a larger zone moves its last page into the gap in
//                front of it while that gap holds one of its pages.
// Empty zones carry no pages; the map keeps them at the start of the next non-empty zone above
// (or the end of the one below) so the bounds stay in ascending order.
#include <array>
#include <cstdint>
#include <functional>

#include "storage/fwf/format.h"
#include "storage/fwf/status.h"

namespace ordilan::fwf {

class ZoneMap {
 public:
  using Bounds = std::array<std::uint32_t, kSizeClasses + 1>;
  using Mover = std::function<Status(std::int64_t from, std::int64_t to, int size_class)>;

  ZoneMap() { Normalize(); }
  ZoneMap(const Bounds& start, const Bounds& end);

  const Bounds& start() const { return start_; }
  const Bounds& end() const { return end_; }
  std::uint32_t Pages(int k) const { return (end_[k] - start_[k]) / k; }

  // The size class of the zone holding `page`, or Corrupt(1735).
  Status ZoneOf(std::int64_t page, int* size_class) const;
  // End of the page data in units (ZoneEnd of the highest non-empty zone, or 0).
  std::uint32_t DataEndUnits() const;

  Status Allocate(int k, const Mover& move, std::int64_t* slot);
  Status Release(int k, std::int64_t slot, const Mover& move);
  Status Compact(const Mover& move);

 private:
  int Below(int k) const;  // highest non-empty zone under k, 0 when none
  int Above(int k) const;  // lowest non-empty zone over k, 0 when none
  std::uint32_t Floor(int k) const { return Below(k) ? end_[Below(k)] : 0; }
  bool Empty(int k) const { return start_[k] == end_[k]; }
  void Normalize();
  // Rule 1: makes the gap in front of zone k at least `need` units; false when it cannot.
  // With a null mover nothing moves (a dry run on a copy).
  bool OpenGap(int k, std::uint32_t need, const Mover* move, Status* status);
  // Rule 2: moves zone j (and those above it) up until it starts at `position` or later.
  Status EnsureStart(int j, std::uint32_t position, const Mover& move);

  Bounds start_{};
  Bounds end_{};
};

}  // namespace ordilan::fwf
