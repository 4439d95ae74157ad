// The page store's two-phase commit, recovery and change detection (see the notes in
// page_store.h and docs/fwf_format.md, "Two-phase commit").
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "storage/fwf/corruption.h"
#include "storage/fwf/page_store.h"

namespace ordilan::fwf {

Status PageStore::ReadHeaderFresh(FileHeader* header, bool* empty) {
  return file_->ReadHeader(header, empty);
}

void PageStore::AdoptHeader(const FileHeader& header) {
  ++records_changed_;
  header_ = header;
  root_ = header_.HasTree() ? header_.root_page : kNoRoot;
  zones_ = ZoneMap(header_.zone_start, header_.zone_end);
}

Status PageStore::WriteBlock(std::uint64_t offset, const std::uint8_t* block, std::size_t size) {
  FWF_RETURN_IF_ERROR(file_->Write(offset, block, size));
  ++counters_.pages_written;
  counters_.bytes_written += size;
  return Status::Ok();
}

void PageStore::ForgetShadowedBlocks() {
  shadowed_blocks_ = {};
  shadowed_images_ = {};  // as large as the commit's changed pages: not kept for the next one
}

Status PageStore::FlushFile() {
  ++counters_.flushes;
  return file_->Flush();
}

// Gives `page` a new number and points its parent (or RootPage) at it.
Status PageStore::Renumber(CachedPage* page, std::int64_t number) {
  const std::int64_t old = page->number;
  if (old == root_) {
    root_ = number;
  } else {
    if (page->page.empty()) return Status::Corrupt(kCheckParentMissing);
    std::vector<PathStep> path;
    const std::string first(page->page.Header(0));
    Status status = Descend(first, static_cast<std::uint8_t>(page->page.level() + 1), &path);
    if (!status.ok()) {
      return status.Is(StatusKind::kCorrupt) ? Status::Corrupt(kCheckParentMissing) : status;
    }
    CachedPage* parent = path.back().page;
    if (parent->page.is_leaf()) return Status::Corrupt(kCheckParentNotIndex);
    const std::size_t index = path.back().index;
    if (parent->page.Child(index) != old) return Status::Corrupt(kCheckParentMissing);
    parent->page.SetChild(index, number);
    MarkDirty(parent);
  }
  LeaveLru(page);
  auto node = cache_.Take(old);
  dirty_.erase(old);
  node->number = number;
  node->dirty = false;  // joins the dirty pages again under its new number
  cache_.Put(number, std::move(node));
  MarkDirty(page);
  BumpShape();
  return Status::Ok();
}

// The zone map's mover: the page in slot `from` now lives in slot `to`.
Status PageStore::MovePage(std::int64_t from, std::int64_t to, int size_class) {
  auto freed = freed_.find(from);
  if (freed != freed_.end()) {
    freed_.erase(freed);
    freed_[to] = size_class;
    return Status::Ok();
  }
  CachedPage* page = nullptr;
  FWF_RETURN_IF_ERROR(Load(from, &page));
  return Renumber(page, to);
}

Status PageStore::AssignSlots() {
  const ZoneMap::Mover mover = [this](std::int64_t from, std::int64_t to, int size_class) {
    return MovePage(from, to, size_class);
  };
  // Pages whose size class changed leave their slots like removed pages do.
  std::vector<CachedPage*> changed;
  for (const auto& [number, page] : dirty_) changed.push_back(page);
  std::vector<std::uint8_t> image;
  for (CachedPage* page : changed) {
    FWF_RETURN_IF_ERROR(EncodePage(page->page, 0, &image));
    page->new_class = static_cast<int>(image.size() / kUnit);
    if (page->number >= 0 && page->new_class != page->stored_class) {
      freed_[page->number] = page->stored_class;
      page->stored_class = 0;
      FWF_RETURN_IF_ERROR(Renumber(page, next_temporary_--));
    }
  }
  while (!freed_.empty()) {
    const auto [slot, size_class] = *freed_.begin();
    freed_.erase(freed_.begin());
    FWF_RETURN_IF_ERROR(zones_.Release(size_class, slot, mover));
  }
  std::vector<CachedPage*> unplaced;
  for (const auto& [number, page] : dirty_) {
    if (number < 0) unplaced.push_back(page);
  }
  for (CachedPage* page : unplaced) {
    std::int64_t slot = 0;
    FWF_RETURN_IF_ERROR(zones_.Allocate(page->new_class, mover, &slot));
    FWF_RETURN_IF_ERROR(Renumber(page, slot));
    page->stored_class = page->new_class;
  }
  FWF_RETURN_IF_ERROR(zones_.Compact(mover));
  header_.zone_start = zones_.start();
  header_.zone_end = zones_.end();
  if (root_ >= 0) header_.root_page = static_cast<std::uint32_t>(root_);
  return Status::Ok();
}

Status PageStore::HasRoomForChanges() const {
  // Room for one more operation's pages: a few per key and level, and the splits they cause.
  constexpr std::size_t kOperationPages = 256;
  constexpr std::size_t kOperationBytes = kOperationPages * 2 * kMaxPageSize;
  if (dirty_.size() + kOperationPages > options_.max_dirty_pages) return Status::Io(ENOMEM);
  if (DirtyBytes() + kOperationBytes > options_.max_dirty_bytes) return Status::Io(ENOMEM);
  return Status::Ok();
}

// The changed pages' memory, counted again when their number has grown by a sixteenth since the
// last count (or shrunk: a commit or a rollback), so that asking before every operation stays
// cheap. Pages already changed may grow a little between counts; the bound is "about".
std::size_t PageStore::DirtyBytes() const {
  if (dirty_.size() < dirty_pages_counted_ || dirty_.size() >= dirty_recount_at_) {
    std::size_t bytes = 0;
    for (const auto& [number, page] : dirty_) bytes += CacheCost(page->page);
    dirty_bytes_ = bytes;
    dirty_pages_counted_ = dirty_.size();
    dirty_recount_at_ = dirty_.size() + std::max<std::size_t>(64, dirty_.size() / 16);
  }
  return dirty_bytes_;
}

Status PageStore::CommitPhaseOne() {
  if (stage_ == CommitStage::kMarked || stage_ == CommitStage::kCopyingHome) return Status::Ok();
  if (!writable_ || !HasChanges()) return Status::Ok();
  // A retry after a failed attempt assigns no new slots: every page already has its slot.
  stage_ = CommitStage::kShadowing;
  return Report(WriteShadow());
}

Status PageStore::WriteShadow() {
  const FileHeader old = disk_header_;
  const std::uint64_t old_end = old.DataEnd();
  if (root_ == kNoRoot) FWF_RETURN_IF_ERROR(EnsureRoot());
  FWF_RETURN_IF_ERROR(AssignSlots());
  const std::uint64_t shadow_start = std::max<std::uint64_t>(header_.DataEnd(), old_end);
  std::uint64_t shadow_bytes = kHeaderSize;
  for (const auto& [number, page] : dirty_) {
    shadow_bytes += static_cast<std::uint64_t>(page->stored_class) * kUnit;
  }
  if (shadow_start + shadow_bytes > 0xFFFFFFFFu) return Status::Io(EFBIG);
  header_.committed_end = static_cast<std::uint32_t>(shadow_start);
  header_.change_count = disk_header_.change_count + 1;

  std::uint64_t shadow = shadow_start;
  ForgetShadowedBlocks();
  shadowed_images_.reserve(shadow_bytes - kHeaderSize);
  std::vector<std::uint8_t> image;
  for (const auto& [number, page] : dirty_) {
    const std::uint64_t home = PageOffset(number);
    FWF_RETURN_IF_ERROR(EncodePage(page->page, static_cast<std::uint32_t>(home), &image));
    if (static_cast<int>(image.size() / kUnit) != page->stored_class) {
      return Status::Corrupt(kCheckPageSizeClass);
    }
    if (home < old_end) {
      FWF_RETURN_IF_ERROR(WriteBlock(shadow, image));
      shadowed_blocks_.push_back({home, shadowed_images_.size(), image.size()});
      shadowed_images_.insert(shadowed_images_.end(), image.begin(), image.end());
      shadow += image.size();
    } else {
      FWF_RETURN_IF_ERROR(WriteBlock(home, image));
    }
  }
  header_.shadow_end = static_cast<std::uint32_t>(shadow + kHeaderSize);
  shadow_reached_ = std::max<std::uint64_t>(shadow_reached_, header_.shadow_end);
  image.resize(kHeaderSize);
  EncodeHeader(header_, image.data());
  FWF_RETURN_IF_ERROR(WriteBlock(shadow, image));
  FWF_RETURN_IF_ERROR(FlushFile());

  FileHeader marker = old;
  marker.committed_end = header_.committed_end;
  marker.shadow_end = header_.shadow_end;
  stage_ = CommitStage::kMarked;
  FWF_RETURN_IF_ERROR(file_->WriteHeader(0, marker));
  ++counters_.pages_written;
  counters_.bytes_written += kHeaderSize;
  return FlushFile();
}

Status PageStore::CommitPhaseTwo() {
  if (stage_ != CommitStage::kMarked && stage_ != CommitStage::kCopyingHome) return Status::Ok();
  stage_ = CommitStage::kCopyingHome;
  for (const ShadowedBlock& block : shadowed_blocks_) {
    FWF_RETURN_IF_ERROR(
        Report(WriteBlock(block.home, shadowed_images_.data() + block.at, block.size)));
  }
  // The home copies must be durable before a header that no longer marks the shadow area.
  FWF_RETURN_IF_ERROR(FlushFile());
  FWF_RETURN_IF_ERROR(file_->WriteHeader(0, header_));
  FWF_RETURN_IF_ERROR(Finalize(header_));
  stage_ = CommitStage::kNone;
  ForgetShadowedBlocks();
  header_dirty_ = false;
  for (auto& [number, page] : dirty_) {
    page->dirty = false;
    Touch(page);
  }
  dirty_.clear();
  TrimCache();
  return Status::Ok();
}

Status PageStore::Commit() {
  FWF_RETURN_IF_ERROR(CommitPhaseOne());
  return CommitPhaseTwo();
}

// Writes `header` at offset 0 as a finished commit leaves it: no shadow area, a new ChangeCount.
Status PageStore::Finalize(FileHeader header) {
  header.committed_end = header.shadow_end = static_cast<std::uint32_t>(header.DataEnd());
  header.change_count += 1;
  FWF_RETURN_IF_ERROR(file_->WriteHeader(0, header));
  FWF_RETURN_IF_ERROR(FlushFile());
  SetDiskHeader(header);
  AdoptHeader(header);
  return Status::Ok();
}

Status PageStore::Rollback() {
  const CommitStage stage = stage_;
  Status status;
  if (stage == CommitStage::kMarked) {
    status = Finalize(disk_header_);  // the old state is still whole at home
  }
  DropChanges();
  if (stage == CommitStage::kCopyingHome) {
    // Home slots may already hold new pages: only the shadow copy leads to a whole state, so the
    // commit is completed from it, as recovery would.
    FileHeader on_disk;
    bool empty = false;
    status = ReadHeaderFresh(&on_disk, &empty);
    if (status.ok() && on_disk.CommitInFlight()) status = Recover(on_disk);
  }
  return Report(status);
}

void PageStore::DropChanges() {
  DropCache();
  header_dirty_ = false;
  stage_ = CommitStage::kNone;
  ForgetShadowedBlocks();
  next_temporary_ = -2;
  AdoptHeader(disk_header_);
}

Status PageStore::Recover(const FileHeader& on_disk) {
  file_->ClearMapping();
  DropCache();
  FileHeader committed;
  bool intact = on_disk.shadow_end > on_disk.committed_end;
  bool have_header = false;
  std::vector<std::uint8_t> block;
  for (std::uint64_t pos = on_disk.committed_end; intact && pos < on_disk.shadow_end;) {
    std::uint8_t head[kScrambleBlock];  // a whole scrambled block holds the page header
    std::size_t got = 0;
    intact = file_->ReadRaw(pos, head, sizeof head, &got).ok() && got == sizeof head;
    if (!intact) break;
    const std::uint32_t home = Get32(head);
    const std::size_t length = static_cast<std::size_t>(SizeClassOf(Get16(head + 4))) * kUnit;
    intact = length > 0 && length <= kMaxPageSize && pos + length <= on_disk.shadow_end &&
             (home == 0 ? length == kHeaderSize : home >= kHeaderSize);
    if (!intact) break;
    block.resize(length);
    intact = file_->ReadRaw(pos, block.data(), length, &got).ok() && got == length;
    if (!intact) break;
    if (home == 0) {
      intact = DecodeHeader(block.data(), &committed).ok();
      have_header = true;
    } else {
      file_->Map(home, pos);
    }
    pos += length;
  }
  intact = intact && have_header;

  bool stands = false;
  if (intact) {
    AdoptHeader(committed);
    stands = !options_.decide || options_.decide(*this);
    DropCache();
  }
  recovered_from_ = on_disk;
  if (!stands) {
    file_->ClearMapping();
    SetDiskHeader(on_disk);
    if (!writable_) {
      FileHeader old = on_disk;
      old.committed_end = old.shadow_end = static_cast<std::uint32_t>(old.DataEnd());
      SetDiskHeader(old);
      AdoptHeader(old);
      return Status::Ok();
    }
    return Finalize(on_disk);
  }
  if (!writable_) {
    // A reader cannot repair the file; it reads the new state through the mapping.
    committed.committed_end = committed.shadow_end =
        static_cast<std::uint32_t>(committed.DataEnd());
    SetDiskHeader(committed);
    AdoptHeader(committed);
    return Status::Ok();
  }
  for (const auto& [home, pos] : file_->mapping()) {
    std::uint8_t head[kScrambleBlock];
    std::size_t got = 0;
    FWF_RETURN_IF_ERROR(file_->ReadRaw(pos, head, sizeof head, &got));
    block.resize(static_cast<std::size_t>(SizeClassOf(Get16(head + 4))) * kUnit);
    FWF_RETURN_IF_ERROR(file_->ReadRaw(pos, block.data(), block.size(), &got));
    FWF_RETURN_IF_ERROR(WriteBlock(home, block));
  }
  FWF_RETURN_IF_ERROR(FlushFile());
  file_->ClearMapping();
  return Finalize(committed);
}

Status PageStore::Refresh() {
  std::uint8_t bytes[kHeaderSize];
  bool empty = false;
  FWF_RETURN_IF_ERROR(Report(
      file_->ReadHeaderBytes(bytes, &empty, quiet_header_ ? quiet_header_->data() : nullptr)));
  // The same bytes as at the last refresh that found nothing new: still nothing new.
  if (!empty && quiet_header_ && std::memcmp(bytes, quiet_header_->data(), kHeaderSize) == 0) {
    return Status::Ok();
  }
  FileHeader on_disk;
  if (!empty) FWF_RETURN_IF_ERROR(Report(DecodeHeader(bytes, &on_disk)));
  if (empty && awaiting_header_ && writable_) {
    // A new file gets its header now, under the caller's lock, before any page lands after it.
    FWF_RETURN_IF_ERROR(file_->WriteHeader(0, on_disk));
    FWF_RETURN_IF_ERROR(FlushFile());
  }
  awaiting_header_ = false;
  if (on_disk.CommitInFlight()) {
    if (recovered_from_ && *recovered_from_ == on_disk) return Status::Ok();
    const bool had_changes = HasChanges();
    DropChanges();
    FWF_RETURN_IF_ERROR(Report(Recover(on_disk)));
    return had_changes ? Status::Of(StatusKind::kBusy) : Status::Ok();
  }
  recovered_from_.reset();
  file_->ClearMapping();
  Status status = Status::Ok();
  if (!(on_disk == disk_header_)) {
    const bool had_changes = HasChanges();
    SetDiskHeader(on_disk);
    DropChanges();
    if (had_changes) status = Status::Of(StatusKind::kBusy);
  }
  if (!empty) {
    quiet_header_.emplace();
    std::memcpy(quiet_header_->data(), bytes, kHeaderSize);
  }
  return status;
}

void PageStore::SetDiskHeader(const FileHeader& header) {
  ++records_changed_;
  disk_header_ = header;
  quiet_header_.reset();
}

Status PageStore::TruncateToDataEnd() {
  if (!writable_) return Status::Of(StatusKind::kReadOnly);
  FWF_RETURN_IF_ERROR(file_->Truncate(disk_header_.DataEnd()));
  return FlushFile();
}

Status PageStore::ReleaseShadowTail() {
  if (!writable_ || HasChanges() || stage_ != CommitStage::kNone) return Status::Ok();
  const std::uint64_t end = disk_header_.DataEnd();
  const std::uint64_t worth_cutting = std::max(options_.shadow_tail_kept, end / 16);
  // Known without asking the file: the usual small commit costs no system call here.
  if (shadow_reached_ <= end || shadow_reached_ - end < worth_cutting) return Status::Ok();
  std::uint64_t size = 0;
  FWF_RETURN_IF_ERROR(file_->Size(&size));
  if (size <= end || size - end < worth_cutting) return Status::Ok();
  FWF_RETURN_IF_ERROR(file_->Truncate(end));
  shadow_reached_ = end;
  return Status::Ok();
}

}  // namespace ordilan::fwf
