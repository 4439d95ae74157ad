#pragma once
// Value kinds of the runtime: every variable, record field, queue field and expression result has
// one of these 32-bit type codes. TypeName gives the name the runtime prints in traces and dumps.
#include <cstdint>
#include <string>

namespace ordilan {

enum class TypeCode : std::int32_t {
  kEnd = 0,
  kByte = 1,
  kShort = 2,
  kUShort = 3,
  kDate = 4,
  kTime = 5,
  kLong = 6,
  kULong = 7,
  kSReal = 8,
  kReal = 9,
  kDecimal = 10,
  kPDecimal = 11,
  kDum1 = 12,
  kBFloat4 = 13,
  kBFloat8 = 14,
  kAny = 15,
  kTempUfo = 16,
  kReserved17 = 17,
  kString = 18,
  kCString = 19,
  kPString = 20,
  kMemo = 21,
  kGroup = 22,
  kClass = 23,
  kArray = 24,
  kField = 25,
  kQueue = 26,
  kBlob = 27,
  kStackStr = 28,
  kPicture = 29,
  kStdNum = 30,
};

// "BYTE", "STRING", ...; "(17)" style for codes without a name.
std::string TypeName(TypeCode code);

}  // namespace ordilan
