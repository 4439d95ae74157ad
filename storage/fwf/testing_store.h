#pragma once
// Helpers for page-store tests: a model of the record space and comparisons against it.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "storage/fwf/corruption.h"
#include "storage/fwf/page_store.h"

namespace ordilan::fwf {

// header -> whole record
using StoreModel = std::map<std::string, std::string>;

// Every record of the store in order, or an error status.
inline Status ReadAll(PageStore& store, StoreModel* out) {
  out->clear();
  std::string record;
  std::uint16_t header_length = 0;
  Status status = store.Seek("", SeekMode::kAtOrAfter, &record, &header_length);
  while (status.ok()) {
    std::string header = record.substr(0, header_length);
    (*out)[header] = record;
    status = store.Seek(header, SeekMode::kAfter, &record, &header_length);
  }
  return status.Is(StatusKind::kNotFound) ? Status::Ok() : status;
}

// A record with a header of 8 to 40 bytes (shared prefixes, runs) and 0 to `max_data` bytes.
inline std::pair<std::string, std::uint16_t> RandomRecord(std::mt19937& random,
                                                          std::size_t max_data) {
  std::string header = "T";
  header += static_cast<char>('a' + random() % 3);
  const std::size_t extra = 6 + random() % 32;
  for (std::size_t i = 0; i < extra; ++i) {
    header += random() % 4 == 0 ? static_cast<char>(random() % 256) : static_cast<char>('k');
  }
  std::string data(max_data == 0 ? 0 : random() % (max_data + 1), 'd');
  for (char& c : data) {
    if (random() % 8 == 0) c = static_cast<char>(random() % 256);
  }
  return {header + data, static_cast<std::uint16_t>(header.size())};
}

// One planned change: erase `header`, or put `record` (insert or replace).
struct PlannedChange {
  bool erase = false;
  std::string header;
  std::string record;
};

// Plans `steps` random inserts, updates and erases against `model` and applies them to it. The plan
// depends only on the model and the random generator, so two processes that hold equal models
// plan equal changes.
inline std::vector<PlannedChange> PlanChanges(StoreModel& model, std::mt19937& random, int steps,
                                              std::size_t max_data = 300) {
  std::vector<PlannedChange> plan;
  for (int step = 0; step < steps; ++step) {
    const int what = static_cast<int>(random() % 10);
    PlannedChange change;
    if (what < 2 && !model.empty()) {
      auto victim = model.begin();
      std::advance(victim, random() % model.size());
      change.erase = true;
      change.header = victim->first;
      model.erase(victim);
    } else if (what < 4 && !model.empty()) {
      auto target = model.begin();
      std::advance(target, random() % model.size());
      change.header = target->first;
      change.record = target->first + std::string(random() % (max_data + 1), 'u');
      target->second = change.record;
    } else {
      auto [record, header_length] = RandomRecord(random, max_data);
      change.header = record.substr(0, header_length);
      change.record = record;
      model[change.header] = record;
    }
    plan.push_back(std::move(change));
  }
  return plan;
}

inline Status ApplyChanges(PageStore& store, const std::vector<PlannedChange>& plan) {
  for (const PlannedChange& change : plan) {
    Status status = change.erase
                        ? store.Erase(change.header)
                        : store.Put(change.record, static_cast<std::uint16_t>(change.header.size()),
                                    PutMode::kUpsert);
    if (!status.ok()) return status;
  }
  return Status::Ok();
}

inline void RandomChanges(PageStore& store, StoreModel& model, std::mt19937& random, int steps,
                          std::size_t max_data = 300) {
  const std::vector<PlannedChange> plan = PlanChanges(model, random, steps, max_data);
  Status status = ApplyChanges(store, plan);
  ASSERT_TRUE(status.ok()) << status.ToString();
}

// Makes corruption reports return instead of ending the test program.
class CorruptionRecorder {
 public:
  CorruptionRecorder() {
    previous_ = SetCorruptionHandler([this](int check, std::string_view) { last_ = check; });
  }
  ~CorruptionRecorder() { SetCorruptionHandler(std::move(previous_)); }
  int last() const { return last_; }

 private:
  CorruptionHandler previous_;
  int last_ = 0;
};

}  // namespace ordilan::fwf
