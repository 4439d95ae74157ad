#pragma once
// The catalogue of user-facing messages every program starts with: as rows, and encoded in the
// catalogue storage format that ErrorManager::AddEntries reads.
#include <span>
#include <string_view>

#include "framework/data/error_manager.h"
#include "framework/data/message_ids.h"

namespace ordilan {

struct BuiltinMessage {
  MessageId id;
  Level level;
  std::string_view title;
  std::string_view text;
};

// The rows in stored order.
std::span<const BuiltinMessage> BuiltinMessages();
// The rows encoded; the block lives as long as the program.
std::string_view BuiltinCatalogue();

}  // namespace ordilan
