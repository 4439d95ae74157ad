#pragma once
// The FWF page store: one file's ordered record space, kept in a tree of pages in zones, changed
// in memory and made durable by a two-phase commit through a shadow area.
//
// Records are byte strings with a header (the sort key); no two records share a header. Reads
// (Get, Seek) see the store's own uncommitted changes. Changes stay in memory, pinned in the page
// cache, until Commit (both phases) or Rollback. Clean pages are cached up to a configurable
// number of pages and bytes and then dropped least recently used first, so memory does not grow
// with the file.
//
// Searches remember where they ended (a Finger: the path from the root to a leaf). A search whose
// header lies in the remembered leaf's key range starts there instead of at the root; scans, runs
// of record numbers and the counters records of a table all land in the leaf of the search before.
// A finger is trusted only while the tree's shape is the one it was taken in: a split, an emptied
// page, a renumbering at commit, a dropped cache (another process committed, a rollback) or the
// eviction of one of its pages makes the next search descend from the root again.
//
// Ownership and threads: a PageStore owns its file. It is used by one thread at a time. Other
// processes may share the file; the caller coordinates them with byte-range locks on file()
// and calls Refresh at the start of each locked operation (change detection by ChangeCount).
//
// NOTES ON THE COMMIT
//
// Invariants, between public calls:
//   1. The header at offset 0 and the pages it reaches form a complete tree (the committed state),
//      or, after a crash in phase one, the header marks a shadow area (CommittedEnd != ShadowEnd)
//      that holds a complete new state beside the intact old one.
//   2. A page on disk is never overwritten while the header at offset 0 still reaches it, unless
//      a durable shadow copy of the new contents is marked by that header.
//   3. Dirty pages are never evicted; clean pages are the disk's pages at their slots.
//
// States and the functions that move between them:
//
//     CLEAN --(Put/Erase/IssueNumber)--> DIRTY --(CommitPhaseOne)--> SHADOWED
//       ^                                  |                            |
//       +---------(Rollback)---------------+     (CommitPhaseTwo) ------+--> CLEAN
//       +---------(FinalizeBack: a multi-file commit failed)-----------+
//
// Phase one writes new pages beyond the old data end in place and every other changed page (and
// the new header) into the shadow area, flushes, and then marks the shadow area in the header at
// offset 0 and flushes again. Phase two copies the shadowed pages home, flushes, and writes the
// final header, then flushes. Recovery (Open, Refresh) finds a marked shadow area, asks the
// decision callback whether the commit stands, and either copies it home or drops it.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "storage/fwf/format.h"
#include "storage/fwf/page.h"
#include "storage/fwf/page_file.h"
#include "storage/fwf/page_table.h"
#include "storage/fwf/status.h"
#include "storage/fwf/zones.h"
#include "storage/os/file.h"

namespace ordilan::fwf {

class PageStore;

// Called during recovery with the store showing the interrupted commit's new state (read-only);
// returns true when that commit stands.
using RecoveryDecision = std::function<bool(PageStore& new_state)>;

inline constexpr std::size_t kDefaultCachePages = 65536;
// Counted as the memory the cached pages really take (their buffers and bookkeeping): a program
// scanning a million records in key order stays within 64 MiB of resident memory with it.
inline constexpr std::size_t kDefaultCacheBytes = std::size_t{56} << 20;
// Changed pages stay in memory until the commit. One transaction may keep about this much of
// them, counted as a clean page's memory is counted: a load of a million records then needs a
// few commits, not dozens (each commit writes every changed page twice)...
inline constexpr std::size_t kDefaultMaxDirtyBytes = std::size_t{256} << 20;
// ... and at most this many of them, whatever their size.
inline constexpr std::size_t kDefaultMaxDirtyPages = 262144;
// A commit's shadow area left beyond the data end is cut off when it is at least this large (and
// a sixteenth of the data): the next commit would reuse it, but a file should not keep hundreds
// of megabytes after one large transaction.
inline constexpr std::uint64_t kShadowTailKept = std::uint64_t{8} << 20;

struct StoreOptions {
  os::Access access = os::Access::kReadWrite;
  os::Sharing sharing = os::Sharing::kDenyNone;
  os::Disposition disposition = os::Disposition::kOpenExisting;
  std::string owner;  // non-empty: the file is scrambled with this owner string
  std::size_t cache_pages = kDefaultCachePages;         // clean pages kept in memory, at most
  std::size_t cache_bytes = kDefaultCacheBytes;         // and their memory, at most
  std::size_t max_dirty_pages = kDefaultMaxDirtyPages;  // see HasRoomForChanges
  std::size_t max_dirty_bytes = kDefaultMaxDirtyBytes;  // and their memory
  std::uint64_t shadow_tail_kept = kShadowTailKept;     // see ReleaseShadowTail
  RecoveryDecision decide;  // empty: an interrupted commit always stands
  // The caller shares the file with other opens and reads it only under their access locks: Open
  // then neither reads nor writes the header (another process may be committing); the caller's
  // first Refresh, under its lock, reads it, recovers an interrupted commit and gives an empty
  // file its header.
  bool header_under_lock = false;
  // A new, empty file is encrypted with a random key of its own that is never stored: for
  // private files that hold what a protected file holds and die with the open.
  bool random_key_for_new_file = false;
};

enum class SeekMode {
  kAtOrAfter,   // first record whose header is >= the given one
  kAfter,       // first record whose header is > the given one
  kAtOrBefore,  // last record whose header is <= the given one
  kBefore,      // last record whose header is < the given one
};

enum class PutMode { kInsert, kReplace, kUpsert };

struct StoreCounters {
  std::uint64_t pages_read = 0;
  std::uint64_t pages_written = 0;  // page and header blocks, shadow copies included
  std::uint64_t bytes_written = 0;
  std::uint64_t flushes = 0;
};

class PageStore {
  struct CachedPage;
  struct PathStep {
    CachedPage* page;
    std::size_t index;
  };

 public:
  // A remembered search path (see the notes above). Empty until a search fills it; only the store
  // that filled it reads it, and it checks the finger before trusting it.
  class Finger {
   public:
    void Clear() { shape_ = 0; }
    // The leaf page it stands in; 0 when it holds nothing.
    std::int64_t leaf() const { return shape_ == 0 ? 0 : numbers_.back(); }
    // For records read one at a time in no order (a table's data records as a key walk meets
    // them): in a file larger than the cache's memory, Get finds a record in a leaf not cached
    // by reading the stored page, without decoding it or caching it; a leaf asked for again soon
    // after (while still among the 256 slots of leaves read so) is loaded and cached as usual.
    static Finger ReadingUncachedLeavesInPlace() {
      Finger finger;
      finger.in_place_ = true;
      return finger;
    }

   private:
    friend class PageStore;
    bool in_place_ = false;
    // The record its last Get read in place, while the store's records have not changed since:
    // a caller reading the same record again (a walk's record, then the row made of it) is
    // answered from here rather than by reading the page a second time.
    std::string kept_header_, kept_record_;
    std::uint64_t kept_at_ = 0;  // the store's records_changed_ then; 0: nothing kept
    std::uint64_t shape_ = 0;      // the store's shape when taken; 0: nothing remembered
    std::uint64_t evictions_ = 0;  // the store's eviction count when its pages were last seen
    std::vector<PathStep> path_;
    std::vector<std::int64_t> numbers_;  // the path's page numbers, to look them up after evictions
    std::vector<std::uint64_t> serials_;  // and which incarnations of those pages it saw
    std::string_view low_, high_;         // the leaf's key range; in index pages of this shape
    bool has_low_ = false, has_high_ = false;
  };

  // Opens (or creates, as options.disposition says) the file at `path`. A new or empty (0-byte)
  // file gets a fresh header, written at once when the store may write; a file shorter than a
  // header but not empty is kNotFwf and is never written. An interrupted commit is recovered.
  // With options.header_under_lock all of this waits for the first Refresh.
  static Status Open(os::FileSystem* fs, const std::string& path, const StoreOptions& options,
                     std::unique_ptr<PageStore>* store);
  ~PageStore();
  PageStore(const PageStore&) = delete;
  PageStore& operator=(const PageStore&) = delete;

  // --- records ---
  // Every record operation takes an optional finger: the caller's own for a run of related
  // searches (a scan, one key's entries), or the store's shared one when none is given.
  //
  // The whole record whose header equals `header`; kNotFound when none.
  Status Get(std::string_view header, std::string* record, Finger* finger = nullptr);
  // The record nearest `header` as `mode` says; kNotFound when there is none that way.
  Status Seek(std::string_view header, SeekMode mode, std::string* record,
              std::uint16_t* header_length, Finger* finger = nullptr);
  // Records longer than kMaxRecordLength are Corrupt(824). kInsert fails with kDuplicate when the
  // header exists, kReplace with kNotFound when it does not.
  Status Put(std::string_view record, std::uint16_t header_length, PutMode mode,
             Finger* finger = nullptr);
  Status Erase(std::string_view header, Finger* finger = nullptr);  // kNotFound when absent

  // Read-ahead for a pass standing in `finger`'s leaf: the next `leaves` leaf pages that way and,
  // when `follow` is given, the leaves holding the records it names for the records ahead of the
  // pass in its leaf (a key entry names its data record; an empty header names none). Pages not
  // cached yet are announced to the system together, so that it can fetch them at once, and then
  // loaded into the cache.
  using Follow = std::function<std::string(std::string_view record)>;
  Status ReadAhead(Finger* finger, bool forward, std::size_t leaves, const Follow& follow = {});

  // LastIssuedNumber + 1, kept in the header (Corrupt(1173) at the end of the number space).
  Status IssueNumber(std::uint32_t* number);
  std::uint32_t last_issued_number() const { return header_.last_issued_number; }
  // Raises LastIssuedNumber to `number` when it is behind it (a repair: numbers in use must never
  // be issued again).
  Status AdvanceIssuedNumber(std::uint32_t number);

  // --- commit ---
  // Io(ENOMEM) when the pages changed since the last commit come near options.max_dirty_pages or
  // their memory near options.max_dirty_bytes: a writer asks before each operation, so that one
  // transaction cannot take memory without bound.
  Status HasRoomForChanges() const;
  std::size_t DirtyBytes() const;
  bool HasChanges() const { return header_dirty_ || !dirty_.empty() || !freed_.empty(); }
  Status Commit();          // both phases
  Status CommitPhaseOne();  // a no-op when nothing changed or the store is read-only
  Status CommitPhaseTwo();
  // Forgets every change since the last commit. After phase one (a transaction over several
  // files failed) it first puts the old header back at offset 0 as a finished commit would.
  Status Rollback();

  // --- sharing ---
  // Re-reads the header: recovers an interrupted commit, drops the cache when another process
  // committed. kNotFwf when the header lost its magic or the file is cut inside the header. With
  // uncommitted changes on a file another process changed, the changes are dropped and kBusy is
  // returned.
  Status Refresh();
  os::File* file() { return file_->file(); }
  const std::string& name() const { return file_->name(); }
  bool writable() const { return writable_; }
  // True when the file is password-protected (its image encrypted behind a key block).
  bool is_protected() const { return file_->is_protected(); }

  // PACK: truncates the file to its data end (after a commit).
  Status TruncateToDataEnd();
  // After a commit: cuts off a shadow area left beyond the data end when it is larger than
  // options.shadow_tail_kept and a sixteenth of the data. No header reaches those bytes, so a crash
  // that loses the cut loses nothing; a failed cut leaves the file as large as it was.
  Status ReleaseShadowTail();

  // --- inspection ---
  const FileHeader& header() const { return header_; }
  std::uint64_t DataEnd() const { return header_.DataEnd(); }
  const StoreCounters& counters() const { return counters_; }
  void set_cache_pages(std::size_t pages) { cache_limit_ = pages; }
  std::size_t cached_pages() const { return cache_.size(); }
  std::size_t cached_bytes() const { return lru_bytes_; }  // clean pages' memory
  // Pages out of the cache whose memory is still to go back to the allocator.
  std::size_t pages_awaiting_release() const { return released_.size(); }
  // Walks the whole tree: levels, record order within and across pages, separators, no page
  // reached twice. Returns the number of records through *records and of pages through *pages.
  Status CheckTree(std::uint64_t* records, std::uint64_t* pages = nullptr);

 private:
  struct CachedPage {
    std::int64_t number = 0;  // slot, or a temporary negative number until the commit
    Page page;
    bool dirty = false;
    int stored_class = 0;  // class of its slot on disk; 0 for a page never stored
    int new_class = 0;     // class of its encoding, found at the start of a commit
    // Its neighbours in the LRU list of clean pages (linked through the pages themselves, so a
    // move costs no allocation and touches no memory but theirs).
    CachedPage* newer = nullptr;
    CachedPage* older = nullptr;
    bool in_lru = false;
    std::size_t lru_bytes = 0;  // what it adds to lru_bytes_ while in the LRU list
    std::uint64_t touched = 0;  // touches_ when it last moved to the front
    std::uint64_t serial = 0;   // new for every page made or loaded: tells incarnations apart
  };

  PageStore(std::unique_ptr<PageFile> file, const StoreOptions& options);

  static std::size_t CacheCost(const Page& page);
  Status Report(Status status);  // escalates Corrupt to the corruption handler
  Status Load(std::int64_t number, CachedPage** page);
  CachedPage* NewPage(std::uint8_t level);
  void MarkDirty(CachedPage* page);
  void Forget(CachedPage* page);
  void Touch(CachedPage* page);
  void TrimCache();
  void DropCache();

  Status EnsureRoot();
  Status Descend(std::string_view header, std::uint8_t to_level, std::vector<PathStep>* path);
  // Fills finger->path_ with the path to the leaf for `header`: from the finger when it is still
  // good and covers `header`, else by a descent. *shape receives the shape the path belongs to.
  Status FindLeaf(std::string_view header, Finger* finger, std::uint64_t* shape);
  bool FingerCovers(Finger* finger, std::string_view header);
  bool FingerHolds(Finger* finger);  // its path is still the tree's and in the cache
  // Announces the pages `numbers` that are not cached, in runs of adjacent slots, then loads them.
  Status LoadMany(std::vector<std::int64_t> numbers);
  // Get's way for a finger that reads uncached leaves in place; *done false: take the usual way.
  Status GetInPlace(std::string_view header, std::string* record, Finger* finger, bool* done);
  Status ReadStored(std::int64_t number, std::span<const std::uint8_t>* stored);
  Status CheckHome(std::int64_t number, std::span<const std::uint8_t> stored);
  // Remembers finger->path_ when the tree kept `shape` and the path's pages are still cached.
  void KeepFinger(Finger* finger, std::uint64_t shape);
  void BumpShape();
  void LeaveLru(CachedPage* page);
  void EnterLruAsNewest(CachedPage* page);
  Status SplitUpwards(std::vector<PathStep>& path);
  Status SplitChildren(CachedPage* parent, std::size_t index, std::size_t* added);
  Status SplitRoot(CachedPage* root);
  Status RemoveEmptyLeaf(std::vector<PathStep>& path);
  Status CheckPage(CachedPage* page, std::uint8_t level, std::string_view low,
                   std::string_view high, std::uint64_t* records, std::set<std::int64_t>* visited);

  // Commit helpers (page_store_commit.cpp).
  Status Renumber(CachedPage* page, std::int64_t number);
  Status MovePage(std::int64_t from, std::int64_t to, int size_class);
  Status AssignSlots();
  Status WriteBlock(std::uint64_t offset, const std::uint8_t* block, std::size_t size);
  Status WriteBlock(std::uint64_t offset, const std::vector<std::uint8_t>& block) {
    return WriteBlock(offset, block.data(), block.size());
  }
  void ForgetShadowedBlocks();
  Status FlushFile();
  Status WriteShadow();
  void AdoptHeader(const FileHeader& header);
  void DropChanges();
  Status Recover(const FileHeader& on_disk);
  Status Finalize(FileHeader header);
  Status ReadHeaderFresh(FileHeader* header, bool* empty);
  void SetDiskHeader(const FileHeader& header);  // forgets the quiet header

  std::unique_ptr<PageFile> file_;
  bool writable_;
  StoreOptions options_;
  std::size_t cache_limit_;

  FileHeader header_;       // the current state, with uncommitted changes
  FileHeader disk_header_;  // what offset 0 says the committed state is
  // The header bytes of the last Refresh that found disk_header_ current; equal bytes on the next
  // Refresh need no decoding. Forgotten whenever disk_header_ changes otherwise.
  std::optional<std::array<std::uint8_t, kHeaderSize>> quiet_header_;
  bool header_dirty_ = false;
  bool awaiting_header_ = false;  // opened with header_under_lock and not refreshed yet
  static constexpr std::int64_t kNoRoot = -1;
  std::int64_t root_ = kNoRoot;  // root page number (temporary until the first commit)
  ZoneMap zones_;

  // Cached pages by number.
  NumberedTable<CachedPage> cache_;
  std::vector<std::uint8_t> read_buffer_;  // a page as stored, while Load decodes it
  static constexpr std::size_t kSparePages = 16;
  std::vector<std::unique_ptr<CachedPage>> spare_;  // evicted pages, their memory kept for Load
  // Pages out of the cache whose memory goes back to the allocator a few at a time (TrimCache).
  // A commit or a dropped cache lets go of thousands of pages at once; freed together they leave
  // the allocator thousands of blocks to sort into its bins, a stall of milliseconds billed to
  // whatever asks it for memory next (the next operation, or a caller's own work).
  std::vector<std::unique_ptr<CachedPage>> released_;
  // Leaves Get read in place lately, each in the slot its number picks (a later one takes the
  // slot), so that a leaf in use again is cached; 0: none.
  std::array<std::int64_t, 256> read_in_place_{};
  // Moves with every change of the records as this store sees them: its own puts and erases, a
  // dropped cache (another process committed, a rollback) and every header adopted.
  std::uint64_t records_changed_ = 1;
  static constexpr std::size_t kReleasesPerTrim = 16;
  CachedPage* lru_newest_ = nullptr;                // clean pages, most recent first
  CachedPage* lru_oldest_ = nullptr;
  std::size_t lru_count_ = 0;
  std::size_t lru_bytes_ = 0;                       // their memory (CacheCost)
  std::uint64_t evictions_ = 0;                     // pages dropped from the cache by TrimCache
  std::uint64_t touches_ = 0;
  std::uint64_t serials_ = 0;
  std::map<std::int64_t, CachedPage*> dirty_;
  // Their memory as last counted (DirtyBytes), and when to count it again.
  mutable std::size_t dirty_bytes_ = 0;
  mutable std::size_t dirty_pages_counted_ = 0;
  mutable std::size_t dirty_recount_at_ = 0;
  std::map<std::int64_t, int> freed_;  // slots of removed pages -> their size class
  std::int64_t next_temporary_ = -2;

  // Between the phases of a commit.
  enum class CommitStage {
    kNone,         // no commit under way
    kShadowing,    // phase one is writing; offset 0 still holds the old header
    kMarked,       // the marker header was written at offset 0 (phase one done, or failing late)
    kCopyingHome,  // phase two began: home slots may hold new pages
  };
  CommitStage stage_ = CommitStage::kNone;
  std::optional<FileHeader> recovered_from_;  // an in-flight header a reader recovered in memory
  // The images phase two copies home, kept in one buffer: thousands of page-sized blocks freed
  // together at the end of a commit would leave the allocator sorting them on its next request.
  struct ShadowedBlock {
    std::uint64_t home;
    std::size_t at;  // into shadowed_images_
    std::size_t size;
  };
  std::vector<ShadowedBlock> shadowed_blocks_;
  // The furthest end a shadow area of this open's commits reached (ReleaseShadowTail).
  std::uint64_t shadow_reached_ = 0;
  std::vector<std::uint8_t> shadowed_images_;

  // Changes whenever a finger's path may no longer be the path to its leaf: splits, emptied
  // pages, renumbering, a lowered first separator, a dropped cache. Values are unique in the
  // process, so a finger is never mistaken as taken in another store.
  std::uint64_t shape_ = 0;
  Finger finger_;  // for searches that bring none

  StoreCounters counters_;
};

}  // namespace ordilan::fwf
