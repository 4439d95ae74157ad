/*
 * Turns a type code into its upper-case name for messages.
 */
#include "runtime/type_codes.h"

#include <array>

namespace ordilan {

std::string TypeName(TypeCode code) {
  static constexpr std::array<const char*, 31> kNames = {
      "END",    "BYTE",    "SHORT",   "USHORT", "DATE",   "TIME",     "LONG",
      "ULONG",  "SREAL",   "REAL",    "DECIMAL", "PDECIMAL", "DUM1",   "BFLOAT4",
      "BFLOAT8", "ANY",    "TEMPUFO", nullptr,  "STRING", "CSTRING", "PSTRING",
      "MEMO",   "GROUP",   "CLASS",   "ARRAY",  "FIELD",  "QUEUE",    "BLOB",
      "STACKSTR", "PICTURE", "STDNUM"};
  const auto index = static_cast<std::int32_t>(code);
  // The code's value indexes the table; slot 17 holds no name, so it and any out-of-range code
  // print as a number in parentheses, such as "(17)".
  if (index >= 0 && index < static_cast<std::int32_t>(kNames.size()) && kNames[index] != nullptr) {
    return kNames[index];
  }
  return "(" + std::to_string(index) + ")";
}

}  // namespace ordilan
