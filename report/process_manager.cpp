#include "report/process_manager.h"

#include <algorithm>
#include <limits>

#include "framework/browse/query_by_example.h"
#include "framework/browse/step_string.h"
#include "runtime/value_ref.h"
#include "storage/statements.h"

namespace ordilan {

Level ProcessManager::Init(ViewDesc& view, RelationManager& primary, std::int32_t progress_text,
                           ValueRef* value_field, StepString* step_manager,
                           std::uint8_t* percentile) {
  PERCENTILE = percentile;
  if (PERCENTILE != nullptr) *PERCENTILE = 0;
  PTEXT = progress_text;
  STEPMGR = step_manager;
  VALUEFIELD = value_field;
  CHILDREN = std::make_unique<std::vector<ViewManager*>>();
  return ViewManager::Init(view, primary);
}

void ProcessManager::AddChild(ViewManager& child) {
  // CHILDREAD counts the depth in a byte.
  if (CHILDREN && CHILDREN->size() < std::numeric_limits<std::uint8_t>::max()) {
    CHILDREN->push_back(&child);
  }
}

void ProcessManager::Kill() {
  PERCENTILE = nullptr;
  if (CHILDREN) {
    for (ViewManager* child : *CHILDREN) child->Kill();
    CHILDREN.reset();
  }
  if (STEPMGR != nullptr) STEPMGR->Kill();
  STEPMGR = nullptr;
  ViewManager::Kill();
}

void ProcessManager::SetStepBounds() {
  // The first and the last record of the order give the bounds; the record buffers are left as
  // they were.
  std::vector<std::vector<std::uint8_t>> saved;
  for (FileDesc* file : VIEW->Files()) saved.push_back(file->record);
  const ReadBatch batch = ReadingRun();
  ViewManager::Reset();
  std::string low;
  std::string high;
  const bool found = Next() == kLevelBenign;
  if (found) low = VALUEFIELD->GetText();
  ViewManager::Reset();
  if (found && Previous() == kLevelBenign) high = VALUEFIELD->GetText();
  std::size_t index = 0;
  for (FileDesc* file : VIEW->Files()) file->record = saved[index++];
  if (found) STEPMGR->SetBounds(low, high);
}

void ProcessManager::Reset() {
  RECORDSPROCESSED = 0;
  BYTESREAD = 0;
  if (STEPMGR != nullptr && VALUEFIELD != nullptr) {
    SetStepBounds();
  } else if (RECORDSTOPROCESS == 0 && VIEW != nullptr && VIEW->primary != nullptr) {
    RECORDSTOPROCESS = Records(*VIEW->primary);
    if (RECORDSTOPROCESS == 0) FILESIZE = Bytes(*VIEW->primary);
  }
  CHILDREAD = 0;
  ViewManager::Reset();
}

bool ProcessManager::NextChildRecord(Level& level) {
  const int count = static_cast<int>(CHILDREN->size());
  // Down into the next child when the view that gave the last record has one below it.
  int depth = CHILDREAD + 1;
  if (depth <= count) {
    (*CHILDREN)[depth - 1]->Reset();
  } else {
    depth = CHILDREAD;
  }
  while (depth >= 1) {
    level = (*CHILDREN)[depth - 1]->Next();
    if (level == kLevelBenign) {
      CHILDREAD = static_cast<std::uint8_t>(depth);
      return true;
    }
    if (level != kLevelNotify) return false;
    --depth;  // exhausted: back to the view above
  }
  CHILDREAD = 0;
  return false;
}

Level ProcessManager::NextRecord() {
  Level level = kLevelNotify;
  bool child_record = false;
  if (RECORDSPROCESSED > 0 && CHILDREN && !CHILDREN->empty()) {
    child_record = NextChildRecord(level);
    if (!child_record && level == kLevelFatal) return level;
  }
  if (!child_record) {
    CHILDREAD = 0;
    level = Next();
    if (level != kLevelBenign) return level;
    if (FILESIZE != 0 && VIEW != nullptr && VIEW->primary != nullptr) {
      const auto size = static_cast<std::int64_t>(VIEW->primary->record.size());
      BYTESREAD = static_cast<std::int32_t>(
          std::min<std::int64_t>(BYTESREAD + size, std::numeric_limits<std::int32_t>::max()));
    }
  }
  if (RECORDSPROCESSED < std::numeric_limits<std::int32_t>::max()) ++RECORDSPROCESSED;
  if (PERCENTILE != nullptr && !child_record) {
    const std::uint8_t percent = CurrentPercent();
    if (percent != *PERCENTILE) {
      *PERCENTILE = percent;
      ShowPercent();
    }
  }
  return kLevelBenign;
}

std::uint8_t ProcessManager::CurrentPercent() const {
  std::int64_t whole = 0;
  if (STEPMGR != nullptr && VALUEFIELD != nullptr) {
    whole = STEPMGR->PercentFor(VALUEFIELD->GetText());
  } else if (FILESIZE > 0) {
    whole = PercentOf(BYTESREAD, FILESIZE);
  } else if (RECORDSTOPROCESS > 0) {
    whole = PercentOf(RECORDSPROCESSED, RECORDSTOPROCESS);
  }
  return static_cast<std::uint8_t>(std::clamp<std::int64_t>(whole, 0, kMaxPercent));
}

std::int64_t PercentOf(std::int32_t part, std::int32_t whole) {
  // The decimal quotient keeps 32 fraction digits. With 32-bit operands, 100 * part / whole is
  // either a whole number (then the decimal result is exact) or at least 1 / whole away from one,
  // far more than what the truncated digits could take away: so the decimal result, cut to a
  // whole number, is this integer quotient, which costs a fraction of the decimal division on
  // every record.
  return static_cast<std::int64_t>(part) * 100 / whole;
}

void ProcessManager::ShowPercent() {
  if (runtime_ == nullptr) return;
  runtime_->Display(window_);
  if (PTEXT != 0) {
    runtime_->SetText(window_, PTEXT, std::to_string(*PERCENTILE) + kPercentSuffix);
  }
}

void ProcessManager::ApplyQuery() {
  if (QUERY == nullptr || !QUERY->Ask()) return;
  DefineFilter(QUERY->BuildFilterText(), QueryByExample::kFilterId);
  InstallFilter();
}

}  // namespace ordilan
