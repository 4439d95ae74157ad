#pragma once
// Text at the system's edges. Inside, text is Windows-1252 ("ANSI"), as records, keys and the
// case and collation tables expect; a terminal, a script, a CSV file or a transcript outside
// speaks UTF-8. Every tool and the batch mode convert here, once: UTF-8 to Windows-1252 on the way
// in, Windows-1252 to UTF-8 on the way out.
//
// Every Windows-1252 byte has a Unicode form (the five bytes the code page leaves undefined map to
// the C1 control of the same number), so text going out is never lost. Text coming in can fail: a
// character with no Windows-1252 form is refused and named, never replaced or dropped.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace ordilan {

// Decodes the UTF-8 character at the start of `text` into `character`; returns its length in
// bytes, or 0 when `text` does not start with one (empty, a stray continuation byte, a cut-off
// sequence, an overlong form, a surrogate, or beyond U+10FFFF).
std::size_t DecodeUtf8(std::string_view text, char32_t& character);
// Appends `character` (at most U+10FFFF) as UTF-8.
void AppendUtf8(std::string& out, char32_t character);

// UTF-8 text taken in.
struct AnsiFromUtf8 {
  std::string text;                  // the Windows-1252 bytes of every character that has one
  bool malformed = false;            // the input is not UTF-8; `text` stops where it stopped being
  std::vector<std::string> refused;  // each character without a Windows-1252 form, as UTF-8
  bool Ok() const { return !malformed && refused.empty(); }
};
AnsiFromUtf8 Utf8ToAnsi(std::string_view utf8);

// Windows-1252 text given out.
std::string AnsiToUtf8(std::string_view ansi);

// "U+03A9" for the character at the start of `utf8_character`; empty when none starts there.
std::string CodePointLabel(std::string_view utf8_character);
// The message that names a refused character: "\"Ω\" has no Windows-1252 form (U+03A9)".
std::string NoAnsiFormMessage(std::string_view utf8_character);

}  // namespace ordilan
