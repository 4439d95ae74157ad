/*
 * Tests the registration record of the FWF driver. It checks the text fields, their fixed
 * zero-padded sizes and the descriptor sizes. It checks the exact operations and field types
 * announced, in order. It also checks that the driver registry keeps a single copy that it finds
 * under both the short and the full name.
 */
#include "storage/fwf/registration.h"

#include <gtest/gtest.h>

#include "storage/driver_trace.h"
#include "storage/fwf/fwf_driver.h"
#include "storage/op_codes.h"

namespace ordilan {
namespace {

TEST(FwfRegistrationTest, RecordHoldsTheListedValues) {
  // With a null entry only the record's contents are checked; nothing is called through it.
  const DriverRegistration record = FwfRegistration(nullptr);
  EXPECT_EQ(record.name.view(), "FERNWOOD");
  EXPECT_EQ(record.library.view(), "V5FWF.DLL");
  EXPECT_EQ(record.description.view(), "Fernwood (FWF)");
  EXPECT_EQ(record.alternate_library.view(), "V5FWFS.DLL");
  EXPECT_EQ(record.ShortName(), "FWF");
  // The text fields have fixed sizes and are zero-padded, so the 8-letter name leaves byte 8 of
  // its 21 as 0.
  EXPECT_EQ(record.name.bytes.size(), 21u);
  EXPECT_EQ(record.library.bytes.size(), 13u);
  EXPECT_EQ(record.notice.bytes.size(), 41u);
  EXPECT_EQ(record.description.bytes.size(), 31u);
  EXPECT_EQ(record.name.bytes[8], '\0') << "zero-padded";
  EXPECT_EQ(record.limits.field_descriptor_size, 50);
  EXPECT_EQ(record.limits.memo_descriptor_size, 45);
  EXPECT_EQ(record.limits.key_descriptor_size, 45);

  // The size comes from the highest fwf_place in OpTable; the names below must match slot by slot,
  // in that order.
  ASSERT_EQ(record.operations.size(), 70u);
  std::string listed;
  for (std::uint8_t code : record.operations) listed += std::string(OpName(code)) + " ";
  EXPECT_EQ(listed,
            "ADD APPEND BOF BUILDdyn BUILDfile BUILDkey BYTES EOF CLOSE COMMIT COPY CREATE DELETE "
            "DUPLICATE DUPLICATEkey EMPTY FLUSH GETfilekey GETfileptr GETkeyptr GET_PROPERTY "
            "GETPROPERTYkey HOLDfile HOLDfilesec LOCKfile LOCKfilesec LOGOUT NAME NEXT NOMEMO "
            "OPEN PACK POINTERfile POINTERkey POSITIONfile POSITIONkey PREVIOUS PUT PUTfileptr "
            "RECORDSfile RECORDSkey REGETfile REGETkey RELEASE REMOVE RENAME RESETfile RESETkey "
            "ROLLBACK SEND SETfile SETfilekey SETfileptr SETkey SETkeykeyptr SETkeykey SETkeyptr "
            "SET_PROPERTY SETPROPERTYkey SHARE SKIP STREAM UNLOCK WATCH BUILDdynfilter BLOB_YIELD "
            "BLOB_TAKE BLOB_SIZE BLOB_GET_PROP BLOB_SET_PROP ");
  // An operation absent from the list above must not be reported as supported.
  EXPECT_FALSE(record.Supports(OpCode::kQueryView));

  std::string types;
  for (std::uint8_t code : record.field_types) types += TraceTypeName(code) + " ";
  EXPECT_EQ(types,
            "BYTE SHORT USHORT DATE TIME LONG ULONG SREAL REAL DECIMAL STRING CSTRING PSTRING "
            "MEMO BLOB GROUP ARRAY ");
  // Likewise a type missing from the field type list is not supported.
  EXPECT_FALSE(record.SupportsType(TypeCode::kPDecimal));
}

TEST(FwfRegistrationTest, TheRegistryFindsItUnderBothNamesAndKeepsOneCopy) {
  // The real driver's entry, so that registering again leaves later tests of this process a
  // working registration.
  const DriverRegistration& first = RegisterDriver(FwfRegistration(&fwf::TheFwfDriver()));
  const DriverRegistration& again = RegisterDriver(FwfRegistration(&fwf::TheFwfDriver()));
  // Registering the same driver again returns the entry already held instead of adding a second
  // one.
  EXPECT_EQ(&first, &again);
  EXPECT_EQ(FindDriver("FWF"), &first);
  // The full name is found regardless of letter case.
  EXPECT_EQ(FindDriver("fernwood"), &first);
}

}  // namespace
}  // namespace ordilan
