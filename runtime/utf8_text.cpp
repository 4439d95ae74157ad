/*
 * Converts between the UTF-8 text outside and the Windows-1252 text inside. DecodeUtf8 and
 * AppendUtf8 each handle one code point. Utf8ToAnsi walks the input one decoded character at a
 * time and maps each through the code-page table. It collects refused characters and stops at the
 * first malformed sequence. AnsiToUtf8 maps each byte through Windows1252ToUnicode and then
 * AppendUtf8, and CodePointLabel and NoAnsiFormMessage reuse DecodeUtf8 to name a refused
 * character.
 */
#include "runtime/utf8_text.h"

#include <cstdint>
#include <cstdio>

#include "runtime/code_pages.h"

namespace ordilan {

std::size_t DecodeUtf8(std::string_view text, char32_t& character) {
  if (text.empty()) return 0;
  const auto byte = [&text](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
  const std::uint8_t lead = byte(0);
  std::size_t length = 0;
  char32_t value = 0;
  char32_t shortest = 0;
  if (lead < 0x80) {
    character = lead;
    return 1;
  } else if ((lead & 0xE0) == 0xC0) {
    // The lead byte's high bits fix the length, and its low bits start the value. shortest is the
    // smallest code point that needs this length, so a value below it is an overlong form.
    length = 2, value = lead & 0x1F, shortest = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, value = lead & 0x0F, shortest = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, value = lead & 0x07, shortest = 0x10000;
  } else {
    return 0;
  }
  // Checking the length first keeps every byte(i) in the loop inside text.
  if (text.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    value = (value << 6) | (byte(i) & 0x3F);
  }
  // Bounding the value also rejects lead bytes F5 to F7, whose values always exceed 0x10FFFF.
  if (value < shortest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  character = value;
  return length;
}

// The branch is the shortest length that fits the value, so the output is never overlong.
void AppendUtf8(std::string& out, char32_t character) {
  const auto put = [&out](std::uint32_t bits) { out.push_back(static_cast<char>(bits)); };
  const std::uint32_t c = character;
  if (c < 0x80) {
    put(c);
  } else if (c < 0x800) {
    put(0xC0 | (c >> 6));
    put(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    put(0xE0 | (c >> 12));
    put(0x80 | ((c >> 6) & 0x3F));
    put(0x80 | (c & 0x3F));
  } else {
    put(0xF0 | (c >> 18));
    put(0x80 | ((c >> 12) & 0x3F));
    put(0x80 | ((c >> 6) & 0x3F));
    put(0x80 | (c & 0x3F));
  }
}

AnsiFromUtf8 Utf8ToAnsi(std::string_view utf8) {
  AnsiFromUtf8 result;
  result.text.reserve(utf8.size());
  while (!utf8.empty()) {
    char32_t character = 0;
    const std::size_t length = DecodeUtf8(utf8, character);
    // A malformed sequence ends the conversion: text keeps only what came before it. A refused
    // character, by contrast, is skipped and the loop goes on.
    if (length == 0) {
      result.malformed = true;
      break;
    }
    if (const auto byte = UnicodeToWindows1252(character)) {
      result.text.push_back(static_cast<char>(*byte));
    } else {
      // The refused character is kept as its own UTF-8 bytes, ready for NoAnsiFormMessage.
      result.refused.emplace_back(utf8.substr(0, length));
    }
    utf8.remove_prefix(length);
  }
  return result;
}

std::string AnsiToUtf8(std::string_view ansi) {
  std::string out;
  out.reserve(ansi.size());
  // The cast to uint8_t keeps bytes above 0x7F from turning negative where char is signed.
  for (const char c : ansi) AppendUtf8(out, Windows1252ToUnicode(static_cast<std::uint8_t>(c)));
  return out;
}

std::string CodePointLabel(std::string_view utf8_character) {
  char32_t character = 0;
  if (DecodeUtf8(utf8_character, character) == 0) return {};
  char code[16];
  std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(character));
  return code;
}

std::string NoAnsiFormMessage(std::string_view utf8_character) {
  std::string message = "\"" + std::string(utf8_character) + "\" has no Windows-1252 form";
  const std::string label = CodePointLabel(utf8_character);
  if (!label.empty()) message += " (" + label + ")";
  return message;
}

}  // namespace ordilan
