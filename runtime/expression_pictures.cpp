/*
 * Formats and deformats values through a picture given as text, compiling it once and reusing it
 * while the same text comes again. Format passes the value as integer, real or text according to
 * the node's kind.
 */
#include "runtime/expression_pictures.h"

#include "runtime/picture.h"

namespace ordilan {

PictureCall::PictureCall() = default;
PictureCall::~PictureCall() = default;

const CompiledPicture& PictureCall::Compiled(const std::string& picture) {
  // Only the last picture is kept, so alternating between two picture texts recompiles on every
  // call.
  if (!picture_ || picture != picture_text_) {
    auto compiled = std::make_unique<CompiledPicture>();
    CompilePicture(picture, *compiled);  // an invalid picture shows values unformatted
    picture_ = std::move(compiled);
    picture_text_ = picture;
  }
  return *picture_;
}

std::string PictureCall::Format(const ExprNode& value, const std::string& picture) {
  const CompiledPicture& compiled = Compiled(picture);
  switch (value.Kind()) {
    case ExprKind::kInteger:
      return ordilan::Format(value.EvalLong(), compiled);
    case ExprKind::kReal:
      return ordilan::Format(value.EvalReal(), compiled);
    case ExprKind::kString:
      break;
  }
  return ordilan::Format(value.EvalText(), compiled);
}

std::string PictureCall::Deformat(std::string_view text, const std::string& picture) {
  return ordilan::Deformat(text, Compiled(picture));
}

}  // namespace ordilan
