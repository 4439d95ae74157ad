#pragma once
// StepString: gives a browse list's vertical thumb a meaning for a string key. It divides the key
// space into 100 steps through a table of 100 entries and maps a key value to the percentile 1..100
// of the steps it has passed (to place the thumb), and a percentile back to the value of its step
// (to jump when the thumb is dropped).
//
// Tables, by LOOKUPMODE:
//   1  surname prefixes, 3 characters each (fixed);
//   2  two-letter steps through the alphabet (fixed);
//   3  100 steps of 4 characters computed by SetBounds between two key values: the characters the
//      CONTROLS flags admit (SORTCHARS, in character-code order) are the digits of a base-N number
//      (N = their count), the two values' first four characters after their shared ROOT are read
//      as such numbers and the steps are spaced evenly between them.
// Both fixed tables are one run of characters (kFixedStepTables): the surname table, then the
// alphabet table.
//
// When a browse calls SetBounds (mode 3 only, NeedBounds()): on the first load of a sort order,
// and whenever that order's range or filter changes, with the free element's values of the first
// and of the last record of the order, in the order's own direction (so for a descending order the
// first value is the higher one). SetBounds also accepts them the other way round.
//
// Ownership: mode 3 owns its table and SORTCHARS, created by Init and released by Kill; REF points
// into the fixed run or into the owned table, so the object is neither copied nor moved. Used from
// the thread of the browse that owns it.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace ordilan {

// CONTROLS flags.
inline constexpr std::uint8_t kStepLetters = 1;
inline constexpr std::uint8_t kStepSpecialCharacters = 2;
inline constexpr std::uint8_t kStepDigits = 4;
inline constexpr std::uint8_t kStepCaseSensitive = 8;
inline constexpr std::uint8_t kStepDescending = 16;

// LOOKUPMODE values.
inline constexpr std::uint8_t kStepSurnameTable = 1;
inline constexpr std::uint8_t kStepAlphabetTable = 2;
inline constexpr std::uint8_t kStepRunTimeTable = 3;

inline constexpr int kStepCount = 100;

// The surname table (300 characters) directly followed by the alphabet table (200 characters).
extern const std::string_view kFixedStepTables;
// The special characters flag 2 admits, in the order they are listed (the percent sign twice;
// 0xA3 is the pound sign of the Windows Western code page).
extern const std::string_view kStepSpecialCharacterList;

class StepString {
 public:
  static constexpr std::size_t kRootLimit = 40;
  static constexpr std::size_t kValueLimit = 80;

  StepString() = default;
  virtual ~StepString() = default;
  StepString(const StepString&) = delete;
  StepString& operator=(const StepString&) = delete;

  // An unknown mode acts as mode 3.
  void Init(std::uint8_t controls, std::uint8_t lookup_mode);

  // Virtual slots, in slot order.
  virtual std::uint8_t PercentFor(std::string_view value);  // 1..100
  virtual std::string ValueFor(int percentile);
  virtual void Kill();
  virtual void SetBounds(std::string_view low, std::string_view high);
  virtual bool NeedBounds();

  // The number of a text in run-time mode (its first four characters read in base N) and back.
  // A number beyond the four digits gives the highest text, a negative one the lowest.
  std::uint64_t TextNumber(std::string_view text) const;
  std::string NumberText(std::int64_t number) const;

  // Fields, in declaration order.
  std::uint8_t CONTROLS = 0;
  std::uint8_t LOOKUPMODE = 0;
  std::string_view REF;  // the step table: 100 entries of TESTLEN characters
  std::string ROOT;      // mode 3: the prefix every key shares; at most kRootLimit characters
  std::unique_ptr<std::string> SORTCHARS;
  std::uint8_t TESTLEN = 0;

 private:
  // Upper-cased unless the case-sensitive flag is set.
  std::string Folded(std::string_view text) const;
  std::string_view Entry(int index) const { return REF.substr(index * TESTLEN, TESTLEN); }

  std::unique_ptr<std::string> run_time_table_;
};

}  // namespace ordilan
