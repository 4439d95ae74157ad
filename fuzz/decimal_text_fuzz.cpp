// Feeds arbitrary bytes to the runtime's number and string parsers: text to decimal, packed
// DECIMAL / PDECIMAL fields read from disk, NUMERIC and INSTRING. Checks round trips and that the
// fast INSTRING paths agree with trying every position.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "runtime/decimal.h"
#include "runtime/reals.h"
#include "runtime/strings.h"

namespace {

// Aborting turns any failed property into a crash that the fuzzer records, so every check below
// reports through here.
void Check(bool condition) {
  if (!condition) std::abort();
}

void CheckText(std::string_view text) {
  std::size_t used = 0;
  const ordilan::Decimal value = ordilan::Decimal::FromText(text, &used);
  Check(used <= text.size());
  // Any text that Numeric accepts must have at least one character consumed when parsed.
  if (ordilan::Numeric(text) == 1) Check(used > 0);
  if (!value.Overflowed()) {
    const std::string shown = value.ToText();
    const ordilan::Decimal again = ordilan::Decimal::FromText(shown);
    // Printing must be canonical: the reparsed value must compare equal and must also reprint to
    // the identical text.
    Check(again.Compare(value) == 0 && again.ToText() == shown);
    std::uint8_t field[17];
    // The store can refuse a value that does not fit, and only then is the round trip skipped; the
    // load is compared against Round(31) because the field keeps 31 places.
    if (value.StoreDecimal(field, sizeof field, 31)) {
      Check(ordilan::Decimal::LoadDecimal(field, sizeof field, 31).Compare(value.Round(31)) == 0);
    }
    const ordilan::Decimal sum = value.Add(ordilan::Decimal::FromText("12.5"));
    // Adding and then subtracting 12.5 must restore the value exactly, unless the sum overflowed.
    if (!sum.Overflowed())
      Check(sum.Subtract(ordilan::Decimal::FromText("12.5")).Compare(value) == 0);
    const ordilan::Decimal product = value.Multiply(value);
    if (value.IsZero()) Check(product.IsZero());
    (void)value.Divide(ordilan::Decimal::FromText("7"));
  }
  (void)ordilan::RealToText(value.ToDouble());
}

void CheckPacked(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return;
  // The first byte picks places 0..31 and the following bytes, capped at 17, are the field; for
  // example, data[0]=40 gives 8 places.
  const int places = data[0] % 32;
  const std::size_t field_size = std::min<std::size_t>(size - 1, 17);
  for (const bool sign_last : {false, true}) {
    const ordilan::Decimal value =
        sign_last ? ordilan::Decimal::LoadPDecimal(data + 1, field_size, places)
                  : ordilan::Decimal::LoadDecimal(data + 1, field_size, places);
    std::uint8_t stored[17];
    const bool fits = sign_last ? value.StorePDecimal(stored, field_size, places)
                                : value.StoreDecimal(stored, field_size, places);
    if (fits) {
      const ordilan::Decimal back = sign_last
                                        ? ordilan::Decimal::LoadPDecimal(stored, field_size, places)
                                        : ordilan::Decimal::LoadDecimal(stored, field_size, places);
      // Raw bytes need not be in stored form, so the loaded values are compared, not the bytes.
      Check(back.Compare(value) == 0);
    }
  }
}

void CheckInString(std::string_view text, std::uint8_t control) {
  if (text.size() < 2) return;
  // For example, with text of size 10 and control 23, split is 3, start is 3 and step is 1; steps
  // run from -2 to 2, so zero and backward searches are covered too.
  const std::size_t split = control % text.size();
  const std::string_view sub = text.substr(0, split);
  const std::string_view haystack = text.substr(split);
  const int start = 1 + control % 7;
  Check(ordilan::InString(sub, haystack, 1, start) ==
        ordilan::InStringPlain(sub, haystack, 1, start));
  const int step = static_cast<int>(control % 5) - 2;
  Check(ordilan::InString(sub, haystack, step, start) ==
        ordilan::InStringPlain(sub, haystack, step, start));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  CheckText(text);
  CheckPacked(data, size);
  // The first byte also drives the INSTRING split; an empty input uses 0.
  CheckInString(text, size > 0 ? data[0] : 0);
  return 0;
}
