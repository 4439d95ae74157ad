/*
 * Tests the operation table through its lookups. It checks the names at placeholder, reserved and
 * out-of-range codes. It checks that each flag marks exactly the expected operations, in table
 * order. It checks FindOp's bounds and the trace type names from driver_trace.h.
 */
#include "storage/op_codes.h"

#include <gtest/gtest.h>

#include "storage/driver_trace.h"

namespace ordilan {
namespace {

// The cases cover real operations, the placeholder codes 0, 35 and 39, the reserved 87, 91 and 94,
// the last code 95, and codes on both sides of the range.
TEST(OpCodesTest, NamesFollowTheTableAndAreEmptyOutsideIt) {
  const struct {
    int code;
    const char* name;
  } cases[] = {
      {0, "(0)"},
      {1, "ADD"},
      {14, "EOF"},
      {15, "GETfilekey"},
      {34, "BUILDdynfilter"},
      {35, "(35)"},
      {39, "(39)"},
      {45, "SETkeykey"},
      {47, "SETkeykeyptr"},
      {71, "SET_PROPERTY"},
      {74, "QUERY_VIEW"},
      {87, "Internal"},
      {90, "DOPROPERTYblob"},
      {91, "Internal"},
      {94, "Internal"},
      {95, "COUNTRECORDS"},
      {96, ""},
      {200, ""},
      {-1, ""},
  };
  // The streamed code labels a failing case, since the cases share one expectation line.
  for (const auto& c : cases) EXPECT_EQ(OpName(c.code), c.name) << c.code;
  EXPECT_EQ(OpName(OpCode::kSetView), "SETview");
}

// Each kind of operation, by the names of the operations that have it.
TEST(OpCodesTest, FlagsMarkTheOperationsOfEachKind) {
  const struct {
    OpFlag flag;
    const char* names;
  } cases[] = {
      {kOpTransfersRecord,
       "ADD APPEND DELETE GETfilekey GETfileptr GETkeyptr NEXT PUT PREVIOUS ADDfilelen "
       "GETfileptrlen PUTfileptr PUTfileptrlen APPENDlen REGETfile REGETkey "},
      {kOpTracesKeyValues, "SETkeykey SETkeykeyptr "},
      {kOpWritesFile,
       "ADD BUILDfile APPEND BUILDkey DELETE EMPTY PACK FLUSH PUT ADDfilelen PUTfileptr "
       "PUTfileptrlen APPENDlen "},
      {kOpNeedsKey,
       "BUILDdyn BUILDkey GETfilekey GETkeyptr POINTERkey RECORDSkey BUILDdynfilter SETfilekey "
       "SETkey SETkeykey SETkeyptr SETkeykeyptr DUPLICATEkey POSITIONkey RESETkey REGETkey "},
      {kOpReadsBuiltKey,
       "GETfilekey GETkeyptr SETfilekey SETkey SETkeykey SETkeyptr SETkeykeyptr RESETkey "
       "REGETkey "},
      {kOpBuilds, "BUILDfile BUILDdyn BUILDkey PACK BUILDdynfilter "},
      {kOpProperty,
       "SET_PROPERTY GET_PROPERTY BLOB_GET_PROP BLOB_SET_PROP SETPROPERTYkey GETPROPERTYkey "},
  };
  // Builds a space-separated list of names in table order, which is code order. Each expected
  // string therefore follows code order and ends with a space. For example, kOpTracesKeyValues
  // yields "SETkeykey SETkeykeyptr " from codes 45 and 47.
  for (const auto& c : cases) {
    std::string listed;
    for (const OpInfo& op : OpTable()) {
      if (OpHas(op.code, c.flag)) listed += std::string(op.name) + " ";
    }
    EXPECT_EQ(listed, c.names) << c.flag;
  }
  // Code 96 is past the table, so OpHas sees no row and reports false.
  EXPECT_FALSE(OpHas(static_cast<OpCode>(kLastOpCode + 1), kOpWritesFile));
  EXPECT_EQ(FindOp(-1), nullptr);
  EXPECT_EQ(FindOp(kLastOpCode + 1), nullptr);
  ASSERT_NE(FindOp(45), nullptr);
  EXPECT_EQ(FindOp(45)->code, OpCode::kSetKeyKey);
}

// The expected names come only from these cases. Each code outside the known types, negative ones
// included, is expected to read "UNKNOWN".
TEST(OpCodesTest, TraceTypeNamesCoverTheTableAndCallTheRestUnknown) {
  const struct {
    int code;
    const char* name;
  } cases[] = {{0, "END"},     {4, "DATE"},     {17, "(17)"},    {18, "STRING"}, {27, "BLOB"},
               {30, "STDNUM"}, {31, "UNKNOWN"}, {40, "UNKNOWN"}, {-3, "UNKNOWN"}};
  for (const auto& c : cases) EXPECT_EQ(TraceTypeName(c.code), c.name) << c.code;
}

}  // namespace
}  // namespace ordilan
