/*
 * Checks that TypeName prints the name of a named code and a number in parentheses for a reserved
 * or out-of-range code.
 */
#include "runtime/type_codes.h"

#include <gtest/gtest.h>

namespace ordilan {
namespace {

TEST(TypeNameTest, NamesAndUnnamedCodes) {
  EXPECT_EQ(TypeName(TypeCode::kString), "STRING");
  EXPECT_EQ(TypeName(TypeCode::kPDecimal), "PDECIMAL");
  EXPECT_EQ(TypeName(TypeCode::kStdNum), "STDNUM");
  EXPECT_EQ(TypeName(TypeCode::kReserved17), "(17)");
  EXPECT_EQ(TypeName(static_cast<TypeCode>(40)), "(40)");
}

}  // namespace
}  // namespace ordilan
