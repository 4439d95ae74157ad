#include "runtime/expression_pictures.h"

#if __has_include("runtime/picture.h")
#include "runtime/picture.h"
#define ORDILAN_HAS_PICTURES 1
#else
namespace ordilan {
struct CompiledPicture {};
}  // namespace ordilan
#endif

namespace ordilan {

PictureCall::PictureCall() = default;
PictureCall::~PictureCall() = default;

const CompiledPicture& PictureCall::Compiled(const std::string& picture) {
  if (!picture_ || picture != picture_text_) {
    auto compiled = std::make_unique<CompiledPicture>();
#ifdef ORDILAN_HAS_PICTURES
    CompilePicture(picture, *compiled);
#endif
    picture_ = std::move(compiled);
    picture_text_ = picture;
  }
  return *picture_;
}

std::string PictureCall::Format(const ExprNode& value, const std::string& picture) {
  [[maybe_unused]] const CompiledPicture& compiled = Compiled(picture);
#ifdef ORDILAN_HAS_PICTURES
  switch (value.Kind()) {
    case ExprKind::kInteger:
      return ordilan::Format(value.EvalLong(), compiled);
    case ExprKind::kReal:
      return ordilan::Format(value.EvalReal(), compiled);
    case ExprKind::kString:
      break;
  }
  return ordilan::Format(value.EvalText(), compiled);
#else
  return value.EvalText();
#endif
}

std::string PictureCall::Deformat(std::string_view text, const std::string& picture) {
  [[maybe_unused]] const CompiledPicture& compiled = Compiled(picture);
#ifdef ORDILAN_HAS_PICTURES
  return ordilan::Deformat(text, compiled);
#else
  return std::string(text);
#endif
}

}  // namespace ordilan
