/*
 * Derives byte-indexed collation and case tables from the host's locale, reading each byte as the
 * Windows-1252 character it stands for. HostLocale owns one locale_t for the length of a table
 * build and frees it on exit. HostCollation ranks bytes with wcscoll_l, while ApplyHostCase resets
 * the case tables to the defaults and adds the pairs the locale reports among bytes 128 to 255.
 */
#include "runtime/host_locale.h"

#include <locale.h>
#include <wchar.h>
#include <wctype.h>

#include <algorithm>
#include <numeric>
#include <optional>

#include "runtime/code_pages.h"

namespace ordilan {

namespace {

// A locale object for the duration of one table build.
class HostLocale {
 public:
  // Each name is tried only when the one before gave no locale; when all three fail, get() returns
  // null and both table builders stop early.
  explicit HostLocale(int mask) {
    locale_ = newlocale(mask, "", nullptr);
    if (locale_ == nullptr) locale_ = newlocale(mask, "C.UTF-8", nullptr);
    if (locale_ == nullptr) locale_ = newlocale(mask, "C", nullptr);
  }
  ~HostLocale() {
    if (locale_ != nullptr) freelocale(locale_);
  }
  HostLocale(const HostLocale&) = delete;
  HostLocale& operator=(const HostLocale&) = delete;

  locale_t get() const { return locale_; }
  // The plain C locale knows only ASCII letters; a UTF-8 one knows them all.
  void PreferUnicodeCase() {
    // U+00C0 (À) is upper case in Unicode, so a locale that denies it knows only ASCII; it is then
    // swapped for C.UTF-8 when that exists.
    if (locale_ == nullptr || iswupper_l(0xC0, locale_)) return;
    if (locale_t unicode = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr)) {
      freelocale(locale_);
      locale_ = unicode;
    }
  }

 private:
  locale_t locale_ = nullptr;
};

}  // namespace

std::array<std::uint8_t, 256> HostCollation() {
  std::array<std::uint8_t, 256> weights{};
  std::iota(weights.begin(), weights.end(), 0);
  HostLocale locale(LC_COLLATE_MASK | LC_CTYPE_MASK);
  if (locale.get() == nullptr) return weights;
  std::array<std::uint8_t, 253> order{};
  std::iota(order.begin(), order.end(), 2);
  // The stable sort leaves bytes that compare equal in byte order; the byte ranked first gets
  // weight 2 and the last of the 253 gets 254.
  std::stable_sort(order.begin(), order.end(), [&](std::uint8_t a, std::uint8_t b) {
    const wchar_t left[2] = {static_cast<wchar_t>(Windows1252ToUnicode(a)), 0};
    const wchar_t right[2] = {static_cast<wchar_t>(Windows1252ToUnicode(b)), 0};
    return wcscoll_l(left, right, locale.get()) < 0;
  });
  for (std::size_t i = 0; i < order.size(); ++i)
    weights[order[i]] = static_cast<std::uint8_t>(i + 2);
  return weights;
}

void ApplyHostCase(CharTables& tables) {
  const CharTables defaults = CharTables::Defaults();
  tables.char_class = defaults.char_class;
  tables.case_partner = defaults.case_partner;
  HostLocale locale(LC_CTYPE_MASK);
  locale.PreferUnicodeCase();
  if (locale.get() == nullptr) return;
  for (int byte = 128; byte < 256; ++byte) {
    const auto upper = static_cast<wint_t>(Windows1252ToUnicode(static_cast<std::uint8_t>(byte)));
    if (!iswupper_l(upper, locale.get())) continue;
    const std::optional<std::uint8_t> lower =
        UnicodeToWindows1252(static_cast<char32_t>(towlower_l(upper, locale.get())));
    // A pair is skipped when the lower case has no Windows-1252 byte, is ASCII (so the default
    // ASCII pairs stay as they are), is the byte itself, or already carries a class from an
    // earlier pair.
    if (!lower || *lower < 128 || *lower == byte || tables.char_class[*lower] != 0) continue;
    tables.char_class[byte] = kCharUpper;
    tables.char_class[*lower] = kCharLower;
    tables.case_partner[byte] = *lower;
    tables.case_partner[*lower] = static_cast<std::uint8_t>(byte);
  }
}

}  // namespace ordilan
