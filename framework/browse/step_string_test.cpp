/*
 * Checks StepString against fixed expectations. Covered are the layout of the fixed run and of the
 * special-character list, what Init sets in each mode, and PercentFor and ValueFor on the fixed
 * tables, including clamping and the descending flag. Run-time mode is covered after SetBounds,
 * from ROOT and the table to the base-N conversions. The last test checks that PercentFor of
 * ValueFor never falls as the percentile rises.
 */
#include "framework/browse/step_string.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ordilan {
namespace {

// The surname table entry by entry, as listed for the product (entry 0 is three blanks).
const std::vector<std::string> kSurnames = {
    "   ", "ALB", "AME", "ARN", "BAK", "BAT", "BEN", "BIA", "BOB", "BRA", "BRO", "BUA", "CAC",
    "CAR", "CEN", "CHR", "COE", "CON", "COR", "CRU", "DAS", "DEL", "DIA", "DON", "DUR", "ELD",
    "EVE", "FEL", "FIS", "FLO", "FRE", "FUT", "GAR", "GIB", "GOL", "GOS", "GRE", "GUT", "HAM",
    "HEM", "HOB", "HOT", "ING", "JAS", "JON", "KAG", "KEA", "KIR", "KOR", "KYO", "LAT", "LEO",
    "LIG", "LOU", "MAC", "MAQ", "MAR", "MAU", "MCK", "MER", "MIL", "MON", "MOR", "NAT", "NOL",
    "OKE", "PAG", "PAU", "PET", "PIN", "POR", "PUL", "RAU", "REY", "ROB", "ROS", "RUB", "SAL",
    "SCA", "SCH", "SCR", "SHA", "SIG", "SKI", "SNA", "SOU", "STE", "STI", "SUN", "TAY", "TIR",
    "TUC", "VAN", "WAC", "WAS", "WEI", "WIE", "WIM", "WOL", "YOR"};

// The alphabet table built from its rule: blanks, AF AN AT, B..P by four, Q and QN, R..Y by four,
// Z and ZN.
std::vector<std::string> AlphabetEntries() {
  std::vector<std::string> entries = {"  ", "AF", "AN", "AT"};
  auto by_four = [&](char from, char to) {
    for (char c = from; c <= to; ++c) {
      for (const char second : {' ', 'F', 'N', 'T'}) entries.push_back({c, second});
    }
  };
  // The rule gives 4 entries for A, 15 letters B..P times 4 = 60, 2 for Q, 8 letters R..Y times 4
  // = 32 and 2 for Z: 100 in all.
  by_four('B', 'P');
  entries.insert(entries.end(), {"Q ", "QN"});
  by_four('R', 'Y');
  entries.insert(entries.end(), {"Z ", "ZN"});
  return entries;
}

TEST(StepStringTables, FixedRunIsTheSurnameTableThenTheAlphabetTableEntryByEntry) {
  ASSERT_EQ(kSurnames.size(), 100u);
  const std::vector<std::string> alphabet = AlphabetEntries();
  ASSERT_EQ(alphabet.size(), 100u);
  // 300 surname characters plus 200 alphabet characters.
  ASSERT_EQ(kFixedStepTables.size(), 500u);
  for (std::size_t i = 0; i < 100; ++i) {
    // Surname entry i starts at i * 3, alphabet entry i at 300 + i * 2.
    EXPECT_EQ(kFixedStepTables.substr(i * 3, 3), kSurnames[i]) << "surname entry " << i;
    EXPECT_EQ(kFixedStepTables.substr(300 + i * 2, 2), alphabet[i]) << "alphabet entry " << i;
  }
}

TEST(StepStringTables, SpecialCharactersInTheirListedOrder) {
  // 31 characters, with the percent sign listed twice.
  const std::string expected = {'`', '!',  '"', '\xA3', '$', '%', '%',  '^', '&', '*', '(',
                                ')', '\'', '-', '=',    '_', '+', ']',  '[', '#', ';', '~',
                                '@', ':',  '/', '.',    ',', '?', '\\', '|', ' '};
  EXPECT_EQ(expected.size(), 31u);
  EXPECT_EQ(std::string(kStepSpecialCharacterList), expected);
}

// Controls 5 admits letters and digits. The fixed modes take their tables from the fixed run and
// build no SORTCHARS.
TEST(StepStringInit, ModesPointAtTheirTablesAndBuildSortChars) {
  StepString step;
  step.Init(5, kStepSurnameTable);
  EXPECT_EQ(step.TESTLEN, 3);
  EXPECT_EQ(step.REF.size(), 300u);
  EXPECT_FALSE(step.NeedBounds());
  EXPECT_EQ(step.SORTCHARS, nullptr);

  step.Init(5, kStepAlphabetTable);
  EXPECT_EQ(step.TESTLEN, 2);
  EXPECT_EQ(step.REF, kFixedStepTables.substr(300));
  EXPECT_FALSE(step.NeedBounds());

  const struct {
    std::uint8_t controls;
    std::string sort_chars;
  } cases[] = {
      {kStepLetters | kStepDigits, "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"},
      {kStepLetters | kStepCaseSensitive, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"},
      {kStepDigits, "0123456789"},
      {kStepSpecialCharacters, " !\"#$%&'()*+,-./:;=?@[\\]^_`|~\xA3"},
      {0, ""},
  };
  // SORTCHARS follows character codes, not the order of the list. Digits come before upper-case
  // letters and upper-case before lower-case. The special characters come out sorted by code, with
  // 0xA3 last as the only code above 127. With no flags, SORTCHARS is empty but still allocated.
  for (const auto& c : cases) {
    step.Init(c.controls, kStepRunTimeTable);
    EXPECT_TRUE(step.NeedBounds());
    EXPECT_EQ(step.TESTLEN, 4);
    // 100 entries of 4 blanks until SetBounds runs.
    EXPECT_EQ(step.REF.size(), 400u);
    ASSERT_NE(step.SORTCHARS, nullptr);
    EXPECT_EQ(*step.SORTCHARS, c.sort_chars) << int{c.controls};
  }
  step.Kill();
  EXPECT_EQ(step.SORTCHARS, nullptr);
  EXPECT_TRUE(step.REF.empty());
}

// Traces: "AME" passes "   ", "ALB" and itself, giving 3. "BANK" passes the five alphabet entries
// up to "B ". Lower-case "albert", kept by the case-sensitive flag, lies past every upper-case
// entry. An empty value passes only the blank entry 0, so descending gives 100 - 1 = 99.
TEST(StepStringPercentFor, EdgeCases) {
  const struct {
    std::uint8_t controls;
    std::uint8_t mode;
    std::string value;
    int percentile;
  } cases[] = {
      {5, kStepSurnameTable, "ALBERT", 2},
      {5, kStepSurnameTable, "albert", 2},  // upper-cased first
      {5 | kStepCaseSensitive, kStepSurnameTable, "albert", 100},
      {5, kStepSurnameTable, "ZIMMER", 100},
      {5, kStepSurnameTable, "", 1},
      {5, kStepSurnameTable, "AME", 3},  // an entry equal to the text is passed
      {5, kStepAlphabetTable, "BANK", 5},
      {5, kStepAlphabetTable, "ZZZ", 100},
      {5 | kStepDescending, kStepSurnameTable, "ALBERT", 98},
      {5 | kStepDescending, kStepSurnameTable, "ZIMMER", 1},  // 0 becomes 1
      {5 | kStepDescending, kStepSurnameTable, "", 99},
  };
  // Each case uses a fresh object, so no state carries over from an earlier Init.
  for (const auto& c : cases) {
    StepString step;
    step.Init(c.controls, c.mode);
    EXPECT_EQ(step.PercentFor(c.value), c.percentile)
        << c.value << " controls " << int{c.controls} << " mode " << int{c.mode};
  }
}

// -7 clamps to 0 and 250 to 100, and 0 and 1 both give entry 0. Alphabet percentile 5 gives entry
// 4, "B ". Descending flips first: 98 reads entry 1, 100 becomes 0 and then 1, and 0 becomes 100.
TEST(StepStringValueFor, ZeroAndOneGiveTheFirstEntryAndTheFlagReverses) {
  const struct {
    std::uint8_t controls;
    std::uint8_t mode;
    int percentile;
    std::string value;
  } cases[] = {
      {5, kStepSurnameTable, 0, "   "},
      {5, kStepSurnameTable, 1, "   "},
      {5, kStepSurnameTable, 2, "ALB"},
      {5, kStepSurnameTable, 100, "YOR"},
      {5, kStepSurnameTable, -7, "   "},
      {5, kStepSurnameTable, 250, "YOR"},
      {5, kStepAlphabetTable, 5, "B "},
      {5 | kStepDescending, kStepSurnameTable, 98, "ALB"},
      {5 | kStepDescending, kStepSurnameTable, 100, "   "},
      {5 | kStepDescending, kStepSurnameTable, 0, "YOR"},
  };
  for (const auto& c : cases) {
    StepString step;
    step.Init(c.controls, c.mode);
    EXPECT_EQ(step.ValueFor(c.percentile), c.value) << c.percentile;
  }
}

TEST(StepStringRunTime, SmithToSmytheSharesTheRootSm) {
  StepString step;
  // Controls 5 admit 36 characters, digits then letters, so the rests "ITH " and "YTHE" are
  // four-digit base-36 numbers.
  step.Init(5, kStepRunTimeTable);
  step.SetBounds("SMITH     ", "SMYTHE");
  EXPECT_EQ(step.ROOT, "SM");
  // ValueFor(1) is ROOT followed by entry 0, which is the text of the low number.
  EXPECT_EQ(step.ValueFor(1), "SMITH0");  // the padding blank is no digit: it reads as "0"
  const std::uint64_t low = step.TextNumber("ITH ");
  const std::uint64_t high = step.TextNumber("YTHE");
  // The step is recomputed by integer division, as SetBounds does, to check the first and last
  // entries.
  const std::uint64_t step_size = (high - low) / 100;
  EXPECT_EQ(step.REF.substr(0, 4), step.NumberText(static_cast<std::int64_t>(low)));
  EXPECT_EQ(step.REF.substr(99 * 4, 4),
            step.NumberText(static_cast<std::int64_t>(low + 99 * step_size)));
  // Every percentile 0..100 gives a value inside the bounds' shared prefix.
  for (int p = 0; p <= 100; ++p) EXPECT_EQ(step.ValueFor(p).substr(0, 2), "SM") << p;
  // The low bound passes at most the first entry. The high bound, upper-cased, equals or passes
  // every entry, so it reports 100.
  EXPECT_EQ(step.PercentFor("SMITH"), 1);
  EXPECT_EQ(step.PercentFor("smythe"), 100);
  EXPECT_EQ(step.PercentFor("SAND"), 1);      // before the root
  EXPECT_EQ(step.PercentFor("TAYLOR"), 100);  // after it
  const int middle = step.PercentFor("SMOOT");
  EXPECT_GT(middle, 1);
  EXPECT_LT(middle, 100);
}

TEST(StepStringRunTime, NumbersReadInBaseNAndBackWithoutLeavingTheTable) {
  StepString step;
  step.Init(kStepDigits, kStepRunTimeTable);  // base 10: the text is the number
  const struct {
    std::string text;
    std::uint64_t number;
  } readings[] = {{"0000", 0},   {"1234", 1234},  {"12", 1200},
                  {"9x9", 9090}, {"99999", 9999}, {"", 0}};
  // Characters past the fourth are ignored and missing ones read as 0. "x" upper-cases to a
  // non-digit, which also reads as 0.
  for (const auto& r : readings) EXPECT_EQ(step.TextNumber(r.text), r.number) << r.text;
  const struct {
    std::int64_t number;
    std::string text;
  } writings[] = {{0, "0000"},     {42, "0042"},        {9999, "9999"},
                  {10000, "9999"}, {1LL << 62, "9999"}, {-5, "0000"}};
  // Numbers above 9999 or below 0 are clamped into four digits.
  for (const auto& w : writings) EXPECT_EQ(step.NumberText(w.number), w.text) << w.number;

  step.Init(0, kStepRunTimeTable);  // no characters admitted: every text is 0, shown as blanks
  EXPECT_EQ(step.TextNumber("ABCD"), 0u);
  EXPECT_EQ(step.NumberText(77), "    ");
  // Both bounds give all-blank entries, which sort below "A", so "A" passes all 100.
  step.SetBounds("A", "B");
  EXPECT_EQ(step.PercentFor("A"), 100);
}

TEST(StepStringRunTime, DescendingBoundsInEitherOrderGiveTheSameTable) {
  StepString first_high;
  first_high.Init(5 | kStepDescending, kStepRunTimeTable);
  // SetBounds orders the two numbers itself, so both tables match. Descending, "ZULU" passes every
  // entry and reverses to 1, while "ALPHA" passes none and reverses to 100.
  first_high.SetBounds("ZULU", "ALPHA");
  StepString first_low;
  first_low.Init(5 | kStepDescending, kStepRunTimeTable);
  first_low.SetBounds("ALPHA", "ZULU");
  EXPECT_EQ(first_high.REF, first_low.REF);
  EXPECT_EQ(first_high.PercentFor("ZULU"), 1);     // the top of a descending list
  EXPECT_EQ(first_high.PercentFor("ALPHA"), 100);  // its bottom
  // ValueFor(1) flips to 99 and reads entry 98, which was filled one step below the high bound.
  EXPECT_EQ(first_high.ValueFor(1).substr(0, 1), "Z");
}

// A thumb dropped further down never lands before a thumb dropped higher up.
TEST(StepStringRunTime, PercentForOfValueForIsMonotone) {
  const struct {
    std::uint8_t controls;
    const char* low;
    const char* high;
  } cases[] = {
      {5, "AARDVARK", "ZYZZYVA"},
      {5, "SMITH", "SMYTHE"},
      {5, "BAKER", "BAKER"},  // one value: every step the same
      {5 | kStepDescending, "ZEBRA", "APE"},
      {kStepLetters | kStepCaseSensitive | kStepSpecialCharacters, "Mc Donald", "mcdonald"},
      {kStepDigits, "0001", "9000"},
  };
  // Equal bounds, as with BAKER, give 100 equal entries. Mixed case with special characters shares
  // no root, and the digits case runs in base 10.
  for (const auto& c : cases) {
    StepString step;
    step.Init(c.controls, kStepRunTimeTable);
    step.SetBounds(c.low, c.high);
    // Starting at 0 lets the first percentile pass the ordering check, while the range checks
    // still apply.
    int previous = 0;
    for (int p = 0; p <= 100; ++p) {
      const int percentile = step.PercentFor(step.ValueFor(p));
      EXPECT_GE(percentile, previous) << c.low << ".." << c.high << " at " << p;
      EXPECT_GE(percentile, 1);
      EXPECT_LE(percentile, 100);
      previous = percentile;
    }
  }
}

}  // namespace
}  // namespace ordilan
