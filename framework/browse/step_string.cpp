/*
 * Maps string key values of a browse's sort order to thumb percentiles 1..100 and back, through a
 * table of 100 steps that Init picks: a slice of the fixed run kFixedStepTables, or an owned table
 * that SetBounds fills between two key values. Init must come first, because it sets CONTROLS,
 * TESTLEN and REF, which every other method reads. In run-time mode the table holds only blanks
 * until SetBounds runs. PercentFor counts the entries a value has passed, and ValueFor returns
 * ROOT plus one entry; TextNumber and NumberText convert between four characters and a base-N
 * number whose digits are SORTCHARS.
 */
#include "framework/browse/step_string.h"

#include <algorithm>

#include "runtime/char_tables.h"
#include "runtime/strings.h"

namespace ordilan {

const std::string_view kFixedStepTables =
    // Surname table: 100 entries of 3 characters.
    "   ALBAMEARNBAKBATBENBIABOBBRABROBUACACCARCENCHRCOECONCORCRU"
    "DASDELDIADONDURELDEVEFELFISFLOFREFUTGARGIBGOLGOSGREGUTHAMHEM"
    "HOBHOTINGJASJONKAGKEAKIRKORKYOLATLEOLIGLOUMACMAQMARMAUMCKMER"
    "MILMONMORNATNOLOKEPAGPAUPETPINPORPULRAUREYROBROSRUBSALSCASCH"
    "SCRSHASIGSKISNASOUSTESTISUNTAYTIRTUCVANWACWASWEIWIEWIMWOLYOR"
    // Alphabet table: 100 entries of 2 characters.
    "  AFANATB BFBNBTC CFCNCTD DFDNDTE EFENET"
    "F FFFNFTG GFGNGTH HFHNHTI IFINITJ JFJNJT"
    "K KFKNKTL LFLNLTM MFMNMTN NFNNNTO OFONOT"
    "P PFPNPTQ QNR RFRNRTS SFSNSTT TFTNTTU UF"
    "UNUTV VFVNVTW WFWNWTX XFXNXTY YFYNYTZ ZN";

const std::string_view kStepSpecialCharacterList = "`!\"\xA3$%%^&*()'-=_+][#;~@:/.,?\\| ";

namespace {

// Sizes of the two fixed tables inside kFixedStepTables, so the alphabet table starts at offset
// 300.
constexpr std::size_t kSurnameLength = 300;
constexpr std::size_t kAlphabetLength = 200;
constexpr std::size_t kRunTimeEntryLength = 4;

// Upper-case letters need only the letters flag. Lower-case ones also need the case-sensitive
// flag, since otherwise values are upper-cased before they are read. Which codes count as letters
// depends on the current character tables.
bool Admitted(std::uint8_t controls, unsigned char c) {
  if ((controls & kStepSpecialCharacters) != 0 &&
      kStepSpecialCharacterList.find(static_cast<char>(c)) != std::string_view::npos) {
    return true;
  }
  if ((controls & kStepDigits) != 0 && c >= '0' && c <= '9') return true;
  if ((controls & kStepLetters) != 0) {
    const std::uint8_t class_bits = CurrentCharTables().char_class[c];
    if ((class_bits & kCharUpper) != 0) return true;
    if ((controls & kStepCaseSensitive) != 0 && (class_bits & kCharLower) != 0) return true;
  }
  return false;
}

std::string_view WithoutTrailingBlanks(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

}  // namespace

// Each call drops ROOT, the owned table and SORTCHARS before anything else, so one object can be
// switched from mode to mode.
void StepString::Init(std::uint8_t controls, std::uint8_t lookup_mode) {
  CONTROLS = controls;
  LOOKUPMODE = lookup_mode;
  ROOT.clear();
  run_time_table_.reset();
  SORTCHARS.reset();
  switch (lookup_mode) {
    case kStepSurnameTable:
      REF = kFixedStepTables.substr(0, kSurnameLength);
      TESTLEN = 3;
      break;
    case kStepAlphabetTable:
      REF = kFixedStepTables.substr(kSurnameLength, kAlphabetLength);
      TESTLEN = 2;
      break;
    default: {
      LOOKUPMODE = kStepRunTimeTable;
      TESTLEN = kRunTimeEntryLength;
      // REF views this owned string of 400 blanks. SetBounds only overwrites entries with text of
      // the same length, so the view keeps covering all 400 characters.
      run_time_table_ = std::make_unique<std::string>(kStepCount * kRunTimeEntryLength, ' ');
      REF = *run_time_table_;
      SORTCHARS = std::make_unique<std::string>();
      // Codes are scanned in ascending order, so a digit's value follows its character code; code
      // 0 is never admitted.
      for (int code = 1; code <= 255; ++code) {
        if (Admitted(controls, static_cast<unsigned char>(code))) {
          SORTCHARS->push_back(static_cast<char>(code));
        }
      }
      break;
    }
  }
}

void StepString::Kill() {
  REF = {};
  run_time_table_.reset();
  SORTCHARS.reset();
  ROOT.clear();
}

bool StepString::NeedBounds() { return LOOKUPMODE == kStepRunTimeTable; }

std::string StepString::Folded(std::string_view text) const {
  return (CONTROLS & kStepCaseSensitive) != 0 ? std::string(text) : Upper(text);
}

std::uint8_t StepString::PercentFor(std::string_view value) {
  std::string text = Folded(value.substr(0, std::min(value.size(), kValueLimit)));
  int passed = 0;
  bool decided = false;
  if (LOOKUPMODE == kStepRunTimeTable && !ROOT.empty()) {
    // A value outside the root's range lies before the first step or after the last.
    const int against_root = CompareStrings(std::string_view(text).substr(0, ROOT.size()), ROOT);
    if (against_root != 0) {
      // Example with ROOT "SM": "SAND" compares below and passes no step, and "TAYLOR" compares
      // above and passes all 100. Otherwise the root is stripped and TESTLEN + 1 characters are
      // kept.
      passed = against_root < 0 ? 0 : kStepCount;
      decided = true;
    } else {
      text = text.size() > ROOT.size() ? text.substr(ROOT.size(), TESTLEN + 1) : std::string();
    }
  }
  // Without a full table, for example before Init, no entry is counted. An entry equal to the text
  // counts as passed. Example: "ALBERT" in the surname table passes entries 0 and 1 and stops at
  // "AME", giving 2.
  if (!decided && TESTLEN > 0 && REF.size() >= static_cast<std::size_t>(kStepCount) * TESTLEN) {
    while (passed < kStepCount && CompareStrings(Entry(passed), text) <= 0) ++passed;
  }
  if ((CONTROLS & kStepDescending) != 0) passed = kStepCount - passed;
  // A value that passes no entry still reports 1, which keeps the result within 1..100.
  return static_cast<std::uint8_t>(std::max(passed, 1));
}

std::string StepString::ValueFor(int percentile) {
  // After the descending flip, percentile p names entry p - 1, and 0 is treated as 1. Example,
  // descending: 98 becomes 2 and gives entry 1, and 0 becomes 100 and gives the last entry.
  percentile = std::clamp(percentile, 0, kStepCount);
  if ((CONTROLS & kStepDescending) != 0) percentile = kStepCount - percentile;
  if (percentile == 0) percentile = 1;
  if (TESTLEN == 0 || REF.size() < static_cast<std::size_t>(kStepCount) * TESTLEN) return ROOT;
  return ROOT + std::string(Entry(percentile - 1));
}

std::uint64_t StepString::TextNumber(std::string_view text) const {
  // Missing positions and characters outside SORTCHARS read as digit 0. Example in base 10: "12"
  // reads as 1200 and "9x9" as 9090. With at most 255 digits, 255^4 fits in 64 bits.
  const std::string folded = Folded(text.substr(0, std::min(text.size(), kRunTimeEntryLength)));
  const std::string_view digits = SORTCHARS ? std::string_view(*SORTCHARS) : std::string_view();
  const std::uint64_t base = digits.size();
  std::uint64_t number = 0;
  for (std::size_t i = 0; i < kRunTimeEntryLength; ++i) {
    const std::size_t found = i < folded.size() ? digits.find(folded[i]) : std::string_view::npos;
    number = number * base + (found == std::string_view::npos ? 0 : found);
  }
  return number;
}

std::string StepString::NumberText(std::int64_t number) const {
  const std::string_view digits = SORTCHARS ? std::string_view(*SORTCHARS) : std::string_view();
  if (digits.empty()) return std::string(kRunTimeEntryLength, ' ');
  const std::uint64_t base = digits.size();
  std::uint64_t highest = 1;
  for (std::size_t i = 0; i < kRunTimeEntryLength; ++i) highest *= base;
  // Clamping to 0..N^4 - 1 keeps the result at four valid digits. In base 10, 10000 gives "9999"
  // and -5 gives "0000".
  const std::uint64_t value =
      number < 0 ? 0 : std::min<std::uint64_t>(static_cast<std::uint64_t>(number), highest - 1);
  std::string text(kRunTimeEntryLength, digits.front());
  std::uint64_t rest = value;
  for (std::size_t i = kRunTimeEntryLength; i-- > 0;) {
    text[i] = digits[rest % base];
    rest /= base;
  }
  return text;
}

// Only mode 3 has a table to fill.
void StepString::SetBounds(std::string_view low, std::string_view high) {
  if (!run_time_table_) return;
  const std::string first = Folded(WithoutTrailingBlanks(low));
  const std::string last = Folded(WithoutTrailingBlanks(high));
  std::size_t shared = 0;
  const std::size_t limit = std::min({first.size(), last.size(), kRootLimit});
  while (shared < limit && first[shared] == last[shared]) ++shared;
  ROOT = first.substr(0, shared);
  auto padded = [&](const std::string& text) {
    std::string rest = text.substr(shared, kRunTimeEntryLength);
    rest.resize(kRunTimeEntryLength, ' ');
    return rest;
  };
  const std::uint64_t a = TextNumber(padded(first));
  const std::uint64_t b = TextNumber(padded(last));
  // The table always ascends; a descending order fills it from its top, so that the reversed
  // percentiles of PercentFor and ValueFor run with the order.
  const std::int64_t lowest = static_cast<std::int64_t>(std::min(a, b));
  const std::int64_t highest = static_cast<std::int64_t>(std::max(a, b));
  // Because of integer division, the last ascending entry is lowest + 99 * step, at or below
  // highest. When the numbers differ by less than 100, step is 0 and all entries are equal.
  const std::int64_t step = (highest - lowest) / kStepCount;
  const bool descending = (CONTROLS & kStepDescending) != 0;
  std::string& table = *run_time_table_;
  for (int i = 0; i < kStepCount; ++i) {
    const int entry = descending ? kStepCount - 1 - i : i;
    const std::int64_t number = descending ? highest - i * step : lowest + i * step;
    table.replace(static_cast<std::size_t>(entry) * kRunTimeEntryLength, kRunTimeEntryLength,
                  NumberText(number));
  }
}

}  // namespace ordilan
