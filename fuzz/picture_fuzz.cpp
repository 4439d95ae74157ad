// Compiles arbitrary picture text and formats values through whatever compiled: an invalid picture
// must come out as family 7 / class 0, a valid one must show every value in exactly its display
// width, and its own display text must read back without trouble.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "runtime/picture.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

void CheckShown(const std::string& shown, const ordilan::CompiledPicture& picture) {
  Check(shown.size() == picture.display_width);
  (void)ordilan::Deformat(shown, picture);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The picture text runs up to the first zero byte; what follows is a value.
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t split = input.find('\0');
  // A heap copy of exactly the picture's bytes, so that a read past its end is caught.
  const std::string_view picture_bytes = input.substr(0, split);
  const std::unique_ptr<char[]> picture_copy(new char[picture_bytes.size()]);
  std::memcpy(picture_copy.get(), picture_bytes.data(), picture_bytes.size());
  const std::string_view picture_text(picture_copy.get(), picture_bytes.size());
  const std::string_view value_text =
      split == std::string_view::npos ? std::string_view() : input.substr(split + 1);

  ordilan::CompiledPicture picture;
  const int valid = ordilan::CompilePicture(picture_text, picture);
  Check(!picture.elements.empty());
  Check(picture.elements.back().kind == ordilan::PictureElementKind::kEnd);
  if (valid == 0) {
    Check(picture.family == ordilan::PictureFamily::kInvalid);
    Check(picture.storage_class == ordilan::PictureClass::kNone);
    (void)ordilan::Format(value_text, picture);
    return 0;
  }
  Check(valid == 1 && picture.family != ordilan::PictureFamily::kInvalid);
  if (picture.family != ordilan::PictureFamily::kString) {
    std::size_t positions = 0;
    for (const auto& element : picture.elements) positions += element.HasPosition() ? 1 : 0;
    Check(positions == picture.display_width);
  }
  if (picture.display_width > 4096) return 0;  // wide strings add nothing but time

  CheckShown(ordilan::Format(value_text, picture), picture);
  double real = 0;
  std::int64_t integer = 0;
  std::memcpy(&real, value_text.data(), std::min(sizeof real, value_text.size()));
  std::memcpy(&integer, value_text.data(), std::min(sizeof integer, value_text.size()));
  CheckShown(ordilan::Format(real, picture), picture);
  CheckShown(ordilan::FormatInteger(integer, picture), picture);
  CheckShown(ordilan::FormatInteger(integer % 3000000, picture), picture);
  (void)ordilan::Deformat(value_text, picture);
  return 0;
}
