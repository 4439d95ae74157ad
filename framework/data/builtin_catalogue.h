#pragma once
// The catalogue of user-facing messages every program starts with, in the catalogue storage
// format that ErrorManager::AddEntries reads.
#include <string_view>

namespace ordilan {

std::string_view BuiltinCatalogue();

}  // namespace ordilan
