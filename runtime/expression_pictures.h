#pragma once
// FORMAT and DEFORMAT for the evaluator: a picture given as text is compiled once and kept while
// the same text comes again (a filter or report column formats every record with one picture).
#include <memory>
#include <string>
#include <string_view>

#include "runtime/expression_node.h"

namespace ordilan {

struct CompiledPicture;

class PictureCall {
 public:
  PictureCall();
  ~PictureCall();
  PictureCall(const PictureCall&) = delete;
  PictureCall& operator=(const PictureCall&) = delete;

  // FORMAT(value, picture): integers, reals and texts go to the picture as what they are.
  std::string Format(const ExprNode& value, const std::string& picture);
  // DEFORMAT(text, picture): the value the text shows, as text.
  std::string Deformat(std::string_view text, const std::string& picture);

 private:
  const CompiledPicture& Compiled(const std::string& picture);

  std::string picture_text_;
  std::unique_ptr<CompiledPicture> picture_;
};

}  // namespace ordilan
