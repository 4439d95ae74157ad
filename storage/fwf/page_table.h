#pragma once
// The page cache's index: owned objects by page number (a slot, or a negative temporary number).
// Open addressing with linear probing in a power-of-two array kept at most half full, so a lookup
// is a multiply and a probe or two, and memory follows the number of pages cached rather than the
// highest page number of the file (an array indexed by slot would take 8 bytes per 256 bytes of
// file: 10 MiB and more for a file of a million records).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace ordilan::fwf {

template <typename T>
class NumberedTable {
 public:
  T* Find(std::int64_t number) const {
    if (slots_.empty()) return nullptr;
    for (std::size_t i = Home(number);; i = Next(i)) {
      const Slot& slot = slots_[i];
      if (!slot.value) return nullptr;
      if (slot.number == number) return slot.value.get();
    }
  }

  // Stores `value` under `number`, replacing what was there; returns it.
  T* Put(std::int64_t number, std::unique_ptr<T> value) {
    if ((size_ + 1) * 2 > slots_.size()) Grow();
    for (std::size_t i = Home(number);; i = Next(i)) {
      Slot& slot = slots_[i];
      if (!slot.value) {
        ++size_;
        slot.number = number;
      } else if (slot.number != number) {
        continue;
      }
      slot.value = std::move(value);
      return slot.value.get();
    }
  }

  // Removes and returns what is stored under `number` (null when nothing is).
  std::unique_ptr<T> Take(std::int64_t number) {
    if (slots_.empty()) return nullptr;
    std::size_t i = Home(number);
    for (;; i = Next(i)) {
      if (!slots_[i].value) return nullptr;
      if (slots_[i].number == number) break;
    }
    std::unique_ptr<T> taken = std::move(slots_[i].value);
    --size_;
    // Backward shift: later members of the run move up unless they already sit at or after their
    // home, so that no lookup meets a gap before its entry.
    for (std::size_t hole = i, j = Next(i); slots_[j].value; j = Next(j)) {
      const std::size_t home = Home(slots_[j].number);
      const bool stays = hole <= j ? (home > hole && home <= j) : (home > hole || home <= j);
      if (stays) continue;
      slots_[hole] = std::move(slots_[j]);
      hole = j;
    }
    return taken;
  }

  void Erase(std::int64_t number) { Take(number).reset(); }
  // Moves every value to the end of *out (in no particular order) and empties the table.
  void TakeAll(std::vector<std::unique_ptr<T>>* out) {
    for (Slot& slot : slots_) {
      if (slot.value) out->push_back(std::move(slot.value));
    }
    Clear();
  }
  void Clear() {
    slots_.clear();
    size_ = 0;
  }
  std::size_t size() const { return size_; }

 private:
  struct Slot {
    std::int64_t number = 0;
    std::unique_ptr<T> value;  // null: the slot is free
  };

  std::size_t Home(std::int64_t number) const {
    const std::uint64_t mixed = static_cast<std::uint64_t>(number) * 0x9E3779B97F4A7C15ull;
    return static_cast<std::size_t>(mixed >> shift_);
  }
  std::size_t Next(std::size_t i) const { return (i + 1) & (slots_.size() - 1); }

  void Grow() {
    std::vector<Slot> old = std::move(slots_);
    const std::size_t capacity = old.empty() ? 64 : old.size() * 2;
    slots_ = std::vector<Slot>(capacity);
    shift_ = 64;
    for (std::size_t c = capacity; c > 1; c >>= 1) --shift_;
    size_ = 0;
    for (Slot& slot : old) {
      if (slot.value) Put(slot.number, std::move(slot.value));
    }
  }

  std::vector<Slot> slots_;
  std::size_t size_ = 0;
  int shift_ = 64;
};

}  // namespace ordilan::fwf
