/*
 * Hands out one lasting ValueRef per field of the shared record buffer. The references are created
 * together on the first call and kept in a static array until exit.
 */
#include "app/data_fields.h"

#include <array>
#include <memory>

#include "app/data_dictionary.h"
#include "storage/file_desc.h"

namespace ordilan {

ValueRef* DataFieldRef(int number) {
  static const std::array<std::unique_ptr<ValueRef>, 6> kFields = [] {
    std::array<std::unique_ptr<ValueRef>, 6> fields;
    for (int field = kDatCompany; field <= kDatReceivedCheck; ++field) {
      fields[field - 1] = DataDeclaration().FieldValue(field);
    }
    return fields;
  }();
  // Numbers outside 1 to 6 return nullptr instead of indexing the array.
  if (number < kDatCompany || number > kDatReceivedCheck) return nullptr;
  return kFields[number - 1].get();
}

}  // namespace ordilan
