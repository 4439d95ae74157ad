// Driver traces dump record buffers read from disk: any bytes, under any declared layout (kinds,
// offsets and sizes that may overrun the record), must format without reading out of bounds.
#include <cstddef>
#include <cstdint>

#include "storage/driver_trace.h"
#include "storage/file_desc.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace ordilan;
  if (size < 1) return 0;
  // Layout: the first byte counts fields (up to 8), then three bytes per field: kind, offset, size.
  const std::size_t fields = data[0] % 9;
  std::size_t header = 1 + 3 * fields;
  if (size < header) return 0;
  FileDesc file;
  file.label = "FUZZ";
  file.driver_name = "FWF";
  RecordLayout layout;
  for (std::size_t i = 0; i < fields; ++i) {
    FieldDesc field;
    field.type = static_cast<TypeCode>(data[1 + 3 * i] % 34);
    field.offset = data[2 + 3 * i];
    field.size = data[3 + 3 * i];
    field.digits = data[3 + 3 * i] % 32;
    field.places = data[2 + 3 * i] % 16;
    field.name = "FUZ:F" + std::to_string(i);
    layout.fields.push_back(field);
  }
  layout.size = size - header;
  file.layout = layout;
  file.record.assign(data + header, data + size);
  if (fields > 0) file.AddKey("FUZ:K", "FUZ:K", kKeyDup, {1, -static_cast<int>(fields), 99});
  (void)FormatDeclaration(file);
  (void)FormatRecordDump(file);
  (void)FormatKeyDump(file.keys.empty() ? KeyDesc{} : file.keys[0]);
  ClearRecord(file.layout, file.record);
  return 0;
}
