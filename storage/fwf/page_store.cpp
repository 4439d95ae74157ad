// The page store's cache and tree operations. Commit and recovery are in page_store_commit.cpp.
#include "storage/fwf/page_store.h"

#include <algorithm>
#include <atomic>
#include <set>
#include <span>

#include "storage/fwf/corruption.h"
#include "storage/fwf/record_layout.h"

namespace ordilan::fwf {

namespace {

std::uint64_t NewShape() {
  static std::atomic<std::uint64_t> last{0};
  return ++last;
}

}  // namespace

// What a clean page costs the cache: its buffers and the bookkeeping around them — the page's own
// object (which links the LRU list), its share of the index (kept at most half full: two slots of
// a number and a pointer) and the allocator's headers of its four blocks.
std::size_t PageStore::CacheCost(const Page& page) {
  constexpr std::size_t kAllocatorHeader = 16;
  constexpr std::size_t kBookkeeping = sizeof(CachedPage) +
                                       2 * (sizeof(std::int64_t) + sizeof(void*)) +
                                       4 * kAllocatorHeader;
  return page.MemoryBytes() + kBookkeeping;
}

PageStore::PageStore(std::unique_ptr<PageFile> file, const StoreOptions& options)
    : file_(std::move(file)),
      writable_(options.access != os::Access::kRead),
      options_(options),
      cache_limit_(options.cache_pages),
      shape_(NewShape()) {}

PageStore::~PageStore() = default;

Status PageStore::Open(os::FileSystem* fs, const std::string& path, const StoreOptions& options,
                       std::unique_ptr<PageStore>* store) {
  store->reset();
  std::unique_ptr<os::File> os_file;
  os::IoStatus io = fs->Open(path, options.access, options.sharing, options.disposition, &os_file);
  if (!io.ok()) return Status::Io(io.error);
  std::unique_ptr<PageStore> opened(
      new PageStore(std::make_unique<PageFile>(std::move(os_file), path, options.owner), options));
  FWF_RETURN_IF_ERROR(opened->Report(opened->file_->Attach()));
  if (options.random_key_for_new_file && opened->writable_ && !opened->file_->is_protected()) {
    std::uint64_t size = 0;
    FWF_RETURN_IF_ERROR(opened->file_->Size(&size));
    if (size == 0) {
      KeyBlock block;
      std::shared_ptr<const FileKey> key;
      FWF_RETURN_IF_ERROR(RandomFileKey(&block, &key));
      FWF_RETURN_IF_ERROR(opened->file_->StartProtected(block, std::move(key)));
    }
  }
  if (options.header_under_lock) {
    opened->awaiting_header_ = true;
    *store = std::move(opened);
    return Status::Ok();
  }
  FileHeader on_disk;
  bool empty = false;
  FWF_RETURN_IF_ERROR(opened->Report(opened->ReadHeaderFresh(&on_disk, &empty)));
  if (empty && opened->writable_) {
    FWF_RETURN_IF_ERROR(opened->file_->WriteHeader(0, on_disk));
    FWF_RETURN_IF_ERROR(opened->file_->Flush());
  }
  if (on_disk.CommitInFlight()) {
    FWF_RETURN_IF_ERROR(opened->Report(opened->Recover(on_disk)));
  } else {
    opened->header_ = on_disk;
    opened->SetDiskHeader(on_disk);
  }
  opened->root_ = opened->header_.HasTree() ? opened->header_.root_page : kNoRoot;
  opened->zones_ = ZoneMap(opened->header_.zone_start, opened->header_.zone_end);
  *store = std::move(opened);
  return Status::Ok();
}

Status PageStore::Report(Status status) {
  if (status.Is(StatusKind::kCorrupt)) return ReportCorruption(status.number(), name());
  return status;
}

// --- cache ---

Status PageStore::Load(std::int64_t number, CachedPage** page) {
  if (CachedPage* cached = cache_.Find(number)) {
    Touch(cached);
    *page = cached;
    return Status::Ok();
  }
  if (number < 0) return Status::Corrupt(kCheckTreeShape);
  std::span<const std::uint8_t> stored;
  FWF_RETURN_IF_ERROR(ReadStored(number, &stored));
  // A page evicted before lends its memory, which spares the allocator a page's worth of work.
  std::unique_ptr<CachedPage> loaded;
  if (spare_.empty()) {
    loaded = std::make_unique<CachedPage>();
  } else {
    loaded = std::move(spare_.back());
    spare_.pop_back();
    Page reused = std::move(loaded->page);
    *loaded = CachedPage{};
    loaded->page = std::move(reused);
  }
  loaded->serial = ++serials_;
  FWF_RETURN_IF_ERROR(DecodePage(stored.data(), stored.size(), &loaded->page));
  FWF_RETURN_IF_ERROR(CheckHome(number, stored));
  loaded->number = number;
  loaded->stored_class = static_cast<int>(stored.size() / kUnit);
  *page = cache_.Put(number, std::move(loaded));
  Touch(*page);
  return Status::Ok();
}

// Reads page `number` as stored into read_buffer_.
Status PageStore::ReadStored(std::int64_t number, std::span<const std::uint8_t>* stored) {
  int size_class = 0;
  FWF_RETURN_IF_ERROR(zones_.ZoneOf(number, &size_class));
  // Sized once for the largest page: resizing to each page's size would clear the bytes first.
  std::vector<std::uint8_t>& buffer = read_buffer_;
  if (buffer.size() < kMaxPageSize) buffer.resize(kMaxPageSize);
  *stored = {buffer.data(), static_cast<std::size_t>(size_class) * kUnit};
  FWF_RETURN_IF_ERROR(file_->Read(PageOffset(number), buffer.data(), stored->size()));
  ++counters_.pages_read;
  return Status::Ok();
}

// Checked after the page's own checks, so that damage is reported as it always was.
Status PageStore::CheckHome(std::int64_t number, std::span<const std::uint8_t> stored) {
  if (Get32(stored.data()) != PageOffset(number)) return Status::Corrupt(kCheckPageHome);
  return Status::Ok();
}

PageStore::CachedPage* PageStore::NewPage(std::uint8_t level) {
  auto created = std::make_unique<CachedPage>();
  created->number = next_temporary_--;
  created->serial = ++serials_;
  created->page = Page(level);
  const std::int64_t number = created->number;
  CachedPage* page = cache_.Put(number, std::move(created));
  MarkDirty(page);
  return page;
}

void PageStore::BumpShape() { shape_ = NewShape(); }

void PageStore::LeaveLru(CachedPage* page) {
  if (!page->in_lru) return;
  (page->newer ? page->newer->older : lru_newest_) = page->older;
  (page->older ? page->older->newer : lru_oldest_) = page->newer;
  page->newer = page->older = nullptr;
  --lru_count_;
  lru_bytes_ -= page->lru_bytes;
  page->in_lru = false;
}

void PageStore::EnterLruAsNewest(CachedPage* page) {
  page->newer = nullptr;
  page->older = lru_newest_;
  (lru_newest_ ? lru_newest_->newer : lru_oldest_) = page;
  lru_newest_ = page;
  ++lru_count_;
  lru_bytes_ += page->lru_bytes;
  page->in_lru = true;
}

void PageStore::MarkDirty(CachedPage* page) {
  LeaveLru(page);
  if (!page->dirty) {
    page->dirty = true;
    dirty_[page->number] = page;
  }
}

void PageStore::Touch(CachedPage* page) {
  if (page->dirty) return;
  ++touches_;
  if (page->in_lru) {
    // Fewer touches since its last move than a quarter of the list: it is still among the most
    // recent pages, and the hot index pages of every search need no list surgery.
    if (touches_ - page->touched <= lru_count_ / 4) return;
    LeaveLru(page);
  } else {
    page->page.PrepareSearch();  // counted with the page
    page->lru_bytes = CacheCost(page->page);
  }
  page->touched = touches_;
  EnterLruAsNewest(page);
}

void PageStore::Forget(CachedPage* page) {
  if (page->stored_class > 0) freed_[page->number] = page->stored_class;
  LeaveLru(page);
  dirty_.erase(page->number);
  cache_.Erase(page->number);
  BumpShape();
}

void PageStore::TrimCache() {
  while (lru_oldest_ != nullptr &&
         (lru_count_ > cache_limit_ || lru_bytes_ > options_.cache_bytes)) {
    CachedPage* oldest = lru_oldest_;
    LeaveLru(oldest);
    std::unique_ptr<CachedPage> evicted = cache_.Take(oldest->number);
    (spare_.size() < kSparePages ? spare_ : released_).push_back(std::move(evicted));
    ++evictions_;
  }
  // A few at a time, but a 256th of a large backlog (a commit of hundreds of megabytes) each
  // time, so that its memory does not linger for thousands of operations. Whatever is freed is
  // paid for by the next requests to the allocator: more at once would stall them again.
  const std::size_t releases = std::max(kReleasesPerTrim, released_.size() / 256);
  for (std::size_t n = 0; n < releases && !released_.empty(); ++n) released_.pop_back();
}

void PageStore::DropCache() {
  ++records_changed_;
  cache_.TakeAll(&released_);
  lru_newest_ = lru_oldest_ = nullptr;
  lru_count_ = 0;
  lru_bytes_ = 0;
  dirty_.clear();
  freed_.clear();
  BumpShape();
}

// --- tree ---

Status PageStore::EnsureRoot() {
  if (root_ != kNoRoot) return Status::Ok();
  CachedPage* root = NewPage(0);
  root_ = root->number;
  header_dirty_ = true;
  BumpShape();
  return Status::Ok();
}

Status PageStore::Descend(std::string_view header, std::uint8_t to_level,
                          std::vector<PathStep>* path) {
  path->clear();
  CachedPage* page = nullptr;
  FWF_RETURN_IF_ERROR(Load(root_, &page));
  for (;;) {
    if (page->page.level() == to_level) {
      path->push_back({page, page->page.is_leaf() ? page->page.LowerBound(header)
                                                  : page->page.ChildFor(header)});
      return Status::Ok();
    }
    if (page->page.level() < to_level || page->page.empty())
      return Status::Corrupt(kCheckTreeShape);
    const std::size_t index = page->page.ChildFor(header);
    path->push_back({page, index});
    const std::uint8_t level = page->page.level();
    FWF_RETURN_IF_ERROR(Load(page->page.Child(index), &page));
    if (page->page.level() + 1 != level) return Status::Corrupt(kCheckTreeShape);
  }
}

bool PageStore::FingerHolds(Finger* finger) {
  if (finger->shape_ != shape_ || finger->path_.empty()) return false;
  if (finger->evictions_ != evictions_) {
    // Pages may have left the cache since: the path holds only if all of its pages stayed.
    for (std::size_t i = 0; i < finger->path_.size(); ++i) {
      // Looked up by number: a page evicted and loaded again is another incarnation, whose
      // bytes the finger's key range does not point into.
      const CachedPage* live = cache_.Find(finger->numbers_[i]);
      if (live == nullptr || live->serial != finger->serials_[i]) {
        finger->Clear();
        return false;
      }
    }
    finger->evictions_ = evictions_;
  }
  return true;
}

bool PageStore::FingerCovers(Finger* finger, std::string_view header) {
  if (!FingerHolds(finger)) return false;
  if (finger->has_low_ && header < finger->low_) return false;
  if (finger->has_high_ && header >= finger->high_) return false;
  return true;
}

Status PageStore::FindLeaf(std::string_view header, Finger* finger, std::uint64_t* shape) {
  std::vector<PathStep>& path = finger->path_;
  if (FingerCovers(finger, header)) {
    for (const PathStep& step : path) Touch(step.page);
    PathStep& leaf = path.back();
    leaf.index = leaf.page->page.LowerBound(header);
    *shape = shape_;
    return Status::Ok();
  }
  finger->Clear();
  *shape = shape_;
  return Descend(header, 0, &path);
}

// The leaf's key range is where the path's separators send a search: at each level at or above
// the separator taken and below the next one.
void PageStore::KeepFinger(Finger* finger, std::uint64_t shape) {
  std::vector<PathStep>& path = finger->path_;
  finger->Clear();
  if (shape != shape_ || path.empty() || !path.back().page->page.is_leaf()) return;
  // Called before any eviction since the path was walked, so its pages are all alive.
  finger->numbers_.resize(path.size());
  finger->serials_.resize(path.size());
  for (std::size_t i = 0; i < path.size(); ++i) {
    finger->numbers_[i] = path[i].page->number;
    finger->serials_[i] = path[i].page->serial;
  }
  finger->has_low_ = finger->has_high_ = false;
  for (std::size_t depth = 0; depth + 1 < path.size(); ++depth) {
    const Page& parent = path[depth].page->page;
    const std::size_t index = path[depth].index;
    if (index > 0 && (!finger->has_low_ || parent.Header(index) > finger->low_)) {
      finger->low_ = parent.Header(index);
      finger->has_low_ = true;
    }
    if (index + 1 < parent.size() &&
        (!finger->has_high_ || parent.Header(index + 1) < finger->high_)) {
      finger->high_ = parent.Header(index + 1);
      finger->has_high_ = true;
    }
  }
  finger->shape_ = shape_;
  finger->evictions_ = evictions_;
}

Status PageStore::ReadAhead(Finger* finger, bool forward, std::size_t leaves,
                            const Follow& follow) {
  if (!FingerHolds(finger)) return Status::Ok();
  std::vector<std::int64_t> wanted;
  const std::vector<PathStep>& path = finger->path_;
  if (path.size() >= 2) {
    // The leaf's next siblings under the same parent; a pass crossing into the next parent reads
    // ahead from there when it arrives.
    const PathStep& parent = path[path.size() - 2];
    for (std::size_t step = 1; step <= leaves; ++step) {
      if (forward ? parent.index + step >= parent.page->page.size() : step > parent.index) break;
      wanted.push_back(
          parent.page->page.Child(forward ? parent.index + step : parent.index - step));
    }
  }
  if (follow && path.size() >= 2) {
    // Copies first: looking the followed records up may load pages and evict this leaf.
    const Page& leaf = path.back().page->page;
    const std::size_t at = std::min(path.back().index, leaf.size());
    const std::size_t from = forward ? at : 0;
    const std::size_t to = forward ? leaf.size() : std::min(at + 1, leaf.size());
    std::vector<std::string> followed;
    for (std::size_t i = from; i < to; ++i) {
      std::string header = follow(leaf.Record(i));
      if (!header.empty()) followed.push_back(std::move(header));
    }
    // The root is an index page here (the finger's leaf has a parent).
    std::vector<PathStep> to_leaf;
    for (const std::string& header : followed) {
      FWF_RETURN_IF_ERROR(Report(Descend(header, 1, &to_leaf)));
      wanted.push_back(to_leaf.back().page->page.Child(to_leaf.back().index));
    }
  }
  Status status = Report(LoadMany(std::move(wanted)));
  TrimCache();
  return status;
}

Status PageStore::LoadMany(std::vector<std::int64_t> numbers) {
  std::sort(numbers.begin(), numbers.end());
  numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
  std::erase_if(numbers, [this](std::int64_t number) {
    return number < 0 || cache_.Find(number) != nullptr;
  });
  if (numbers.empty()) return Status::Ok();
  // Higher page numbers lie further into the file, so sorted numbers give ascending offsets and
  // neighbouring slots merge into one run.
  // Under a recovery mapping pages are read elsewhere: announcing their homes would not help.
  const bool announce = !file_->HasMapping();
  std::uint64_t run_start = 0, run_end = 0;
  for (std::int64_t number : numbers) {
    int size_class = 0;
    FWF_RETURN_IF_ERROR(zones_.ZoneOf(number, &size_class));
    const std::uint64_t offset = PageOffset(number);
    if (offset != run_end) {
      if (announce && run_end > run_start) file_->WillRead(run_start, run_end - run_start);
      run_start = offset;
    }
    run_end = offset + static_cast<std::uint64_t>(size_class) * kUnit;
  }
  if (announce) file_->WillRead(run_start, run_end - run_start);
  for (std::int64_t number : numbers) {
    CachedPage* page = nullptr;
    FWF_RETURN_IF_ERROR(Load(number, &page));
  }
  return Status::Ok();
}

Status PageStore::GetInPlace(std::string_view header, std::string* record, Finger* finger,
                             bool* done) {
  *done = false;
  // A file the cache can hold whole is read faster from cached pages: each leaf is read and
  // decoded once, where reading in place reads it again for every record asked of it.
  if (awaiting_header_ || root_ == kNoRoot || DataEnd() <= options_.cache_bytes) {
    return Status::Ok();
  }
  if (finger->kept_at_ == records_changed_ && finger->kept_header_ == header) {
    *record = finger->kept_record_;
    *done = true;
    return Status::Ok();
  }
  finger->kept_at_ = 0;
  if (FingerCovers(finger, header)) return Status::Ok();
  std::vector<PathStep> to_parent;
  CachedPage* root = nullptr;
  FWF_RETURN_IF_ERROR(Load(root_, &root));
  if (root->page.is_leaf()) return Status::Ok();
  FWF_RETURN_IF_ERROR(Descend(header, 1, &to_parent));
  const std::int64_t leaf = to_parent.back().page->page.Child(to_parent.back().index);
  if (CachedPage* cached = cache_.Find(leaf)) {
    // The usual way from here, through the finger: no second descent.
    if (!cached->page.is_leaf()) return Status::Corrupt(kCheckTreeShape);
    finger->path_ = std::move(to_parent);
    finger->path_.push_back({cached, 0});
    KeepFinger(finger, shape_);
    return Status::Ok();
  }
  // A leaf read in place not long ago is asked for again: it is worth its room in the cache.
  std::int64_t& recent = read_in_place_[static_cast<std::uint64_t>(leaf) % read_in_place_.size()];
  if (leaf < 0 || recent == leaf) return Status::Ok();
  std::span<const std::uint8_t> stored;
  FWF_RETURN_IF_ERROR(ReadStored(leaf, &stored));
  bool found = false;
  FWF_RETURN_IF_ERROR(FindInStoredLeaf(stored.data(), stored.size(), header, record, &found));
  FWF_RETURN_IF_ERROR(CheckHome(leaf, stored));
  recent = leaf;
  *done = true;
  TrimCache();
  if (!found) {
    record->clear();
    return Status::Of(StatusKind::kNotFound);
  }
  finger->kept_header_.assign(header);
  finger->kept_record_ = *record;
  finger->kept_at_ = records_changed_;
  return Status::Ok();
}

Status PageStore::Get(std::string_view header, std::string* record, Finger* finger) {
  if (finger != nullptr && finger->in_place_) {
    bool done = false;
    Status status = GetInPlace(header, record, finger, &done);
    if (!status.ok() && !status.Is(StatusKind::kNotFound)) return Report(status);
    if (done) return status;
  }
  std::uint16_t header_length = 0;
  Status status = Seek(header, SeekMode::kAtOrAfter, record, &header_length, finger);
  if (!status.ok()) return status;
  if (std::string_view(*record).substr(0, header_length) != header) {
    record->clear();
    return Status::Of(StatusKind::kNotFound);
  }
  return Status::Ok();
}

Status PageStore::Seek(std::string_view header, SeekMode mode, std::string* record,
                       std::uint16_t* header_length, Finger* finger) {
  if (awaiting_header_) return Status::Of(StatusKind::kBusy);
  if (root_ == kNoRoot) return Status::Of(StatusKind::kNotFound);
  if (finger == nullptr) finger = &finger_;
  std::uint64_t shape = 0;
  Status status = FindLeaf(header, finger, &shape);
  if (!status.ok()) return Report(status);
  std::vector<PathStep>& path = finger->path_;
  const Page* leaf = &path.back().page->page;
  const bool forward = mode == SeekMode::kAtOrAfter || mode == SeekMode::kAfter;
  // Position within the leaf: for forward modes the first candidate, for backward ones one past
  // the last candidate.
  std::size_t at = path.back().index;
  if ((mode == SeekMode::kAfter || mode == SeekMode::kAtOrBefore) && at < leaf->size() &&
      leaf->Header(at) == header) {
    ++at;
  }
  // Step to a neighbouring leaf when the candidate lies outside this one.
  while (forward ? at >= leaf->size() : at == 0) {
    std::size_t depth = path.size() - 1;
    for (;;) {
      if (depth == 0) {
        KeepFinger(finger, shape);
        return Status::Of(StatusKind::kNotFound);
      }
      --depth;
      const Page& parent = path[depth].page->page;
      if (forward ? path[depth].index + 1 < parent.size() : path[depth].index > 0) break;
    }
    path.resize(depth + 1);
    if (forward) {
      ++path[depth].index;
    } else {
      --path[depth].index;
    }
    while (!path.back().page->page.is_leaf()) {
      CachedPage* child = nullptr;
      status = Load(path.back().page->page.Child(path.back().index), &child);
      if (!status.ok()) {
        finger->Clear();
        return Report(status);
      }
      path.push_back({child, forward ? 0 : (child->page.empty() ? 0 : child->page.size() - 1)});
    }
    leaf = &path.back().page->page;
    at = forward ? 0 : leaf->size();
  }
  const std::size_t index = forward ? at : at - 1;
  // Every walk steps with Seek, so a result on the wrong side of the sought header (a page
  // reached twice, a child out of place) is caught here, before a walk can go round in circles.
  const std::string_view found = leaf->Header(index);
  const bool in_order = mode == SeekMode::kAtOrAfter    ? found >= header
                        : mode == SeekMode::kAfter      ? found > header
                        : mode == SeekMode::kAtOrBefore ? found <= header
                                                        : found < header;
  if (!in_order) {
    finger->Clear();
    return Report(Status::Corrupt(kCheckWalkOrder));
  }
  record->assign(leaf->Record(index));
  *header_length = leaf->HeaderLength(index);
  KeepFinger(finger, shape);
  TrimCache();
  return Status::Ok();
}

Status PageStore::Put(std::string_view record, std::uint16_t header_length, PutMode mode,
                      Finger* finger) {
  if (!writable_) return Status::Of(StatusKind::kReadOnly);
  if (awaiting_header_) return Status::Of(StatusKind::kBusy);
  if (record.size() > kMaxRecordLength || header_length > record.size() || header_length == 0) {
    return Report(Status::Corrupt(kCheckRecordTooLong));
  }
  const std::string_view header = record.substr(0, header_length);
  ++records_changed_;
  FWF_RETURN_IF_ERROR(EnsureRoot());
  if (finger == nullptr) finger = &finger_;
  std::uint64_t shape = 0;
  FWF_RETURN_IF_ERROR(Report(FindLeaf(header, finger, &shape)));
  std::vector<PathStep>& path = finger->path_;
  CachedPage* leaf = path.back().page;
  const std::size_t at = path.back().index;
  const bool exists = at < leaf->page.size() && leaf->page.Header(at) == header;
  if (exists && mode == PutMode::kInsert) return Status::Of(StatusKind::kDuplicate);
  if (!exists && mode == PutMode::kReplace) return Status::Of(StatusKind::kNotFound);
  // A first child also takes records below its separator; lowering the separator keeps every
  // separator at or below its whole subtree, so that a split of a first child cannot produce a
  // separator below its left neighbour's.
  for (std::size_t depth = 0; depth + 1 < path.size(); ++depth) {
    CachedPage* parent = path[depth].page;
    if (path[depth].index == 0 && header < parent->page.Header(0)) {
      parent->page.Replace(0, header, header_length);
      MarkDirty(parent);
      BumpShape();
    }
  }
  if (exists) {
    leaf->page.Replace(at, record, header_length);
  } else {
    leaf->page.Insert(at, record, header_length);
  }
  MarkDirty(leaf);
  Status status = Report(SplitUpwards(path));
  if (status.ok()) {
    KeepFinger(finger, shape);
  } else {
    finger->Clear();
  }
  TrimCache();
  return status;
}

// Splits the pages on `path` that meet the split condition, bottom-up. A page may need several
// splits (one very long record among many short ones), so every page a split creates is checked
// again before the parent is.
Status PageStore::SplitUpwards(std::vector<PathStep>& path) {
  std::size_t added = 0;
  for (std::size_t depth = path.size(); depth-- > 1;) {
    FWF_RETURN_IF_ERROR(SplitChildren(path[depth - 1].page, path[depth - 1].index, &added));
  }
  CachedPage* root = path.front().page;
  while (root->page.NeedsSplit()) {
    FWF_RETURN_IF_ERROR(SplitRoot(root));
    for (std::size_t child = 0; child < root->page.size(); child += 1 + added) {
      FWF_RETURN_IF_ERROR(SplitChildren(root, child, &added));
    }
  }
  return Status::Ok();
}

// Splits the child at `index` of `parent` until it and the siblings split off it all fit;
// *added tells how many siblings were inserted after it.
Status PageStore::SplitChildren(CachedPage* parent, std::size_t index, std::size_t* added) {
  *added = 0;
  std::size_t end = index + 1;
  while (index < end) {
    CachedPage* child = nullptr;
    FWF_RETURN_IF_ERROR(Load(parent->page.Child(index), &child));
    if (!child->page.NeedsSplit()) {
      ++index;
      continue;
    }
    if (child->page.size() < 2) return Status::Corrupt(kCheckSplitTooFew);
    CachedPage* sibling = NewPage(child->page.level());
    child->page.MoveTail(child->page.size() / 2, &sibling->page);
    const std::string_view separator = sibling->page.Header(0);
    parent->page.Insert(index + 1, separator, static_cast<std::uint16_t>(separator.size()),
                        sibling->number);
    MarkDirty(child);
    MarkDirty(parent);
    BumpShape();
    ++end;
    ++*added;
  }
  return Status::Ok();
}

// The root keeps its number: its records move into two new children and it becomes their parent.
Status PageStore::SplitRoot(CachedPage* root) {
  if (root->page.size() < 2) return Status::Corrupt(kCheckSplitTooFew);
  const std::uint8_t level = root->page.level();
  if (level == 0xFF) return Status::Corrupt(kCheckTreeShape);
  CachedPage* left = NewPage(level);
  CachedPage* right = NewPage(level);
  root->page.MoveTail(root->page.size() / 2, &right->page);
  root->page.MoveTail(0, &left->page);
  root->page = Page(static_cast<std::uint8_t>(level + 1));
  for (CachedPage* child : {left, right}) {
    const std::string_view separator = child->page.Header(0);
    root->page.Insert(root->page.size(), separator, static_cast<std::uint16_t>(separator.size()),
                      child->number);
  }
  MarkDirty(root);
  BumpShape();
  return Status::Ok();
}

Status PageStore::Erase(std::string_view header, Finger* finger) {
  if (!writable_) return Status::Of(StatusKind::kReadOnly);
  if (awaiting_header_) return Status::Of(StatusKind::kBusy);
  if (root_ == kNoRoot) return Status::Of(StatusKind::kNotFound);
  if (finger == nullptr) finger = &finger_;
  ++records_changed_;
  std::uint64_t shape = 0;
  FWF_RETURN_IF_ERROR(Report(FindLeaf(header, finger, &shape)));
  std::vector<PathStep>& path = finger->path_;
  CachedPage* leaf = path.back().page;
  const std::size_t at = path.back().index;
  if (at >= leaf->page.size() || leaf->page.Header(at) != header) {
    KeepFinger(finger, shape);
    return Status::Of(StatusKind::kNotFound);
  }
  leaf->page.Erase(at);
  MarkDirty(leaf);
  Status status = Report(RemoveEmptyLeaf(path));
  if (status.ok()) {
    KeepFinger(finger, shape);
  } else {
    finger->Clear();
  }
  TrimCache();
  return status;
}

// Removes emptied pages from their parents, and lets the root absorb an only child.
Status PageStore::RemoveEmptyLeaf(std::vector<PathStep>& path) {
  for (std::size_t depth = path.size(); depth-- > 1;) {
    CachedPage* page = path[depth].page;
    if (!page->page.empty()) break;
    CachedPage* parent = path[depth - 1].page;
    parent->page.Erase(path[depth - 1].index);
    MarkDirty(parent);
    Forget(page);
  }
  CachedPage* root = path.front().page;
  while (!root->page.is_leaf() && root->page.size() <= 1) {
    if (root->page.empty()) {
      root->page = Page(0);
    } else {
      CachedPage* child = nullptr;
      FWF_RETURN_IF_ERROR(Load(root->page.Child(0), &child));
      root->page.TakeAll(&child->page);
      Forget(child);
    }
    MarkDirty(root);
    BumpShape();
  }
  return Status::Ok();
}

Status PageStore::IssueNumber(std::uint32_t* number) {
  if (!writable_) return Status::Of(StatusKind::kReadOnly);
  if (awaiting_header_) return Status::Of(StatusKind::kBusy);
  FWF_RETURN_IF_ERROR(Report(NextIssuedNumber(header_.last_issued_number, number)));
  header_.last_issued_number = *number;
  header_dirty_ = true;
  return Status::Ok();
}

Status PageStore::AdvanceIssuedNumber(std::uint32_t number) {
  if (!writable_) return Status::Of(StatusKind::kReadOnly);
  if (number <= header_.last_issued_number) return Status::Ok();
  header_.last_issued_number = number;
  header_dirty_ = true;
  return Status::Ok();
}

Status PageStore::CheckTree(std::uint64_t* records, std::uint64_t* pages) {
  *records = 0;
  if (pages != nullptr) *pages = 0;
  if (awaiting_header_) return Status::Of(StatusKind::kBusy);
  if (root_ == kNoRoot) return Status::Ok();
  CachedPage* root = nullptr;
  FWF_RETURN_IF_ERROR(Report(Load(root_, &root)));
  std::set<std::int64_t> visited;
  Status status = Report(CheckPage(root, root->page.level(), {}, {}, records, &visited));
  if (pages != nullptr) *pages = visited.size();
  TrimCache();
  return status;
}

// Records of `page` must ascend and lie in [low, high) (an empty `high` is unbounded): every
// separator is at or below all records of its child's subtree.
Status PageStore::CheckPage(CachedPage* page, std::uint8_t level, std::string_view low,
                            std::string_view high, std::uint64_t* records,
                            std::set<std::int64_t>* visited) {
  if (!visited->insert(page->number).second) return Status::Corrupt(kCheckWalkOrder);
  const Page& content = page->page;
  if (content.level() != level) return Status::Corrupt(kCheckTreeShape);
  if (content.empty() && page->number != root_) return Status::Corrupt(kCheckTreeShape);
  for (std::size_t i = 0; i < content.size(); ++i) {
    if (i > 0 && content.Header(i - 1) >= content.Header(i))
      return Status::Corrupt(kCheckTreeShape);
    if (!high.empty() && content.Header(i) >= high) return Status::Corrupt(kCheckTreeShape);
    if (!low.empty() && content.Header(i) < low) return Status::Corrupt(kCheckTreeShape);
  }
  if (content.is_leaf()) {
    *records += content.size();
    return Status::Ok();
  }
  // Children are loaded one at a time and may be evicted, so copy the bounds first.
  std::vector<std::string> separators;
  std::vector<std::int64_t> children;
  for (std::size_t i = 0; i < content.size(); ++i) {
    separators.emplace_back(content.Header(i));
    children.push_back(content.Child(i));
  }
  const std::string high_copy(high);
  for (std::size_t i = 0; i < children.size(); ++i) {
    CachedPage* child = nullptr;
    FWF_RETURN_IF_ERROR(Load(children[i], &child));
    const std::string_view child_low = separators[i];
    const std::string_view child_high =
        i + 1 < separators.size() ? std::string_view(separators[i + 1]) : high_copy;
    FWF_RETURN_IF_ERROR(CheckPage(child, static_cast<std::uint8_t>(level - 1), child_low,
                                  child_high, records, visited));
    TrimCache();
  }
  return Status::Ok();
}

}  // namespace ordilan::fwf
