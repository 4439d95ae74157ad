/*
 * Converts between Windows-1252 bytes and Qt text through the runtime's code page tables, one
 * character at a time.
 */
#include "ui/qt/ansi_text.h"

#include <QList>

#include "runtime/code_pages.h"

namespace ordilan::qt {

// One code page table for the whole system: the runtime's.
char32_t AnsiToUnicode(unsigned char byte) { return Windows1252ToUnicode(byte); }

std::optional<unsigned char> UnicodeToAnsi(char32_t code_point) {
  return UnicodeToWindows1252(code_point);
}

QString AnsiToQString(std::string_view ansi) {
  QString text;
  text.reserve(static_cast<qsizetype>(ansi.size()));
  for (char c : ansi) {
    // The cast to unsigned char keeps bytes above 0x7F from turning negative; each byte becomes
    // one QChar.
    text.append(QChar(static_cast<char16_t>(AnsiToUnicode(static_cast<unsigned char>(c)))));
  }
  return text;
}

std::optional<std::string> QStringToAnsi(const QString& text) {
  std::string ansi;
  ansi.reserve(static_cast<std::size_t>(text.size()));
  // toUcs4 joins surrogate pairs, so a character beyond the 16-bit range is looked up whole and
  // refused.
  const QList<uint> code_points = text.toUcs4();
  for (uint code_point : code_points) {
    std::optional<unsigned char> byte = UnicodeToAnsi(code_point);
    if (!byte) return std::nullopt;
    ansi.push_back(static_cast<char>(*byte));
  }
  return ansi;
}

}  // namespace ordilan::qt
