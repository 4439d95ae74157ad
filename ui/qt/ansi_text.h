#pragma once
// Text crosses between the runtime's single-byte Windows-1252 and Qt's Unicode here, and only here.
// Every byte has a Unicode form (the five bytes Windows-1252 leaves undefined map to the C1 control
// of the same number), so showing stored text never loses anything. The other way can fail: a
// character with no Windows-1252 form is refused, never replaced by '?' or dropped.
#include <QString>
#include <optional>
#include <string>
#include <string_view>

namespace ordilan::qt {

char32_t AnsiToUnicode(unsigned char byte);
// The Windows-1252 byte of a code point, or nothing when it has none.
std::optional<unsigned char> UnicodeToAnsi(char32_t code_point);

QString AnsiToQString(std::string_view ansi);
// Converts all of `text`; returns nothing when any character has no Windows-1252 form.
std::optional<std::string> QStringToAnsi(const QString& text);

}  // namespace ordilan::qt
