/*
 * Carries out the zone rules on the bounds arrays: start_ and end_ give each zone k its unit
 * range, holding pages k units long, and entry 0 is kept at 0. Allocate first tries opening a gap
 * below the zone on a copy, so pages move only when that can succeed, and otherwise grows the zone
 * upward through EnsureStart; Release and Compact move pages back down. Every relocation goes
 * through the caller's Mover before the bounds change, and each rule ends with Normalize.
 */
#include "storage/fwf/zones.h"

#include "storage/fwf/corruption.h"

namespace ordilan::fwf {

ZoneMap::ZoneMap(const Bounds& start, const Bounds& end) : start_(start), end_(end) {
  start_[0] = end_[0] = 0;
  Normalize();
}

int ZoneMap::Below(int k) const {
  for (int j = k - 1; j >= 1; --j) {
    if (!Empty(j)) return j;
  }
  return 0;
}

int ZoneMap::Above(int k) const {
  for (int j = k + 1; j <= kSizeClasses; ++j) {
    if (!Empty(j)) return j;
  }
  return 0;
}

void ZoneMap::Normalize() {
  for (int k = 1; k <= kSizeClasses; ++k) {
    if (!Empty(k)) continue;
    const int above = Above(k);
    // An empty zone parks at the start of the next non-empty zone above, or at its floor; with
    // zone 2 at [0,4) and zone 5 at [10,20), empty zones 3 and 4 both sit at 10.
    start_[k] = end_[k] = above ? start_[above] : Floor(k);
  }
}

std::uint32_t ZoneMap::DataEndUnits() const {
  for (int k = kSizeClasses; k >= 1; --k) {
    if (!Empty(k)) return end_[k];
  }
  return 0;
}

Status ZoneMap::ZoneOf(std::int64_t page, int* size_class) const {
  for (int k = 1; k <= kSizeClasses; ++k) {
    // A slot belongs to zone k only at a multiple of k from its start, so a slot inside a page
    // gives Corrupt.
    if (page >= start_[k] && page < end_[k] && (page - start_[k]) % k == 0) {
      *size_class = k;
      return Status::Ok();
    }
  }
  return Status::Corrupt(kCheckNoZone);
}

bool ZoneMap::OpenGap(int k, std::uint32_t need, const Mover* move, Status* status) {
  // Each round first opens room under the highest non-empty zone below, then moves that zone's
  // last page into the slot before its start.
  while (start_[k] - Floor(k) < need) {
    const int j = Below(k);
    if (j <= 1) return false;  // nothing below, or zone 1, which cannot shift
    if (!OpenGap(j, j, move, status)) return false;
    const std::int64_t from = end_[j] - j;
    const std::int64_t to = start_[j] - j;
    if (move) {
      *status = (*move)(from, to, j);
      if (!status->ok()) return false;
    }
    start_[j] -= j;
    end_[j] -= j;
  }
  return true;
}

Status ZoneMap::EnsureStart(int j, std::uint32_t position, const Mover& move) {
  if (j == 0 || start_[j] >= position) return Status::Ok();
  // A zone of at most one page slides up by exactly the shortfall; with one page that page moves,
  // with none only the bounds shift.
  if (Pages(j) <= 1) {
    const std::uint32_t missing = position - start_[j];
    FWF_RETURN_IF_ERROR(EnsureStart(Above(j), end_[j] + missing, move));
    if (Pages(j) == 1) FWF_RETURN_IF_ERROR(move(start_[j], start_[j] + missing, j));
    start_[j] += missing;
    end_[j] += missing;
    return Status::Ok();
  }
  // A larger zone moves its first page to its own end, one page per round, after pushing the zone
  // above past the new end.
  while (start_[j] < position) {
    FWF_RETURN_IF_ERROR(EnsureStart(Above(j), end_[j] + j, move));
    FWF_RETURN_IF_ERROR(move(start_[j], end_[j], j));
    start_[j] += j;
    end_[j] += j;
  }
  return Status::Ok();
}

Status ZoneMap::Allocate(int k, const Mover& move, std::int64_t* slot) {
  if (k < 1 || k > kSizeClasses) return Status::Corrupt(kCheckPageTooLarge);
  Normalize();
  ZoneMap trial = *this;
  Status status;
  if (trial.OpenGap(k, k, nullptr, &status)) {
    if (!OpenGap(k, k, &move, &status))
      return status.ok() ? Status::Corrupt(kCheckZoneGrowth) : status;
    start_[k] -= k;
    *slot = start_[k];
  } else {
    const std::uint32_t old_end = end_[k];
    FWF_RETURN_IF_ERROR(EnsureStart(Above(k), old_end + k, move));
    // Pushing the zones above must leave zone k's end where it was.
    if (end_[k] != old_end) return Status::Corrupt(kCheckZoneGrowth);
    *slot = end_[k];
    end_[k] += k;
  }
  Normalize();
  return Status::Ok();
}

Status ZoneMap::Release(int k, std::int64_t slot, const Mover& move) {
  if (k < 1 || k > kSizeClasses || slot < start_[k] || slot >= end_[k]) {
    return Status::Corrupt(kCheckNoZone);
  }
  // The last page fills the hole so the zone stays without holes; releasing the last slot moves
  // nothing.
  const std::int64_t last = end_[k] - k;
  if (slot != last) FWF_RETURN_IF_ERROR(move(last, slot, k));
  end_[k] -= k;
  Normalize();
  return Status::Ok();
}

Status ZoneMap::Compact(const Mover& move) {
  // Zone 1 is skipped: it has no zone below to pull down to.
  for (int k = 2; k <= kSizeClasses; ++k) {
    if (Empty(k)) continue;
    const std::uint32_t floor = Floor(k);
    if (Pages(k) <= 1) {
      if (start_[k] > floor) {
        FWF_RETURN_IF_ERROR(move(start_[k], floor, k));
        end_[k] -= start_[k] - floor;
        start_[k] = floor;
      }
      continue;
    }
    // Only a gap of at least one page is filled; a smaller gap in front of the zone remains.
    while (start_[k] - floor >= static_cast<std::uint32_t>(k)) {
      FWF_RETURN_IF_ERROR(move(end_[k] - k, start_[k] - k, k));
      start_[k] -= k;
      end_[k] -= k;
    }
  }
  Normalize();
  return Status::Ok();
}

}  // namespace ordilan::fwf
