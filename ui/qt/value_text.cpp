/*
 * Moves values between a runtime value and the text shown through a compiled picture. Integers and
 * reals are formatted from their numbers, everything else from its text. Typed text is deformatted
 * before storing.
 */
#include "ui/qt/value_text.h"

#include "runtime/value_ref.h"

namespace ordilan::qt {

std::string FormatValue(const ValueRef& value, const CompiledPicture& picture) {
  // Decimal values are formatted from their text form, the same as strings.
  switch (value.Family()) {
    case ValueFamily::kInteger:
      return Format(value.GetLong(), picture);
    case ValueFamily::kReal:
      return Format(value.GetReal(), picture);
    case ValueFamily::kDecimal:
    case ValueFamily::kString:
      break;
  }
  return Format(value.GetText(), picture);
}

bool StoreDisplayText(std::string_view text, const CompiledPicture& picture, ValueRef& value) {
  // Without a valid picture the text is stored exactly as given.
  if (!picture.Valid()) {
    value.SetText(text);
    return true;
  }
  std::string plain = Deformat(text, picture);
  // A time text that deformats to "-1" is refused and the value is left unchanged.
  if (picture.family == PictureFamily::kTime && plain == "-1") return false;
  value.SetText(plain);
  return true;
}

std::string_view TrimRight(std::string_view text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.remove_suffix(1);
  return text;
}

}  // namespace ordilan::qt
