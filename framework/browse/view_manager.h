#pragma once
// ViewManager: drives one VIEW over a primary file for a browse list or a report process. It keeps
// the sort orders (a key, its order text, range limits on the key's leading components, named
// filters), builds the VIEW's ORDER and FILTER texts from the current one, opens the VIEW with
// read-ahead buffering, reads forwards and backwards through the CheckRecord hook, primes new
// records inside the range, and reports every VIEW failure through the primary file's manager:
// id 40 "View Open Error" for opening, ordering, filtering and positioning (the VIEW is then left
// without the filter or order that failed, so it stays usable), id 1 for read errors.
//
// Range limits (LIMITTYPE): 1 current values, 2 single value, 3 low and high bound, 4 values from
// a related file's record. SetRange installs them on the current sort order; each entry is a pair
// of the range variable (left) and the value last applied (right, held by the pair list).
//
// Filter text: the range terms first (`name = literal`, or `name >= low AND name <= high` for the
// bounds of type 3), then each named filter in ID order as "(expression)", all joined by " AND ".
// A string literal is quoted with its quotes doubled and wrapped in UPPER() when the component's
// name is; trailing blanks are cut. A literal above kMaxLiteral or a text above kMaxFilter is
// refused as a whole (id 40, no filter), never cut.
//
// Ownership: ORDER is created by Init unless the caller supplies one (DISPOSEORDER tells which);
// each Ordering owns its filter queue, order text, range list and free-element reference. The VIEW,
// the relation manager and the files are not owned. One manager is used on one thread.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/browse/field_pairs.h"
#include "framework/data/error_manager.h"
#include "storage/dispatcher.h"
#include "storage/view_desc.h"

namespace ordilan {

class FileManager;
class RelationManager;
struct KeyComponent;

struct FilterEntry {
  static constexpr std::size_t kIdLength = 30;
  std::string ID;      // at most kIdLength characters; the queue is sorted by it
  std::string FILTER;  // the expression
};

enum LimitType : std::uint8_t {
  kLimitNone = 0,
  kLimitCurrent = 1,
  kLimitSingle = 2,
  kLimitRange = 3,
  kLimitFile = 4,
};

struct Ordering {
  virtual ~Ordering() = default;

  // Fields, in declaration order.
  std::unique_ptr<std::vector<FilterEntry>> FILTER;  // created on first use
  std::unique_ptr<ValueRef> FREEELEMENT;  // the first key component the range does not fix
  std::uint8_t LIMITTYPE = kLimitNone;
  KeyDesc* MAINKEY = nullptr;
  std::string ORDER;  // the VIEW order text; empty when none
  std::unique_ptr<BufferedFieldPairs> RANGELIST;
};

// The sort orders of a view manager, in the order added; one of them is current.
struct OrderingQueue {
  std::vector<std::unique_ptr<Ordering>> entries;
  std::size_t current = 0;  // 1-based; 0 when there are none

  std::size_t Records() const { return entries.size(); }
  Ordering* Current() const {
    return current == 0 || current > entries.size() ? nullptr : entries[current - 1].get();
  }
};

class ViewManager {
 public:
  static constexpr std::size_t kMaxFilter = 5000;
  static constexpr std::size_t kMaxLiteral = 2000;
  static constexpr std::int32_t kOpenMode = 0x22;
  static constexpr const char* kStandardFilterId = "5 Standard";

  ViewManager() = default;
  virtual ~ViewManager() = default;
  ViewManager(const ViewManager&) = delete;
  ViewManager& operator=(const ViewManager&) = delete;

  // `orders` null: the manager creates and owns its queue. Runs the usage check of the file
  // manager of every file of the VIEW, in the VIEW's file order, up to the first failure, whose
  // level it returns (the file manager has shown it).
  Level Init(ViewDesc& view, RelationManager& primary, OrderingQueue* orders = nullptr);
  // Appends a sort order on `key` (may be null) and returns the number of sort orders. The first
  // one added becomes current.
  std::size_t AddOrdering(KeyDesc* key);
  // Limits the current sort order to the key values in `variables`: for types 1, 2 and 4 one per
  // leading key component; for type 3 one per fixed component, then the low and the high bound of
  // the next component. The values now in the variables become the applied ones, and FREEELEMENT
  // moves to the first free component. False, nothing changed, when the count does not fit the
  // key or the type is unknown. Run InstallFilter (or the browse's reset) to apply it.
  bool SetRange(std::uint8_t limit_type, std::vector<std::unique_ptr<ValueRef>> variables);

  // Virtual slots, in slot order.
  virtual void InstallFilter();
  virtual void InstallOrder();
  virtual bool InstallRange();
  virtual void Close();
  virtual std::string FreeElementName();
  virtual std::size_t FreeElementPosition();
  virtual void Kill();
  virtual Level Next();
  virtual void Open();
  virtual Level Previous();
  virtual void PrepareRecord(bool keep_buffer);
  virtual void Reset(int components);
  virtual void Reset();
  virtual void DefineFilter(std::string_view expression);
  virtual void DefineFilter(std::string_view expression, std::string_view id);
  virtual void DefineOrder(std::string_view text);
  virtual bool ChooseOrdering(std::size_t number);
  // 0 accepts the record, 1 ends the read, anything else skips it.
  virtual int CheckRecord() { return 0; }

  // The filter text the current sort order gives; false (text empty) when it would exceed a
  // limit.
  bool BuildFilterText(std::string& text) const;
  // The order text of `key` from component `first` (1-based) on.
  std::string OrderTextOf(KeyDesc& key, std::size_t first = 1) const;
  // The current sort order; null before the first AddOrdering.
  Ordering* CurrentOrdering() const { return ORDER == nullptr ? nullptr : ORDER->Current(); }
  FileManager& PrimaryFile() const;
  // One read batch over the VIEW's files (none before Init), for a run of reads that belong
  // together: a page of a list, a report's time slice. Never kept across a wait for the user.
  ReadBatch ReadingRun() const;
  std::vector<FileDesc*> ViewFiles() const;  // the VIEW's files; none before Init

  // Fields, in declaration order.
  std::uint8_t DISPOSEORDER = 0;
  std::uint8_t OPENED = 0;
  OrderingQueue* ORDER = nullptr;
  std::uint16_t PAGESAHEAD = 0;
  std::uint16_t PAGESBEHIND = 2;
  std::uint16_t PAGESIZE = 20;
  RelationManager* PRIMARY = nullptr;
  std::uint16_t TIMEOUT = 60;
  ViewDesc* VIEW = nullptr;

 protected:
  // Appends `entry` as a sort order on `key`; derived managers pass their own kind of entry.
  std::size_t AddOrdering(std::unique_ptr<Ordering> entry, KeyDesc* key);
  // The key components of `key` as the key's file manager registered them (computed the same way
  // when it did not).
  std::vector<KeyComponent> ComponentsOf(KeyDesc& key) const;
  // Shows id 40 through the primary file's manager.
  void ThrowViewError();

 private:
  Level Read(bool forward);
  std::unique_ptr<OrderingQueue> owned_orders_;
};

}  // namespace ordilan
