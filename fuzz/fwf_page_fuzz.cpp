// Decodes arbitrary bytes as a stored FWF page: damage must come back as a Corrupt status, never
// as a crash or a read outside the input. A page that decodes must encode again and decode to the
// same records. Finding a record in the stored leaf without decoding it must agree with decoding:
// the same damage reported, the same records found.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "storage/fwf/format.h"
#include "storage/fwf/page.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace ordilan::fwf;
  // Pages are whole units; the fuzzer's bytes are copied so that reading past them is caught.
  const std::size_t units = size / kUnit;
  if (units == 0 || units > static_cast<std::size_t>(kSizeClasses)) return 0;
  std::vector<std::uint8_t> stored(data, data + units * kUnit);
  Page page;
  Status status = DecodePage(stored.data(), stored.size(), &page);
  std::string found_record;
  bool found = false;
  const bool leaf = stored.size() > kPageHeaderSize && DecodePageHeader(stored.data()).level == 0;
  if (!status.ok()) {
    if (!status.Is(StatusKind::kCorrupt)) std::abort();
    if (leaf) {
      Status in_place = FindInStoredLeaf(stored.data(), stored.size(), "", &found_record, &found);
      if (in_place.number() != status.number()) std::abort();
    }
    return 0;
  }
  for (std::size_t i = 0; leaf && i < page.size(); ++i) {
    if (!FindInStoredLeaf(stored.data(), stored.size(), page.Header(i), &found_record, &found)
             .ok() ||
        !found || found_record != page.Record(i)) {
      std::abort();
    }
  }
  std::vector<std::uint8_t> again;
  if (!EncodePage(page, 512, &again).ok()) return 0;  // e.g. a hand-made bound above the limit
  Page back;
  if (!DecodePage(again.data(), again.size(), &back).ok() || back.size() != page.size()) {
    std::abort();
  }
  for (std::size_t i = 0; i < page.size(); ++i) {
    if (back.Record(i) != page.Record(i) || back.HeaderLength(i) != page.HeaderLength(i)) {
      std::abort();
    }
  }
  return 0;
}
