// Preview page files (placeable metafiles) as the preview reads them. A page that decodes must
// survive being written and read again with the same size.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "report/placeable_metafile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::optional<ordilan::Page> page = ordilan::DecodePlaceableMetafile(bytes);
  if (!page) return 0;
  if (page->width <= 0 || page->height <= 0) std::abort();
  const std::optional<ordilan::Page> again =
      ordilan::DecodePlaceableMetafile(ordilan::EncodePlaceableMetafile(*page));
  if (!again || again->width != page->width || again->height != page->height) std::abort();
  return 0;
}
