#pragma once
// A bound value shown through a compiled picture, and typed text read back into it.
#include <string>
#include <string_view>

#include "runtime/picture.h"

namespace ordilan {
class ValueRef;
}

namespace ordilan::qt {

// The display text of `value` through `picture` (an invalid picture shows the value as text).
std::string FormatValue(const ValueRef& value, const CompiledPicture& picture);

// Stores what `text` shows into `value`; false (value unchanged) when the text is not a value of
// the picture (an impossible time).
bool StoreDisplayText(std::string_view text, const CompiledPicture& picture, ValueRef& value);

// `text` without trailing blanks.
std::string_view TrimRight(std::string_view text);

}  // namespace ordilan::qt
