#pragma once
// IniManager: named settings in a private-profile file ("ordilan.INI"), plus a register of
// "sectors": the (family, item, type) triples under which other framework parts stored groups of
// settings, so that they can list what they stored earlier. The register lives in the file itself,
// as a list (below) under base key "Sectors" in section "__Dont_Touch_Me__"; Init reads it and Kill
// writes it back. Every WriteValue reaches the file at once.
//
// Lists in the file: the base key holds the element count n; keys base "_" 1 .. base "_" n hold
// the elements, each the element's fields joined with ",". A field holding "," therefore reads
// back as two parts. Keys left over from a longer earlier list stay; the count bounds the reading.
//
// A sector travels as one string: family "$" item "$$" type.
//
// Reads never fail: an absent key reads "---Unknown---" (a number read from it is 0). A read gives
// at most 1000 characters. Ownership: SECTORS is created by Init and released by Kill. Used from
// one thread.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ordilan {

class ValueRef;
class Queue;

struct SectorEntry {
  std::string FAMILY;  // each at most kSectorPartLimit characters
  std::string ITEM;
  std::string TYPE;
  friend bool operator==(const SectorEntry&, const SectorEntry&) = default;
  friend auto operator<=>(const SectorEntry&, const SectorEntry&) = default;
};

class IniManager {
 public:
  static constexpr std::string_view kUnknownValue = "---Unknown---";
  static constexpr std::string_view kRegisterSection = "__Dont_Touch_Me__";
  static constexpr std::string_view kRegisterKey = "Sectors";
  static constexpr std::size_t kFileNameLimit = 260;
  static constexpr std::size_t kReadLimit = 1000;
  static constexpr std::size_t kSectorPartLimit = 99;

  IniManager() = default;
  virtual ~IniManager() = default;
  IniManager(const IniManager&) = delete;
  IniManager& operator=(const IniManager&) = delete;

  // An empty name addresses the user profile instead of a private file.
  void Init(std::string_view file_name);
  // Writes the register; does nothing when not initialised.
  void Kill();

  // Virtual slots, in slot order: both empty here.
  // Runs at the end of Init, before the register is read.
  virtual void InitHook() {}
  // The program calls it just before Kill.
  virtual void ClosingHook() {}

  std::string ReadValue(std::string_view section, std::string_view key) const;
  // The write's success (a settings write that fails loses nothing else).
  bool WriteValue(std::string_view section, std::string_view key, std::string_view value);
  // The n-th (1-based) comma-separated part of the value, untrimmed; empty past the last part.
  std::string ReadPart(std::string_view section, std::string_view key, int n) const;
  // Appends the list stored under `key` to `queue`: each element sets `first` (and `second`,
  // `third` when given; they refer to fields of the queue's entry buffer) from its parts 1, 2, 3.
  void ReadList(std::string_view section, std::string_view key, Queue& queue, ValueRef& first,
                ValueRef* second = nullptr, ValueRef* third = nullptr) const;
  // Writes `elements` (each already joined with ",") as a list under `key`.
  bool WriteList(std::string_view section, std::string_view key,
                 const std::vector<std::string>& elements);

  void AddSector(std::string_view sector);
  // The register entries matching family, item and type; a blank argument matches anything.
  std::vector<SectorEntry> ListSectors(std::string_view family, std::string_view item,
                                       std::string_view type) const;

  // Fields, in declaration order.
  std::string FILENAME;
  std::unique_ptr<std::vector<SectorEntry>> SECTORS;

 private:
  // Elements in the file; bounded by the keys the section really holds, so a damaged count
  // cannot make a read run on for billions of absent keys.
  int ListLength(std::string_view section, std::string_view key) const;
  static std::string ElementKey(std::string_view key, int index);
  void AddSectorEntry(SectorEntry entry);
};

// The part `n` (1-based) of a comma-separated text; empty when there are fewer parts.
std::string CommaPart(std::string_view text, int n);

}  // namespace ordilan
