/*
 * Checks the trace formats and the trace files. Format tests feed fixed files, errors and raw
 * field bytes to the Format functions and compare exact strings. The fixture tests point
 * ORDILAN_PROFILE at a temporary profile, register the in-memory driver and fix the clock, then
 * drive Create, Open, Add, Set and Get on a people file and compare the resulting log. TearDown
 * restores the environment and the steady clock so later tests are unaffected.
 */
#include "storage/driver_trace.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "runtime/error_state.h"
#include "runtime/intl_settings.h"
#include "runtime/testing_temp_dir.h"
#include "storage/statements.h"
#include "storage/testing_declarations.h"
#include "storage/testing_memory_driver.h"

namespace ordilan {
namespace {

using testing::MakeField;

// Code 0 means no error and leaves the text empty; otherwise the text is the runtime's message for
// the code, which call lines show after "Error: ".
ErrorState PostedError(int code, std::string driver_text = {}) {
  ErrorState error;
  error.code = code;
  error.text = code == 0 ? std::string() : ErrorMessage(code);
  error.driver_text = std::move(driver_text);
  return error;
}

TEST(DriverTraceFormatTest, CallLines) {
  auto file = testing::MakePeopleFile("MEMORY");
  // Heads over 18 characters, like the GETfilekey and SETkeykey ones, are followed by a single
  // space only; op 200 has no name, so its line starts at the bracket. Code 90 with driver text is
  // the file-system case, shown as "File Error".
  const struct {
    OpCode op;
    const KeyDesc* key;
    int thread;
    ErrorState error;
    std::int64_t hundredths;
    const char* line;
  } cases[] = {
      {OpCode::kNext, nullptr, 1, PostedError(0), 0, "NEXT(PEOPLE 1)    Time Taken: 0.00 secs\r\n"},
      {OpCode::kAdd, nullptr, 12, PostedError(0), 1234,
       "ADD(PEOPLE 12)    Time Taken: 12.34 secs\r\n"},
      {OpCode::kGetFileKey, &file->keys[0], 1, PostedError(35), 105,
       "GETfilekey(PEOPLE,PEO:KEYNAME[1] 1) Error: Record Not Found Time Taken: 1.05 secs\r\n"},
      {OpCode::kSetKeyKey, &file->keys[1], 2, PostedError(0), 7,
       "SETkeykey(PEOPLE,PEO:KEYCITYAGE[2] 2) Time Taken: 0.07 secs\r\n"},
      {OpCode::kPut, nullptr, 1, PostedError(90, "No space left on device"), 0,
       "PUT(PEOPLE 1)     File Error: No space left on device Time Taken: 0.00 secs\r\n"},
      {static_cast<OpCode>(200), nullptr, 1, PostedError(0), 0,
       "(PEOPLE 1)        Time Taken: 0.00 secs\r\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatCallLine(c.op, *file, c.key, c.thread, c.error, c.hundredths), c.line);
  }
}

// With no driver text, code 90 falls back to the host error in os_error, translated through
// HostErrorCode and ErrorMessage.
TEST(DriverTraceFormatTest, CodeNinetyWithoutDriverTextShowsTheHostMessage) {
  auto file = testing::MakePeopleFile("MEMORY");
  ErrorState error = PostedError(90);
  error.os_error = 39;
  EXPECT_EQ(FormatCallLine(OpCode::kFlush, *file, nullptr, 1, error, 0),
            "FLUSH(PEOPLE 1)   File Error: Handle Disk Full Time Taken: 0.00 secs\r\n");
}

TEST(DriverTraceFormatTest, DeclarationListsAttributesKeysMemosAndFields) {
  auto file = testing::MakePeopleFile("FWF");
  file->driver_options = "/ALLOWDETAILS";
  // The owner must come out masked; the last check confirms "secret" appears nowhere in the text.
  file->owner = "secret";
  file->attributes |= kFileEncrypt | kFileThread;
  file->keys[1].external_name = "cityage";
  // Component {3} is the third field, PEO:AGE, printed with a plus; kKeyIndex makes it INDEX and
  // kKeyOpt adds OPT.
  file->AddKey("PEO:IDXAGE", "PEO:IdxAge", kKeyIndex | kKeyOpt, {3});
  MemoDesc notes;
  notes.name = "PEO:NOTES";
  notes.external_name = "notes";
  notes.size = 200;
  file->AddMemo(notes);
  MemoDesc photo;
  photo.name = "PEO:PHOTO";
  // A blob prints as BLOB with no size even though it is binary.
  photo.attributes = kMemoBlob | kMemoBinary;
  file->AddMemo(photo);
  RecordLayout layout = file->layout;
  // Digits and places, not the 4-byte size, are what the declaration shows for a DECIMAL.
  FieldDesc amount = MakeField(TypeCode::kDecimal, 28, 4, "PEO:AMOUNT", "@n9.2");
  amount.digits = 7;
  amount.places = 2;
  layout.fields.push_back(amount);
  // Type code 40 is expected to fall outside the type table and print UNKNOWN; offset 32 plus size
  // 1 makes the record 33 bytes.
  layout.fields.push_back(MakeField(static_cast<TypeCode>(40), 32, 1, "PEO:ODD", ""));
  layout.size = 33;
  file->SetRecord(layout);
  EXPECT_EQ(FormatDeclaration(*file),
            "FILE,DRIVER('FWF','/ALLOWDETAILS'),OWNER(******),NAME('people'),CREATE,ENCRYPT,"
            "THREAD\r\n"
            "KEY(+PEO:NAME),DUP,NOCASE\r\n"
            "KEY(+PEO:CITY,-PEO:AGE),PRIMARY,NAME('cityage')\r\n"
            "INDEX(+PEO:AGE),OPT\r\n"
            "MEMO(200),NAME('notes')\r\n"
            "BLOB,BINARY\r\n"
            "RECORD\r\n"
            "STRING(10),NAME('PEO:NAME')\r\n"
            "STRING(6),NAME('PEO:CITY')\r\n"
            "LONG,NAME('PEO:AGE')\r\n"
            "DATE,NAME('PEO:BORN')\r\n"
            "TIME,NAME('PEO:SEEN')\r\n"
            "DECIMAL(7,2),NAME('PEO:AMOUNT')\r\n"
            "UNKNOWN,NAME('PEO:ODD')\r\n"
            "END\r\n"
            "END\r\n\r\n");
  EXPECT_EQ(FormatDeclaration(*file).find("secret"), std::string::npos);
}

TEST(DriverTraceFormatTest, DumpLinesForEachKindOfField) {
  struct Case {
    FieldDesc field;
    std::vector<std::uint8_t> bytes;
    const char* line;
  };
  // Builds four little-endian bytes; Load reads in host order, so these cases expect a
  // little-endian host.
  auto le32 = [](std::uint32_t v) {
    return std::vector<std::uint8_t>{std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16),
                                     std::uint8_t(v >> 24)};
  };
  // The bytes FB FF read as -5 signed and 65531 unsigned. A packed date is built with the year
  // shifted by 16, the month by 8 and the day low; 31 February is expected to fail SplitDate, so
  // the stored value is shown. A time with 25 in its top byte is rejected the same way.
  const Case cases[] = {
      {MakeField(TypeCode::kString, 0, 5, "A:TEXT", ""),
       {'a', 'b', ' ', ' ', ' '},
       "  A:TEXT            : 'ab   '\r\n"},
      {MakeField(TypeCode::kCString, 0, 5, "A:CTEXT", ""),
       {'x', 'y', 0, 'z', 0},
       "  A:CTEXT           : 'xy'\r\n"},
      {MakeField(TypeCode::kPString, 0, 5, "A:PTEXT", ""),
       {3, 'p', 'q', 'r', 's'},
       "  A:PTEXT           : 'pqr'\r\n"},
      {MakeField(TypeCode::kByte, 0, 1, "A:FLAG", ""), {0x0A}, "  A:FLAG            : 0AH\r\n"},
      {MakeField(TypeCode::kShort, 0, 2, "A:SHORT", ""),
       {0xFB, 0xFF},
       "  A:SHORT           : -5\r\n"},
      {MakeField(TypeCode::kUShort, 0, 2, "A:USHORT", ""),
       {0xFB, 0xFF},
       "  A:USHORT          : 65531\r\n"},
      {MakeField(TypeCode::kLong, 0, 4, "A:LONG", ""), le32(0xFFFFFFFE),
       "  A:LONG            : -2\r\n"},
      {MakeField(TypeCode::kULong, 0, 4, "A:ULONG", ""), le32(0xFFFFFFFE),
       "  A:ULONG           : 4294967294\r\n"},
      {MakeField(TypeCode::kSReal, 0, 4, "A:SREAL", ""), le32(0x3FC00000),
       "  A:SREAL           : 1.5\r\n"},
      {MakeField(TypeCode::kDate, 0, 4, "A:DATE", ""), le32(2026u << 16 | 1u << 8 | 1u),
       "  A:DATE            : 01 Jan 2026 (82184)\r\n"},
      {MakeField(TypeCode::kDate, 0, 4, "A:BADDATE", ""), le32(2026u << 16 | 2u << 8 | 31u),
       "  A:BADDATE         : Invalid date (132776479)\r\n"},
      {MakeField(TypeCode::kTime, 0, 4, "A:TIME", ""), le32(12u << 24),
       "  A:TIME            : 12:00:00.00 (4320001)\r\n"},
      {MakeField(TypeCode::kTime, 0, 4, "A:BADTIME", ""), le32(25u << 24),
       "  A:BADTIME         : Invalid time (419430400)\r\n"},
      {MakeField(TypeCode::kDecimal, 0, 3, "A:DECIMAL", ""),
       {0x01, 0x23, 0x45},
       "  A:DECIMAL         : 01 23 45 \r\n"},
      {MakeField(TypeCode::kString, 0, 2, "A:NAME_LONGER_THAN_EIGHTEEN", ""),
       {'o', 'k'},
       "  A:NAME_LONGER_THAN_EIGHTEEN: 'ok'\r\n"},
  };
  // Each case gets a fresh FileDesc whose record SetRecord sizes and clears, then is replaced by
  // the case's bytes.
  for (const Case& c : cases) {
    FileDesc file;
    RecordLayout layout;
    layout.fields = {c.field};
    layout.size = c.bytes.size();
    file.SetRecord(layout);
    file.record = c.bytes;
    EXPECT_EQ(FormatRecordDump(file), c.line);
  }
  // A REAL needs eight bytes.
  FileDesc file;
  RecordLayout layout;
  layout.fields = {MakeField(TypeCode::kReal, 0, 8, "A:REAL", "")};
  layout.size = 8;
  file.SetRecord(layout);
  const double value = -0.25;
  // The double is copied in host representation, which Load<double> reads back unchanged.
  std::memcpy(file.record.data(), &value, sizeof value);
  EXPECT_EQ(FormatRecordDump(file), "  A:REAL            : -0.25\r\n");
}

TEST(DriverTraceFormatTest, DatesUseTheMonthAbbreviationsInForce) {
  IntlSettings german;
  // Index 2 is the entry a packed month of 3 selects, since the lookup uses month - 1.
  german.month_abbreviations[2] = "Mrz";
  InstallIntlSettings(german);
  FileDesc file;
  RecordLayout layout;
  layout.fields = {MakeField(TypeCode::kDate, 0, 4, "A:DATE", "")};
  layout.size = 4;
  file.SetRecord(layout);
  const std::uint32_t packed = 2000u << 16 | 3u << 8 | 9u;  // 9 March 2000
  std::memcpy(file.record.data(), &packed, sizeof packed);
  const std::string dump = FormatRecordDump(file);
  // The settings are restored before the check, so a failing expectation cannot leave the changed
  // abbreviations installed for later tests.
  InstallIntlSettings(IntlSettings{});
  EXPECT_EQ(dump, "  A:DATE            : 09 Mrz 2000 (72755)\r\n");
}

// Trace files written through the statements: switches from the user profile, a fixed clock.
class DriverTraceFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Remembers whether the variable existed at all, so TearDown can unset it rather than leave it
    // empty.
    const char* old = std::getenv("ORDILAN_PROFILE");
    saved_profile_ = old == nullptr ? std::string() : std::string(old);
    had_profile_ = old != nullptr;
    profile_ = dir_.File("profile.ini");
    log_ = dir_.File("trace.log");
    setenv("ORDILAN_PROFILE", profile_.c_str(), 1);
    testing::RegisterMemoryDriver(driver_);
    // Each reading advances by 105 hundredths, matching the 1.05 secs the expected logs show per
    // call; the counter is static and keeps growing across tests.
    SetTraceTimer([] {
      static std::int64_t now = 0;
      return now += 105;  // every call takes 1.05 seconds
    });
  }
  void TearDown() override {
    SetTraceTimer(nullptr);
    if (had_profile_) {
      setenv("ORDILAN_PROFILE", saved_profile_.c_str(), 1);
    } else {
      unsetenv("ORDILAN_PROFILE");
    }
  }
  void WriteProfile(const std::string& switches) {
    // The section is VW plus the driver name MEMORY, and TraceFile sends the trace to the
    // temporary log instead of MEMORY.LOG.
    testing::WriteWholeFile(profile_, "[VWMEMORY]\n" + switches + "TraceFile=" + log_ + "\n");
  }

  testing::TempDir dir_;
  std::string profile_, log_, saved_profile_;
  bool had_profile_ = false;
  testing::MemoryDriver driver_;
};

TEST_F(DriverTraceFileTest, CallsWithDetailsAreTracedByteForByte) {
  WriteProfile("Profile=1\nDetails=1\n");
  auto file = testing::MakePeopleFile("MEMORY");
  file->driver_options = "/ALLOWDETAILS";
  Create(*file);
  Open(*file);
  // Sixteen bytes fill PEO:NAME (10) and PEO:CITY (6); the other fields keep the values SetRecord
  // cleared them to, which the dump shows as 0 and an invalid date and time.
  std::memcpy(file->record.data(), "Ann       Rome  ", 16);
  Add(*file);
  // Traced as SETkeykey on the first key; the dump lists the second key's components, PEO:CITY and
  // PEO:AGE.
  Set(file->keys[0], file->keys[1]);
  // Position 99 is expected to fail with Record Not Found, and the record is still dumped after
  // that call line.
  Get(*file, 99);
  const std::string thread = std::to_string(CurrentThreadNumber());
  // Mirrors the 18-character padding; heads already longer, like SETkeykey, get nothing added.
  auto pad = [](std::string head) {
    return head.append(18 - std::min<std::size_t>(18, head.size()), ' ');
  };
  const std::string record_dump =
      "  PEO:NAME          : 'Ann       '\r\n"
      "  PEO:CITY          : 'Rome  '\r\n"
      "  PEO:AGE           : 0\r\n"
      "  PEO:BORN          : Invalid date (0)\r\n"
      "  PEO:SEEN          : Invalid time (0)\r\n";
  EXPECT_EQ(testing::ReadWholeFile(log_),
            "FILE,DRIVER('MEMORY','/ALLOWDETAILS'),NAME('people'),CREATE\r\n"
            "KEY(+PEO:NAME),DUP,NOCASE\r\n"
            "KEY(+PEO:CITY,-PEO:AGE),PRIMARY\r\n"
            "RECORD\r\n"
            "STRING(10),NAME('PEO:NAME')\r\n"
            "STRING(6),NAME('PEO:CITY')\r\n"
            "LONG,NAME('PEO:AGE')\r\n"
            "DATE,NAME('PEO:BORN')\r\n"
            "TIME,NAME('PEO:SEEN')\r\n"
            "END\r\n"
            "END\r\n\r\n" +
                pad("CREATE(PEOPLE " + thread + ") ") + "Time Taken: 1.05 secs\r\n" +
                pad("OPEN(PEOPLE " + thread + ") ") + "Time Taken: 1.05 secs\r\n" +
                pad("ADD(PEOPLE " + thread + ") ") + "Time Taken: 1.05 secs\r\n" + record_dump +
                "SETkeykey(PEOPLE,PEO:KEYNAME[1] " + thread + ") Time Taken: 1.05 secs\r\n" +
                "  PEO:CITY          : 'Rome  '\r\n"
                "  PEO:AGE           : 0\r\n" +
                pad("GETfileptr(PEOPLE " + thread + ") ") +
                "Error: Record Not Found Time Taken: 1.05 secs\r\n" + record_dump);
}

TEST_F(DriverTraceFileTest, DetailsNeedTheFilesPermissionAndTracingNeedsTheProfileSwitch) {
  WriteProfile("Profile=1\nDetails=1\n");
  // Details=1 alone does not enable dumps without the FILE's permission.
  auto file = testing::MakePeopleFile("MEMORY");  // no ALLOWDETAILS
  Create(*file);
  Open(*file);
  Add(*file);
  const std::string text = testing::ReadWholeFile(log_);
  EXPECT_NE(text.find("ADD(PEOPLE"), std::string::npos);
  EXPECT_EQ(text.find("  PEO:NAME"), std::string::npos);

  file->attributes |= kFileAllowDetails;
  Open(*file);  // the switches are read again at OPEN
  Add(*file);
  EXPECT_NE(testing::ReadWholeFile(log_).find("  PEO:NAME"), std::string::npos);
  // Searching from offset 10 skips the declaration at the start, so any second FILE,DRIVER line
  // fails the check.
  EXPECT_EQ(testing::ReadWholeFile(log_).find("FILE,DRIVER", 10), std::string::npos)
      << "the declaration is written once";

  // Profile=0 is read at the next Open and turns tracing off; removing the log first lets the
  // check prove nothing was appended.
  WriteProfile("Profile=0\n");
  std::filesystem::remove(log_);
  Open(*file);
  Add(*file);
  EXPECT_FALSE(std::filesystem::exists(log_));
}

TEST_F(DriverTraceFileTest, SwitchesDefaultToOffAndToTheDriversLogName) {
  // Profile=2 counts as on because any non-zero value does; Details and TraceFile are absent here.
  testing::WriteWholeFile(profile_, "[VWFERNWOOD]\nProfile=2\n");
  const TraceSwitches fwf = ReadTraceSwitches("FERNWOOD");
  EXPECT_TRUE(fwf.enabled);
  EXPECT_FALSE(fwf.details);
  EXPECT_EQ(fwf.trace_file, "FERNWOOD.LOG");
  // The profile has no VWMEMORY section, so tracing takes its default of off.
  const TraceSwitches other = ReadTraceSwitches("MEMORY");
  EXPECT_FALSE(other.enabled);
}

}  // namespace
}  // namespace ordilan
