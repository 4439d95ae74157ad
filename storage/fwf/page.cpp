/*
 * Holds a B-tree page in memory and converts it to and from its stored form. A Page keeps its
 * record bytes in one append-only buffer addressed by the offsets in entries_, with child page
 * numbers kept alongside at interior levels. Replaced and erased records become garbage, which
 * Squeeze compacts once it exceeds half the buffer. size_bound_ sums the RecordCost of live
 * records for split decisions and is stored in the page header as a sizing hint. EncodePage writes
 * the header, the child numbers and a prefix-shared record stream, packed only when that lowers
 * the size class; DecodePage checks each step while rebuilding.
 */
#include "storage/fwf/page.h"

#include <algorithm>
#include <cstring>

#include "storage/fwf/corruption.h"
#include "storage/fwf/packing.h"

namespace ordilan::fwf {
namespace {

// Flag bits of a record's lead byte; the low six bits carry the shared prefix length, which is why
// kMaxShared is 63.
constexpr std::uint8_t kNewLength = 0x80;
constexpr std::uint8_t kNewHeaderLength = 0x40;
constexpr std::size_t kMaxShared = 63;

// Sets an empty vector's capacity to `wanted` exactly; a vector holding elements only grows.
template <typename T>
void FitCapacity(std::vector<T>& buffer, std::size_t wanted) {
  // reserve on a vector holding elements can only grow its capacity.
  if (!buffer.empty()) {
    buffer.reserve(wanted);
  } else if (buffer.capacity() != wanted) {
    // An empty vector is swapped for a fresh one reserved to `wanted`, which drops memory left
    // over from a larger page decoded earlier.
    std::vector<T> fitted;
    fitted.reserve(wanted);
    buffer.swap(fitted);
  }
}

// Rounds up to a multiple of `step`; for example, RoundUp(70, 64) is 128.
std::size_t RoundUp(std::size_t value, std::size_t step) { return (value + step - 1) / step * step; }

// The first eight bytes of `header`, zero-padded, as a number that orders as the bytes do: a
// lower lead means a lower header, and equal leads leave the order to the bytes that follow.
std::uint64_t LeadOf(std::string_view header) {
  std::uint8_t bytes[8] = {};
  if (!header.empty()) std::memcpy(bytes, header.data(), std::min<std::size_t>(header.size(), 8));
  std::uint64_t lead;
  std::memcpy(&lead, bytes, 8);
  // Swapping to big-endian makes a numeric comparison of leads agree with comparing the bytes in
  // order.
  if constexpr (std::endian::native == std::endian::little) lead = __builtin_bswap64(lead);
  return lead;
}

}  // namespace

void Page::Reserve(std::size_t bytes, std::size_t records) {
  FitCapacity(bytes_, RoundUp(bytes, 64));
  FitCapacity(entries_, RoundUp(records, 8));
  // Leaf pages have no children, so their child vector gets no capacity.
  FitCapacity(children_, level_ > 0 ? RoundUp(records, 8) : 0);
  FitCapacity(leads_, 0);  // built to the page's own size by its first search
}

std::size_t Page::LowerBound(std::string_view header) const {
  std::size_t low = 0, high = entries_.size();
  while (low < high) {
    std::size_t mid = (low + high) / 2;
    // Binary search for the first entry whose header is not below `header`; it yields size() when
    // every header is lower.
    if (CompareHeaders(Header(mid), header) < 0) {
      low = mid + 1;
    } else {
      high = mid;
    }
  }
  return low;
}

void Page::PrepareSearch() const {
  // Leaves skip the leads; ChildFor compares whole headers at level 0.
  if (level_ == 0 || leads_ready_) return;
  leads_.resize(entries_.size());
  for (std::size_t i = 0; i < entries_.size(); ++i) leads_[i] = LeadOf(Header(i));
  leads_ready_ = true;
}

std::size_t Page::ChildFor(std::string_view header) const {
  PrepareSearch();
  const std::uint64_t lead = LeadOf(header);
  // The first separator above `header`, minus one.
  std::size_t low = 0, high = entries_.size();
  while (low < high) {
    std::size_t mid = (low + high) / 2;
    // The leads cover only the first eight bytes, so equal leads fall back to a full header
    // comparison.
    const bool not_above =
        level_ > 0 ? leads_[mid] < lead || (leads_[mid] == lead &&
                                            CompareHeaders(Header(mid), header) <= 0)
                   : CompareHeaders(Header(mid), header) <= 0;
    if (not_above) {
      low = mid + 1;
    } else {
      high = mid;
    }
  }
  // Example: with separators s0 < s1 < s2 and a header between s1 and s2, low ends at 2 and child
  // 1 is chosen. A header below s0 also maps to child 0.
  return low == 0 ? 0 : low - 1;
}

void Page::Insert(std::size_t at, std::string_view record, std::uint16_t header_length,
                  std::int64_t child) {
  // Any change to the entries makes the cached leads stale; the next ChildFor rebuilds them.
  leads_ready_ = false;
  Entry entry{static_cast<std::uint32_t>(bytes_.size()), static_cast<std::uint16_t>(record.size()),
              header_length};
  // The bytes always go at the buffer's end; only entries_ holds the records' order.
  bytes_.insert(bytes_.end(), record.begin(), record.end());
  entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(at), entry);
  if (level_ > 0) children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(at), child);
  size_bound_ += RecordCost(record.size());
}

void Page::AppendSharing(std::size_t shared, std::string_view rest, std::uint16_t header_length,
                         std::int64_t child) {
  leads_ready_ = false;
  const std::size_t offset = bytes_.size();
  const std::size_t from = entries_.empty() ? 0 : entries_.back().offset;
  const std::size_t length = shared + rest.size();
  bytes_.resize(offset + length);  // offsets, not pointers: the buffer may move
  // The previous record's first `shared` bytes are copied within the same buffer after the resize,
  // so the source address is the current one.
  std::memmove(bytes_.data() + offset, bytes_.data() + from, shared);
  std::memcpy(bytes_.data() + offset + shared, rest.data(), rest.size());
  entries_.push_back(
      Entry{static_cast<std::uint32_t>(offset), static_cast<std::uint16_t>(length), header_length});
  if (level_ > 0) children_.push_back(child);
  size_bound_ += RecordCost(length);
}

void Page::Replace(std::size_t at, std::string_view record, std::uint16_t header_length) {
  leads_ready_ = false;
  Entry& entry = entries_[at];
  size_bound_ -= RecordCost(entry.length);
  // The old bytes stay in the buffer as garbage until Squeeze.
  garbage_ += entry.length;
  entry = Entry{static_cast<std::uint32_t>(bytes_.size()),
                static_cast<std::uint16_t>(record.size()), header_length};
  bytes_.insert(bytes_.end(), record.begin(), record.end());
  size_bound_ += RecordCost(record.size());
  if (garbage_ > bytes_.size() / 2) Squeeze();
}

void Page::Erase(std::size_t at) {
  leads_ready_ = false;
  size_bound_ -= RecordCost(entries_[at].length);
  garbage_ += entries_[at].length;
  entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(at));
  if (level_ > 0) children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(at));
  if (garbage_ > bytes_.size() / 2) Squeeze();
}

void Page::MoveTail(std::size_t from, Page* other) {
  for (std::size_t i = from; i < entries_.size(); ++i) {
    // Copies each record, in order, to the end of `other`, then erases from the back so that no
    // entry has to shift.
    other->Insert(other->size(), Record(i), entries_[i].header_length,
                  level_ > 0 ? children_[i] : 0);
  }
  while (entries_.size() > from) Erase(entries_.size() - 1);
}

void Page::TakeAll(Page* other) {
  // Moves all of other's records into a fresh page of other's level and replaces this page with
  // it; `other` is left with no entries.
  Page taken(other->level_);
  other->MoveTail(0, &taken);
  *this = std::move(taken);
}

bool Page::NeedsSplit() const {
  // A page splits when its bound passes the large limit, or passes the smaller limit while holding
  // many records.
  return size_bound_ > kSplitBound ||
         (size_bound_ > kSmallSplitBound && entries_.size() > kSmallSplitRecords);
}

void Page::Squeeze() {
  std::vector<std::uint8_t> packed;
  // Rewrites only the live records, in entry order, and repoints each offset at its new place.
  packed.reserve(bytes_.size() - garbage_);
  for (Entry& entry : entries_) {
    const std::uint32_t offset = static_cast<std::uint32_t>(packed.size());
    packed.insert(packed.end(), bytes_.begin() + entry.offset,
                  bytes_.begin() + entry.offset + entry.length);
    entry.offset = offset;
  }
  bytes_ = std::move(packed);
  garbage_ = 0;
}

void EncodeRecordStream(const Page& page, std::vector<std::uint8_t>* out) {
  std::string_view previous;
  std::uint16_t previous_header_length = 0;
  for (std::size_t i = 0; i < page.size(); ++i) {
    const std::string_view record = page.Record(i);
    const std::uint16_t header_length = page.HeaderLength(i);
    std::uint8_t flags = 0;
    std::size_t shared = 0;
    if (i == 0) {
      // The first record always writes both lengths and shares nothing; DecodePage rejects any
      // page that does otherwise.
      flags = kNewLength | kNewHeaderLength;
    } else {
      if (record.size() != previous.size()) flags |= kNewLength;
      if (header_length != previous_header_length) flags |= kNewHeaderLength;
      // Example: after "apple", the record "apply" shares 4 bytes, so only "y" is written. Sharing
      // is capped so the count fits in six bits.
      const std::size_t limit = std::min({kMaxShared, record.size(), previous.size()});
      while (shared < limit && record[shared] == previous[shared]) ++shared;
    }
    out->push_back(static_cast<std::uint8_t>(flags | shared));
    std::uint8_t field[2];
    if (flags & kNewLength) {
      Put16(field, static_cast<std::uint16_t>(record.size()));
      out->insert(out->end(), field, field + 2);
    }
    if (flags & kNewHeaderLength) {
      Put16(field, header_length);
      out->insert(out->end(), field, field + 2);
    }
    out->insert(out->end(), record.begin() + static_cast<std::ptrdiff_t>(shared), record.end());
    previous = record;
    previous_header_length = header_length;
  }
}

Status EncodePage(const Page& page, std::uint32_t home_offset, std::vector<std::uint8_t>* out) {
  // Interior pages store a 4-byte child number per record between the header and the stream.
  const std::size_t prefix = kPageHeaderSize + (page.is_leaf() ? 0 : 4 * page.size());
  std::vector<std::uint8_t> stream;
  stream.reserve(page.SizeBound());
  EncodeRecordStream(page, &stream);
  const std::size_t unpacked_size = prefix + stream.size();
  // The unpacked page must fit within the page's own size bound; a larger result is reported as
  // corrupt.
  if (unpacked_size > page.SizeBound()) return Status::Corrupt(kCheckSizeBound);

  std::vector<std::uint8_t> packed = Pack(stream.data(), stream.size());
  // Pages occupy whole size classes, so the packed form is kept only when it moves the page to a
  // smaller class.
  const bool use_packed =
      !packed.empty() && SizeClassOf(prefix + packed.size()) < SizeClassOf(unpacked_size);
  const std::vector<std::uint8_t>& body = use_packed ? packed : stream;
  const std::size_t stored_size = prefix + body.size();
  if (stored_size > kMaxPageSize) return Status::Corrupt(kCheckPageTooLarge);

  PageHeader header;
  header.home_offset = home_offset;
  header.stored_size = static_cast<std::uint16_t>(stored_size);
  header.unpacked_size = static_cast<std::uint16_t>(unpacked_size);
  // Clamped to what the 16-bit header field can hold.
  header.size_bound = static_cast<std::uint16_t>(std::min<std::size_t>(page.SizeBound(), 0xFFFF));
  header.record_count = static_cast<std::uint16_t>(page.size());
  header.level = page.level();

  // The output fills the whole size class, padded with kPadByte past the body.
  out->assign(static_cast<std::size_t>(SizeClassOf(stored_size)) * kUnit, kPadByte);
  EncodePageHeader(header, out->data());
  for (std::size_t i = 0; i < page.size() && !page.is_leaf(); ++i) {
    Put32(out->data() + kPageHeaderSize + 4 * i, static_cast<std::uint32_t>(page.Child(i)));
  }
  std::memcpy(out->data() + prefix, body.data(), body.size());
  return Status::Ok();
}

Status DecodePage(const std::uint8_t* in, std::size_t size, Page* page) {
  if (size < kPageHeaderSize) return Status::Corrupt(kCheckShortPageRead);
  const PageHeader header = DecodePageHeader(in);
  // The read size must equal the size class of the stored size, neither more nor less.
  if (static_cast<std::size_t>(SizeClassOf(header.stored_size)) * kUnit != size) {
    return Status::Corrupt(kCheckPageSizeClass);
  }
  const std::size_t prefix = kPageHeaderSize + (header.level == 0 ? 0 : 4u * header.record_count);
  // A stored size below the unpacked size marks a packed stream; a larger one is invalid.
  if (header.stored_size < prefix || header.unpacked_size < prefix ||
      header.stored_size > header.unpacked_size) {
    return Status::Corrupt(kCheckPageHeader);
  }
  const std::uint8_t* stream = in + prefix;
  std::size_t stream_size = header.unpacked_size - prefix;
  // The stream may point into this per-thread buffer until the next DecodePage call on the same
  // thread.
  thread_local std::vector<std::uint8_t> unpacked;  // kept between pages: no allocation each time
  if (header.stored_size < header.unpacked_size) {
    FWF_RETURN_IF_ERROR(Unpack(in + prefix, header.stored_size - prefix, stream_size, &unpacked));
    stream = unpacked.data();
  }

  Page& decoded = *page;
  decoded.Clear(header.level);  // keeps the memory of a page used before
  // The stored size bound, less what it adds per record and page, is the records' whole bytes
  // (shared prefixes included) when it is right; it is only a hint, and the buffer grows past it.
  const std::size_t added =
      kPageHeaderSize + header.record_count * (header.level == 0 ? std::size_t{5} : 9);
  decoded.Reserve(header.size_bound > added ? header.size_bound - added : stream_size,
                  header.record_count);
  std::size_t previous_length = 0;
  std::size_t pos = 0;
  std::uint16_t length = 0, header_length = 0;
  for (std::size_t i = 0; i < header.record_count; ++i) {
    if (pos >= stream_size) return Status::Corrupt(kCheckStreamLength);
    const std::uint8_t flags = stream[pos++];
    const std::size_t shared = flags & kMaxShared;
    if (i == 0 && ((flags & (kNewLength | kNewHeaderLength)) != (kNewLength | kNewHeaderLength) ||
                   shared != 0)) {
      return Status::Corrupt(kCheckStreamLength);
    }
    for (std::uint8_t bit : {kNewLength, kNewHeaderLength}) {
      if (!(flags & bit)) continue;
      if (stream_size - pos < 2) return Status::Corrupt(kCheckStreamLength);
      (bit == kNewLength ? length : header_length) = Get16(stream + pos);
      pos += 2;
    }
    // The header must fit inside its record, and the shared prefix must fit within both this
    // record and the previous one.
    if (header_length > length || shared > length || shared > previous_length) {
      return Status::Corrupt(kCheckStreamLength);
    }
    const std::size_t rest = length - shared;
    if (stream_size - pos < rest) return Status::Corrupt(kCheckStreamLength);
    const std::int64_t child =
        header.level == 0 ? 0 : static_cast<std::int64_t>(Get32(in + kPageHeaderSize + 4 * i));
    decoded.AppendSharing(shared, {reinterpret_cast<const char*>(stream + pos), rest},
                          header_length, child);
    pos += rest;
    previous_length = length;
    // Headers must ascend strictly; a duplicate or out-of-order header is reported as corrupt.
    if (i > 0 && CompareHeaders(decoded.Header(i - 1), decoded.Header(i)) >= 0) {
      return Status::Corrupt(kCheckStreamLength);
    }
  }
  // Leftover stream bytes after the last record are also reported as corrupt.
  if (pos != stream_size) return Status::Corrupt(kCheckStreamLength);
  return Status::Ok();
}

}  // namespace ordilan::fwf
