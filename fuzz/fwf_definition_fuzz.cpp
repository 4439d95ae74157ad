// Decodes arbitrary bytes as a table definition stream: damage must come back as Corrupt(3005),
// never as a crash, a read past the input or a huge allocation. What decodes must survive an
// encode and decode unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "storage/fwf/corruption.h"
#include "storage/fwf/definition.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace ordilan::fwf;
  const std::string stream(reinterpret_cast<const char*>(data), size);
  TableDefinition definition;
  Status status = DecodeDefinition(stream, &definition);
  if (!status.ok()) {
    if (status.number() != kCheckDefinitionStream) std::abort();
    return 0;
  }
  TableDefinition again;
  if (!DecodeDefinition(EncodeDefinition(definition), &again).ok() || !(again == definition)) {
    std::abort();
  }
  return 0;
}
