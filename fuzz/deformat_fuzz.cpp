// Reads arbitrary text back through pictures of every family: Deformat must return a value (for
// dates and times a number, -1 only for an impossible time) without crashing or reading past the
// text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "runtime/picture.h"

namespace {

constexpr const char* kPictures[] = {
    "@n-12.2",
    "@n(9.2)",
    "@n$12`2",
    "@n9v2",
    "@n12_2",
    "@n10..2",
    "@n9.2~ EUR~",
    "@n*9",
    "@e12.4",
    "@e12`4",
    "@s8",
    "@k###-##|^?k",
    "@p###-##-####p",
    "@p(<<<)###-####p",
    "@d1",
    "@d2<60",
    "@d3",
    "@d4",
    "@d6.",
    "@d11",
    "@d12",
    "@d14",
    "@d17",
    "@d18",
    "@d19",
    "@t1",
    "@t2",
    "@t3",
    "@t6",
    "@t7",
    "@t8",
};
constexpr std::size_t kPictureCount = sizeof kPictures / sizeof kPictures[0];

const ordilan::CompiledPicture* Pictures() {
  static ordilan::CompiledPicture pictures[kPictureCount];
  static const bool compiled = [] {
    for (std::size_t i = 0; i < kPictureCount; ++i) {
      if (ordilan::CompilePicture(kPictures[i], pictures[i]) != 1) std::abort();
    }
    return true;
  }();
  (void)compiled;
  return pictures;
}

bool IsNumber(const std::string& text) {
  if (text.empty()) return false;
  std::size_t i = text[0] == '-' ? 1 : 0;
  if (i == text.size()) return false;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const ordilan::CompiledPicture& picture = Pictures()[data[0] % kPictureCount];
  // The fuzzer's buffer is exactly this long, so a read past the text's end is caught.
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::string value = ordilan::Deformat(text, picture);
  switch (picture.family) {
    case ordilan::PictureFamily::kDate:
      if (!IsNumber(value) || value[0] == '-') std::abort();
      break;
    case ordilan::PictureFamily::kTime:
      if (!IsNumber(value) || (value[0] == '-' && value != "-1")) std::abort();
      break;
    case ordilan::PictureFamily::kNumeric:
    case ordilan::PictureFamily::kPattern:
      if (value.empty()) std::abort();
      break;
    default:
      break;
  }
  return 0;
}
