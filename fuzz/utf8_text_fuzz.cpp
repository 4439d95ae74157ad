// Text taken in from outside: any bytes either convert or stop at the first bad byte; what was
// taken in goes out as UTF-8 and comes back unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "runtime/utf8_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const ordilan::AnsiFromUtf8 in = ordilan::Utf8ToAnsi(input);
  if (in.text.size() > input.size()) std::abort();
  for (const std::string& character : in.refused) {
    char32_t decoded = 0;
    if (ordilan::DecodeUtf8(character, decoded) != character.size()) std::abort();
    if (ordilan::NoAnsiFormMessage(character).empty()) std::abort();
  }
  const ordilan::AnsiFromUtf8 back = ordilan::Utf8ToAnsi(ordilan::AnsiToUtf8(in.text));
  if (!back.Ok() || back.text != in.text) std::abort();
  return 0;
}
