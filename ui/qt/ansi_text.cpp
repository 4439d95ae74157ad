#include "ui/qt/ansi_text.h"

#include <QList>
#include <array>

namespace ordilan::qt {
namespace {

// Unicode of the bytes 0x80 to 0x9F; the rest of Windows-1252 equals Latin-1.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

}  // namespace

char32_t AnsiToUnicode(unsigned char byte) {
  if (byte >= 0x80 && byte <= 0x9F) return kHighControls[byte - 0x80];
  return byte;
}

std::optional<unsigned char> UnicodeToAnsi(char32_t code_point) {
  if (code_point < 0x80 || (code_point >= 0xA0 && code_point <= 0xFF)) {
    return static_cast<unsigned char>(code_point);
  }
  for (std::size_t i = 0; i < kHighControls.size(); ++i) {
    if (kHighControls[i] == code_point) return static_cast<unsigned char>(0x80 + i);
  }
  return std::nullopt;
}

QString AnsiToQString(std::string_view ansi) {
  QString text;
  text.reserve(static_cast<qsizetype>(ansi.size()));
  for (char c : ansi) {
    text.append(QChar(static_cast<char16_t>(AnsiToUnicode(static_cast<unsigned char>(c)))));
  }
  return text;
}

std::optional<std::string> QStringToAnsi(const QString& text) {
  std::string ansi;
  ansi.reserve(static_cast<std::size_t>(text.size()));
  const QList<uint> code_points = text.toUcs4();
  for (uint code_point : code_points) {
    std::optional<unsigned char> byte = UnicodeToAnsi(code_point);
    if (!byte) return std::nullopt;
    ansi.push_back(static_cast<char>(*byte));
  }
  return ansi;
}

}  // namespace ordilan::qt
