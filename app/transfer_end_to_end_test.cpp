// Moving data in and out in the batch mode (`ordilan --script`), against real files: export to
// CSV and PDF, import, the daily backup kept across runs and its restore.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <ctime>
#include <filesystem>

#include "app/data_backup.h"
#include "app/data_dictionary.h"
#include "app/testing_program_run.h"
#include "runtime/error_state.h"
#include "runtime/testing_temp_dir.h"
#include "storage/statements.h"

namespace ordilan {
namespace {

using testing::ReadWholeFile;
using testing::WriteWholeFile;

// Each test gets a fresh temporary folder. Run executes a batch script there and fails the test on
// a non-zero exit code, printing the program's stderr and stdout.
class TransferEndToEnd : public ::testing::Test {
 protected:
  testing::ProgramResult Run(const std::string& script) {
    testing::ProgramResult result = testing::RunScriptIn(dir_.path(), script);
    EXPECT_EQ(result.exit_code, 0) << result.err << result.out;
    return result;
  }
  // Records in the FWF file `name` of the test's folder; -1 when it does not open.
  std::int32_t RecordsIn(const std::string& name) {
    // The file is opened read-only and deny-none, and the error code right after Open decides the
    // -1 result, so a backup that was never written gives -1 rather than 0.
    std::unique_ptr<FileDesc> file = NewDataDeclaration(dir_.File(name));
    Open(*file, kReadOnly | kDenyNone);
    if (ErrorCode() != 0) return -1;
    const std::int32_t records = Records(*file);
    Close(*file);
    return records;
  }
  static bool Has(const testing::ProgramResult& result, const std::string& line) {
    // The text is searched anywhere in the transcript, so an expected line only has to appear, not
    // start a line.
    return result.out.find(line) != std::string::npos;
  }
  testing::TempDir dir_;
};

TEST_F(TransferEndToEnd, ExportsTheListToCsvAndTheReportToPdfWithoutWritingData) {
  // The three records are seeded in the order delta, Café, alpha. The CSV below keeps that record
  // order, while the PDF check expects them sorted as alpha, Café, delta.
  testing::SeedWithFwfTool(dir_.path(), {{"delta", "4"}, {"Caf\xC3\xA9", "2"}, {"alpha", "1"}});
  const auto result = Run(
      "key 8 Ctrl+Shift+E\nfile out\nanswer OK\n"
      "key 8 Ctrl+Shift+P\nfile report\ntimers 50\n"
      "press 7\n");
  EXPECT_TRUE(Has(result, "file: Export CSV | out.csv\n")) << result.out;
  EXPECT_TRUE(Has(result, "box: Quessel organizer | 3 records exported to out.csv. | OK"));
  EXPECT_EQ(ReadWholeFile(dir_.File("out.csv")),
            "COMPANY,RATES,USERID,PASSWORD,REFURL,RECEIVEDCHECK\r\n"
            "delta,4,u,p,http://x,no\r\n"
            "Caf\xC3\xA9,2,u,p,http://x,no\r\n"
            "alpha,1,u,p,http://x,no\r\n");
  const std::string text = testing::PdfText(dir_.File("report.pdf"));
  ASSERT_FALSE(text.empty()) << "no PDF, or pdftotext read nothing";
  // Each company is searched from where the previous one was found, so the report must list them
  // in this order. A missing one makes found npos, and every later search then fails too.
  std::size_t at = 0;
  for (const char* company : {"alpha", "Caf\xC3\xA9", "delta"}) {
    const std::size_t found = text.find(company, at);
    EXPECT_NE(found, std::string::npos) << company << "\n" << text;
    at = found;
  }
  // An export only reads the file, so no backup may exist afterwards.
  EXPECT_FALSE(std::filesystem::exists(dir_.File(kDataBackupName))) << "nothing was written";
}

TEST_F(TransferEndToEnd, ImportKeepsOneBackupADayAndRestoreBringsItBack) {
  testing::SeedWithFwfTool(dir_.path(), {{"Acme", "1"}});
  // The header is in lower case and names only two columns, yet both lines import.
  WriteWholeFile(dir_.File("in.csv"), "company,rates\nBright,2\nCalm,3\n");
  const std::string import = "key 8 Ctrl+Shift+I\nfile in.csv\nanswer Yes\nanswer OK\n";
  const auto first = Run(import + "press 7\n");
  EXPECT_TRUE(Has(first, "box: Quessel organizer | 2 records imported from in.csv. | OK"))
      << first.out;
  // One seeded record plus two imported ones gives 3. The backup holds the single record the file
  // had before the import.
  EXPECT_EQ(RecordsIn("data.FWF"), 3);
  EXPECT_EQ(RecordsIn(kDataBackupName), 1);
  // The same day: the backup stays as the day's first write found the file.
  Run(import + "press 7\n");
  // A second import adds two more records, giving 5, while the backup still has 1.
  EXPECT_EQ(RecordsIn("data.FWF"), 5);
  EXPECT_EQ(RecordsIn(kDataBackupName), 1);

  const auto restored = Run(
      "key 8 MouseRightUp\nmenu Restore backup\xE2\x80\xA6\nanswer Yes\nanswer OK\npress 7\n");
  // The restore confirmation names the backup's record count.
  EXPECT_TRUE(Has(restored, "(1 record)?")) << restored.out;
  EXPECT_TRUE(Has(restored, "was restored. | OK")) << restored.out;
  EXPECT_TRUE(Has(restored, "row: Acme | 1 |")) << restored.out;
  EXPECT_EQ(RecordsIn("data.FWF"), 1);
  // The file as it was before the restore, with 5 records, is kept under kBeforeRestoreName.
  EXPECT_EQ(RecordsIn(kBeforeRestoreName), 5);
}

TEST_F(TransferEndToEnd, ARefusedImportWritesNothing) {
  testing::SeedWithFwfTool(dir_.path(), {{"Acme", "1"}});
  WriteWholeFile(dir_.File("bad.csv"), "COMPANY,RATES\nBright,2\n\"open quote,3\n");
  const auto result = Run("key 8 Ctrl+Shift+I\nfile bad.csv\nanswer OK\npress 7\n");
  // The escaped "\\n" is a backslash followed by n, which is how the box's line break appears in
  // the transcript.
  EXPECT_TRUE(Has(result, "bad.csv cannot be imported; nothing was written.\\nline 3: "))
      << result.out;
  EXPECT_EQ(RecordsIn("data.FWF"), 1);
  EXPECT_FALSE(std::filesystem::exists(dir_.File(kDataBackupName)));
}

}  // namespace
}  // namespace ordilan
