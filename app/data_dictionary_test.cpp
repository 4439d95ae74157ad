/*
 * Checks the shared `data` declaration against its expected shape, all in one process that shares
 * a single FileDesc: label, prefix, driver, attributes, field offsets and pictures, key numbering
 * and flags, and the declaration trace. Tests that need untouched state build a fresh descriptor
 * or restore what they change, because earlier tests may have written the shared record buffer or
 * its name.
 */
#include "app/data_dictionary.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "storage/driver_trace.h"
#include "storage/fwf/registration.h"

namespace ordilan {
namespace {

TEST(DataDictionaryTest, FileDeclaration) {
  const FileDesc& data = DataDeclaration();
  EXPECT_EQ(data.label, "DATA");
  EXPECT_EQ(data.prefix, "DAT");
  EXPECT_EQ(data.driver_name, "FWF");
  // The layout and the record buffer must both be 150 bytes, the sum of the six field sizes.
  EXPECT_EQ(data.layout.size, 150u);
  EXPECT_EQ(data.record.size(), 150u);
  EXPECT_EQ(data.keys.size(), 6u);
  EXPECT_TRUE(data.memos.empty());
  // The shared declaration keeps the create flag; only NewDataDeclaration clears it.
  EXPECT_TRUE(data.HasAttribute(kFileCreate));
  EXPECT_TRUE(data.owner.empty());
  // DAT:PASSWORD is plain text: driver traces must never dump this file's records.
  EXPECT_FALSE(data.HasAttribute(kFileAllowDetails));
  EXPECT_FALSE(data.HasDriverOption("ALLOWDETAILS"));
  EXPECT_EQ(std::string(kDataFileName), "data");
  EXPECT_TRUE(kDataCreate);
  EXPECT_EQ(kDataLockRecover, 10);
  // Comparing addresses shows DataRecordLayout returns the shared declaration's own layout, not a
  // copy.
  EXPECT_EQ(&DataRecordLayout(), &data.layout);
}

TEST(DataDictionaryTest, RecordFieldsInDeclarationOrder) {
  const struct {
    int number;
    const char* name;
    std::size_t size;
    std::size_t offset;
    const char* picture;
  } expected[] = {
      {kDatCompany, "DAT:COMPANY", 20, 0, "@s20"},
      {kDatRates, "DAT:RATES", 20, 20, "@s20"},
      {kDatUserId, "DAT:USERID", 20, 40, "@s20"},
      {kDatPassword, "DAT:PASSWORD", 20, 60, "@s20"},
      {kDatRefUrl, "DAT:REFURL", 50, 80, "@s50"},
      {kDatReceivedCheck, "DAT:RECEIVEDCHECK", 20, 130, "@s20"},
  };
  const FileDesc& data = DataDeclaration();
  ASSERT_EQ(data.layout.fields.size(), 6u);
  for (const auto& e : expected) {
    SCOPED_TRACE(e.name);
    // Field numbers are 1-based, and FieldNumber must map each name back to the same number, so
    // both lookups are tested per field.
    const FieldDesc* field = data.Field(e.number);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->type, TypeCode::kString);
    EXPECT_EQ(field->name, e.name);
    EXPECT_EQ(field->size, e.size);
    EXPECT_EQ(field->offset, e.offset);
    EXPECT_EQ(field->picture, e.picture);
    // This fails if two fields share a name or a field is missing from the name lookup.
    EXPECT_EQ(data.FieldNumber(e.name), e.number);
  }
}

TEST(DataDictionaryTest, KeysAreSingleAscendingDupNoCaseComponents) {
  const struct {
    int number;
    const char* label;
    const char* name;
    int component;
  } expected[] = {
      {kDatKeyCompany, "DAT:KEYCOMPANY", "DAT:KeyCompany", +1},
      {kDatKeyRates, "DAT:KEYRATES", "DAT:KeyRates", +2},
      {kDatKeyUserId, "DAT:KEYUSERID", "DAT:KeyUserId", +3},
      {kDatKeyPassword, "DAT:KEYPASSWORD", "DAT:KeyPassword", +4},
      {kDatKeyRefUrl, "DAT:KEYREFURL", "DAT:KeyRefUrl", +5},
      {kDatKeyReceivedCheck, "DAT:KEYRECEIVEDCHECK", "DAT:KeyReceivedCheck", +6},
  };
  FileDesc& data = DataDeclaration();
  for (const auto& e : expected) {
    SCOPED_TRACE(e.label);
    const KeyDesc& key = DataKeyDesc(e.number);
    // The key must be the very element at index number - 1 of the shared keys vector, so changes
    // through DataKeyDesc reach the declaration.
    EXPECT_EQ(&key, &data.keys[static_cast<std::size_t>(e.number) - 1]);
    // Each key points back at its owning FileDesc.
    EXPECT_EQ(key.file, &data);
    EXPECT_EQ(key.number, e.number);
    EXPECT_EQ(key.label, e.label);
    EXPECT_EQ(key.name, e.name);
    EXPECT_TRUE(key.external_name.empty());
    EXPECT_EQ(key.attributes, 0x1u | 0x4u) << "DUP 1 and NOCASE 4, nothing else";
    // Each key has one component, the field with the same number, written as +n for ascending
    // order.
    EXPECT_EQ(key.components, std::vector<int>{e.component});
  }
}

TEST(DataDictionaryTest, BuffersStartClearedAndTheHistoryRecordSharesTheLayout) {
  // A new declaration: the shared one holds whatever earlier tests of this process left in it.
  EXPECT_EQ(NewDataDeclaration("data")->record, std::vector<std::uint8_t>(150, ' '));
  EXPECT_EQ(DataHistoryRecord().size(), kDataRecordSize);
  // The history record and the record buffer share a layout but are separate storage, so writing
  // one never changes the other.
  EXPECT_NE(&DataHistoryRecord(), &DataDeclaration().record);
}

TEST(DataDictionaryTest, TheFwfDriverSupportsEveryFieldType) {
  // The registration is built without a host here; only its type support and short name are
  // checked.
  const DriverRegistration fwf = FwfRegistration(nullptr);
  for (const FieldDesc& field : DataRecordLayout().fields) {
    EXPECT_TRUE(fwf.SupportsType(field.type)) << field.name;
  }
  // The driver's short name must match the declaration's driver name, or the file would not find
  // its driver.
  EXPECT_EQ(fwf.ShortName(), DataDeclaration().driver_name);
}

TEST(DataDictionaryTest, TraceDeclaration) {
  // The declaration as the program starts with it: no name given yet (earlier tests name it).
  FileDesc& declared = DataDeclaration();
  // The name is swapped out to match the state at program start and restored at 259, so later
  // tests still see the name they set.
  const std::string given = std::exchange(declared.name, std::string());
  const std::string trace = FormatDeclaration(declared);
  declared.name = given;
  // The trace lists keys before the record, fields in declaration order, CRLF line ends, and a
  // blank line after the final END.
  EXPECT_EQ(trace,
            "FILE,DRIVER('FWF'),CREATE\r\n"
            "KEY(+DAT:COMPANY),DUP,NOCASE\r\n"
            "KEY(+DAT:RATES),DUP,NOCASE\r\n"
            "KEY(+DAT:USERID),DUP,NOCASE\r\n"
            "KEY(+DAT:PASSWORD),DUP,NOCASE\r\n"
            "KEY(+DAT:REFURL),DUP,NOCASE\r\n"
            "KEY(+DAT:RECEIVEDCHECK),DUP,NOCASE\r\n"
            "RECORD\r\n"
            "STRING(20),NAME('DAT:COMPANY')\r\n"
            "STRING(20),NAME('DAT:RATES')\r\n"
            "STRING(20),NAME('DAT:USERID')\r\n"
            "STRING(20),NAME('DAT:PASSWORD')\r\n"
            "STRING(50),NAME('DAT:REFURL')\r\n"
            "STRING(20),NAME('DAT:RECEIVEDCHECK')\r\n"
            "END\r\n"
            "END\r\n\r\n");
}

}  // namespace
}  // namespace ordilan
