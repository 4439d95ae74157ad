// Moving data in and out through the main window on the scripted runtime: the import preview and
// its refusals (nothing written), the export → import round trip, the daily backup and its restore.
#include "app/transfer_actions.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <ctime>

#include "app/main_window.h"
#include "app/file_protection.h"
#include "app/list_find.h"
#include "app/preferences.h"
#include "app/testing_app_fixture.h"
#include "runtime/clock.h"
#include "storage/fwf/protection.h"
#include "storage/os/file.h"
#include "ui/key_codes.h"

namespace ordilan {
namespace {

using testing::ReadWholeFile;
using testing::WriteWholeFile;

// The same key combinations that kActions gives the import and the export.
constexpr int kImportKey = kCtrlKey | kShiftKey | 'I';
constexpr int kExportKey = kCtrlKey | kShiftKey | 'E';

// The file's modification time set to a local date and hour.
void SetModified(const char* path, int year, int month, int day, int hour) {
  // tm_isdst = -1 lets mktime decide daylight time for that date; both the access and the
  // modification time are set to the result, and a relative path resolves from the current
  // directory through AT_FDCWD.
  std::tm local{};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_isdst = -1;
  const std::time_t when = std::mktime(&local);
  const struct timespec times[2] = {{when, 0}, {when, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path, times, 0), 0);
}

// The clock is fixed at 10:00 on 20 May 2031, so "today" for the daily backup is the 20th; scoped_
// is declared after clock_ and so is built after it.
class TransferActionsTest : public testing::AppTest {
 protected:
  // Runs the main window through what was queued, then Exit.
  void Run() {
    // Exit is queued after whatever the test queued, so the window handles every earlier item
    // before it closes.
    runtime_.QueuePress(kMainExit);
    EXPECT_EQ(Newscreen(), kResponseCancelled);
  }
  const MessageBoxRequest& Box(std::size_t index) const {
    // Boxes are counted in the order they were shown; at() throws when fewer were shown.
    return runtime_.MessageBoxesShown().at(index).request;
  }
  std::vector<std::string> Sorted(std::vector<std::string> rows) {
    std::sort(rows.begin(), rows.end());
    return rows;
  }
  std::int32_t BackupRecords() {
    std::string problem;
    const auto facts = InspectBackup(problem);
    EXPECT_EQ(problem, "");
    // Gives -1 when there is no backup; a backup that exists but cannot be read fails the
    // expectation.
    return facts ? facts->records : -1;
  }

  FixedClock clock_{LocalDateTime{2031, 5, 20, 10, 0, 0, 0}};
  ScopedClock scoped_{clock_};
};

TEST_F(TransferActionsTest, ImportShowsAPreviewThenAddsEveryRecord) {
  Store({"Acme", "1"});
  // Headers differ in case from the field names and include a Notes column the layout lacks; the
  // quoted value containing a comma stays one field.
  WriteWholeFile("in.csv",
                 "Company,PASSWORD,Notes,RefUrl\n"
                 "Bright,s3cret,skip me,http://bright.example\n"
                 "\"Caf\xC3\xA9, Ltd\",,,\n");
  runtime_.QueueKey(kMainList, kImportKey);
  runtime_.QueueFileChoice(dir_.File("in.csv"));
  // Queued answers go to the message boxes in the order they appear.
  runtime_.QueueAnswer(kButtonYes);  // the preview
  runtime_.QueueAnswer(kButtonOk);   // "2 records imported"
  Run();
  ASSERT_EQ(runtime_.FileDialogsShown().size(), 1u);
  EXPECT_EQ(runtime_.FileDialogsShown()[0].purpose, FileDialogRequest::Purpose::kOpen);
  ASSERT_EQ(runtime_.MessageBoxesShown().size(), 2u);
  // Each row of the preview shows all six fields separated by " | ", so empty fields leave blanks
  // and the password appears only as the mask.
  EXPECT_EQ(Box(0).text,
            "Import 2 records from in.csv?\n\n"
            "Columns: COMPANY, PASSWORD, REFURL\n"
            "Skipped (no such field): Notes\n\n"
            "First rows:\n"
            "Bright |  |  | \x95\x95\x95\x95\x95\x95\x95\x95 | http://bright.example | \n"
            "Caf\xE9, Ltd |  |  |  |  | ");
  EXPECT_EQ(Box(0).text.find("s3cret"), std::string::npos) << "the preview masks passwords";
  EXPECT_EQ(Box(1).text, "2 records imported from in.csv.");
  // Stored rows join the six fields with "|"; they are sorted because the file's record order is
  // not what this test checks.
  EXPECT_EQ(Sorted(Stored()),
            (std::vector<std::string>{"Acme|1||||", "Bright|||s3cret|http://bright.example|",
                                      "Caf\xE9, Ltd|||||"}));
  // Acme alone: the backup was taken before the two new records landed.
  EXPECT_EQ(BackupRecords(), 1) << "the backup holds the file as it was before the import";
}

TEST_F(TransferActionsTest, ABadFileIsRefusedWithItsProblemsAndNothingIsWritten) {
  Store({"Acme", "1"});
  struct Case {
    std::string csv;
    int answer;  // to the box that lists the problems or previews the cut
    std::string listed;
  };
  // The first file is refused outright and gets only OK; the second passes the checks but would
  // cut a value, and No declines its preview.
  const Case cases[] = {
      {"COMPANY,RATES\nBright,2\n\"Snow \xE2\x98\x83\",3\nDawn\n", kButtonOk,
       "in.csv cannot be imported; nothing was written.\n"
       "line 3: COMPANY holds a character with no Windows-1252 form (U+2603)\n"
       "line 4: 1 values where the first line names 2 columns"},
      {"COMPANY\nA company name well over twenty\n", kButtonNo,
       "These values are longer than their field:\n"
       "line 2: COMPANY has 31 characters; the field holds 20\n\n"
       "Yes cuts them to fit; No stops without writing anything."},
  };
  for (const Case& each : cases) {
    WriteWholeFile("in.csv", each.csv);
    runtime_.QueueKey(kMainList, kImportKey);
    runtime_.QueueFileChoice(dir_.File("in.csv"));
    runtime_.QueueAnswer(each.answer);
    Run();
    const std::string& text = runtime_.MessageBoxesShown().back().request.text;
    EXPECT_NE(text.find(each.listed), std::string::npos) << text;
    EXPECT_EQ(Stored(), std::vector<std::string>{"Acme|1||||"});
    // BeforeWrite runs only after Yes, so neither case makes a backup.
    EXPECT_FALSE(std::filesystem::exists(kDataBackupName)) << "no write, no backup";
  }
}

TEST_F(TransferActionsTest, ExportThenImportGivesBackEveryRecordInTheListsOrder) {
  // Values with commas, quotes, CR LF and bare LF test quoting in both directions.
  const std::vector<std::vector<std::string>> records = {
      {"Zeta, Inc.", "5%", "z\"q\"", "p,w", "http://z.example/?a=1,b=\"2\"", "yes"},
      {"Caf\xE9 M\xFCller", "\xE9t\xE9", "line\r\nbreak", "", "", "two\nlines"},
      {"Alpha", "", "", "", "", ""},
  };
  for (const auto& record : records) Store(record);
  runtime_.QueueKey(kMainList, kExportKey);
  runtime_.QueueFileChoice(dir_.File("out"));  // the dialog adds ".csv"
  runtime_.QueueAnswer(kButtonOk);             // "3 records exported"
  runtime_.QueueKey(kMainList, kImportKey);
  runtime_.QueueFileChoice(dir_.File("out.csv"));
  runtime_.QueueAnswer(kButtonYes);
  runtime_.QueueAnswer(kButtonOk);
  Run();
  EXPECT_EQ(Box(0).text, "3 records exported to out.csv.");
  const std::string csv = ReadWholeFile("out.csv");
  EXPECT_EQ(csv.substr(0, csv.find("\r\n")), "COMPANY,RATES,USERID,PASSWORD,REFURL,RECEIVEDCHECK");
  EXPECT_LT(csv.find("Zeta"), csv.find("Caf\xC3\xA9 M\xC3\xBCller")) << "the list's order, UTF-8";
  EXPECT_LT(csv.find("M\xC3\xBCller"), csv.find("Alpha"));
  std::vector<std::string> twice;
  for (const auto& record : records) {
    std::string row;
    for (std::size_t i = 0; i < record.size(); ++i) row += (i ? "|" : "") + record[i];
    twice.push_back(row);
    twice.push_back(row);
  }
  // The import adds rather than replaces, so every record appears twice.
  EXPECT_EQ(Sorted(Stored()), Sorted(twice));
  // The folder of the last chosen file is remembered for the next dialog.
  EXPECT_EQ(TransferFolder(), dir_.path());
}

TEST_F(TransferActionsTest, AnExportOfANarrowedListSaysItHoldsOnlyTheRecordsShown) {
  Store({"Alpha"});
  Store({"Bravo"});
  Store({"Albatross"});
  runtime_.QueueKey(kMainList, kCtrlKey | 'F');
  // "al" narrows the list to Alpha and Albatross, so the first export holds 2 records; Esc clears
  // the find before the second export.
  runtime_.QueueTypeWithoutAccepting(kFindEntry, "al");
  runtime_.QueueKey(kFindEntry, kEnterKey);
  runtime_.QueueKey(kMainList, kExportKey);
  runtime_.QueueFileChoice(dir_.File("found.csv"));
  runtime_.QueueAnswer(kButtonOk);
  runtime_.QueueKey(kMainList, kEscKey);  // clears the find
  runtime_.QueueKey(kMainList, kExportKey);
  runtime_.QueueFileChoice(dir_.File("all.csv"));
  runtime_.QueueAnswer(kButtonOk);
  Run();
  EXPECT_EQ(Box(0).text,
            "2 records exported to found.csv. A find or a query narrows the list: only the records "
            "it shows were exported.");
  EXPECT_EQ(Box(1).text, "3 records exported to all.csv.");
  EXPECT_EQ(ReadWholeFile("found.csv").find("Bravo"), std::string::npos);
  EXPECT_NE(ReadWholeFile("all.csv").find("Bravo"), std::string::npos);
}

TEST_F(TransferActionsTest, TheBackupIsMadeBeforeTheFirstWriteOfARunAtMostOnceADay) {
  Store({"Acme", "1"});
  // The comma operator runs Copy first and then reads its error code, so the assertion checks the
  // copy.
  ASSERT_EQ((Copy(DataDeclaration(), kDataBackupName), ErrorCode()), 0);
  Store({"Bright", "2"});
  struct Case {
    int day;  // of May 2031 the backup was made; today is the 20th
    std::int32_t records_after;
  };
  // The file holds 2 records and the backup 1. A backup dated the 20th is today's, so it stays at
  // 1; one dated the 19th is stale and is replaced by a copy holding 2.
  const Case cases[] = {{20, 1}, {19, 2}};
  for (const Case& each : cases) {
    SetModified(kDataBackupName, 2031, 5, each.day, 8);
    DataBackup backup;
    EXPECT_EQ(backup.BeforeWrite(DataDeclaration()), "");
    EXPECT_EQ(BackupRecords(), each.records_after) << "made on the " << each.day;
  }
  // Once a run: a second write in the same run does not look again.
  Store({"Calm", "3"});
  DataBackup backup;
  // A fresh DataBackup sees a backup from the 1st and copies the file's 3 records; the same object
  // then skips its second check, even with the date set back again, so the backup stays at 3.
  SetModified(kDataBackupName, 2031, 5, 1, 8);
  EXPECT_EQ(backup.BeforeWrite(DataDeclaration()), "");
  EXPECT_EQ(BackupRecords(), 3);
  Store({"Dawn", "4"});
  SetModified(kDataBackupName, 2031, 5, 1, 8);
  EXPECT_EQ(backup.BeforeWrite(DataDeclaration()), "");
  EXPECT_EQ(BackupRecords(), 3);
}

// The companies the backup holds, in record order; {"none"} when there is no backup.
std::vector<std::string> BackupCompanies() {
  // Opened read-only, sharing with any other open, so the main window's own open does not block
  // it.
  std::unique_ptr<FileDesc> backup = NewDataDeclaration(kDataBackupName);
  Open(*backup, kReadOnly | kDenyNone);
  if (ErrorCode() != 0) return {"none"};
  std::vector<std::string> companies;
  Set(*backup);
  // Set positions before the first record, and Next reads until the error code signals the end.
  for (Next(*backup); ErrorCode() == 0; Next(*backup)) {
    std::string company = backup->FieldValue(kDatCompany)->GetText();
    companies.push_back(company.erase(company.find_last_not_of(' ') + 1));
  }
  Close(*backup);
  return companies;
}

// Opening a form, or asking for a delete, copies nothing until a record is about to be written.
TEST_F(TransferActionsTest, TheBackupWaitsForAWriteThatGoesAhead) {
  Store({"Acme", "1"});
  struct Case {
    const char* what;
    std::function<void(ScriptedRuntime&)> queue;
    std::vector<std::string> stored;
    std::vector<std::string> backup;
  };
  // The cases run in order on the same file: the first four write nothing, so no backup appears;
  // only the saved change makes one, holding Acme as it was.
  const Case cases[] = {
      {"change, cancelled",
       [](ScriptedRuntime& ui) {
         ui.QueuePress(kMainChange);
         ui.QueueType(kFormCompanyEntry, "Bright");
         ui.QueuePress(kFormCancel);
         ui.QueueAnswer(kButtonNo);  // "Save Record?" No
       },
       {"Acme|1||||"}, {"none"}},
      {"change, saved without an edit",
       [](ScriptedRuntime& ui) {
         ui.QueuePress(kMainChange);
         ui.QueuePress(kFormOk);
       },
       {"Acme|1||||"}, {"none"}},
      {"insert, cancelled",
       [](ScriptedRuntime& ui) {
         ui.QueuePress(kMainInsert);
         ui.QueuePress(kFormCancel);
       },
       {"Acme|1||||"}, {"none"}},
      {"delete, declined",
       [](ScriptedRuntime& ui) {
         ui.QueuePress(kMainDelete);
         ui.QueueAnswer(kButtonNo);
       },
       {"Acme|1||||"}, {"none"}},
      {"change, saved",
       [](ScriptedRuntime& ui) {
         ui.QueuePress(kMainChange);
         ui.QueueType(kFormCompanyEntry, "Bright");
         ui.QueuePress(kFormOk);
       },
       {"Bright|1||||"}, {"Acme"}},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.what);
    each.queue(runtime_);
    Run();
    EXPECT_EQ(Stored(), each.stored);
    EXPECT_EQ(BackupCompanies(), each.backup);
  }
}

TEST_F(TransferActionsTest, TheBackupHoldsTheFileAsItWasBeforeAnInsertOrADelete) {
  Store({"Acme", "1"});
  runtime_.QueuePress(kMainInsert);
  runtime_.QueueType(kFormCompanyEntry, "Bright");
  runtime_.QueuePress(kFormOk);
  Run();
  EXPECT_EQ(Stored(), (std::vector<std::string>{"Acme|1||||", "Bright|||||"}));
  EXPECT_EQ(BackupCompanies(), std::vector<std::string>{"Acme"});

  // With the backup removed, the delete makes a new one that still holds both records as they were
  // before the delete.
  std::filesystem::remove(kDataBackupName);
  runtime_.QueuePress(kMainDelete);  // the first row: Acme
  runtime_.QueueAnswer(kButtonYes);
  Run();
  EXPECT_EQ(Stored(), std::vector<std::string>{"Bright|||||"});
  EXPECT_EQ(BackupCompanies(), (std::vector<std::string>{"Acme", "Bright"}));
}

// A backup made before the password was set: the restore says it turns protection off.
TEST_F(TransferActionsTest, RestoringAnUnprotectedBackupOverAProtectedFileSaysSo) {
  Store({"Acme", "1"});
  // The backup is copied before protection is set, so it stays unprotected while the data file
  // gains a password.
  ASSERT_EQ((Copy(DataDeclaration(), kDataBackupName), ErrorCode()), 0);
  SetModified(kDataBackupName, 2031, 5, 19, 8);
  (void)DataRelations.Close();
  ASSERT_TRUE(fwf::ChangeFileProtection(os::DefaultFileSystem(), "data.FWF", std::nullopt, "pw",
                                        fwf::KdfParameters{10, 1, 1})
                  .ok());
  ASSERT_TRUE(IsProtectedFile(kDataFileName));
  // A right click on row 1 opens the popup, and the choice is matched by its label.
  runtime_.QueueClick(kMainList, 1, kMouseRightUp);
  runtime_.QueueMenuChoice("Restore backup\x85");
  runtime_.QueueAnswer(kButtonYes);
  runtime_.QueueAnswer(kButtonOk);
  Run();
  ASSERT_EQ(runtime_.MessageBoxesShown().size(), 2u);
  EXPECT_NE(Box(0).text.find("\n\nThe backup is not protected with a password, so after the "
                             "restore the data file is not either"),
            std::string::npos)
      << Box(0).text;
  EXPECT_EQ(Box(1).text,
            "The backup of 19 May 2031 08:00 was restored. The data file is not protected with a "
            "password now.");
  EXPECT_FALSE(IsProtectedFile(kDataFileName));
  // The file kept before the restore keeps the password the data file had.
  EXPECT_TRUE(IsProtectedFile(kBeforeRestoreName));
  // Reopened so that Stored can read the restored file.
  ASSERT_EQ(DataRelations.Open(), kLevelBenign);
  EXPECT_EQ(Stored(), std::vector<std::string>{"Acme|1||||"});
}

TEST_F(TransferActionsTest, RestoreOffersTheBackupWithItsDateAndKeepsTheFileItReplaces) {
  Store({"Acme", "1"});
  ASSERT_EQ((Copy(DataDeclaration(), kDataBackupName), ErrorCode()), 0);
  SetModified(kDataBackupName, 2031, 5, 19, 8);
  Store({"Bright", "2"});
  // The fixture's own open must go: only the main window holds the file while it restores.
  (void)DataRelations.Close();
  runtime_.QueueClick(kMainList, 1, kMouseRightUp);
  runtime_.QueueMenuChoice("Restore backup\x85");
  runtime_.QueueAnswer(kButtonYes);
  runtime_.QueueAnswer(kButtonOk);
  Run();
  ASSERT_EQ(DataRelations.Open(), kLevelBenign);
  ASSERT_EQ(runtime_.MessageBoxesShown().size(), 2u);
  // The first 49 characters end at "1 record", so the plural ending and the rest of the text are
  // not compared.
  EXPECT_EQ(Box(0).text.substr(0, 49), "Restore the backup of 19 May 2031 08:00 (1 record");
  EXPECT_EQ(Box(1).text, "The backup of 19 May 2031 08:00 was restored.");
  EXPECT_EQ(Stored(), std::vector<std::string>{"Acme|1||||"});
  EXPECT_EQ(runtime_.ListRowsShown().back().rows.size(), 1u) << "the list shows the backup";
  std::unique_ptr<FileDesc> kept = NewDataDeclaration(kBeforeRestoreName);
  Open(*kept, kReadOnly | kDenyNone);
  ASSERT_EQ(ErrorCode(), 0);
  // The kept copy holds the 2 records the file had before the restore.
  EXPECT_EQ(Records(*kept), 2);
  Close(*kept);
}

TEST_F(TransferActionsTest, ARestoreThatCannotReplaceTheFileLeavesItAsItWas) {
  Store({"Acme", "1"});
  ASSERT_EQ((Copy(DataDeclaration(), kDataBackupName), ErrorCode()), 0);
  Store({"Bright", "2"});
  // The fixture keeps its open: the file cannot be replaced under it.
  runtime_.QueueClick(kMainList, 1, kMouseRightUp);
  runtime_.QueueMenuChoice("Restore backup\x85");
  runtime_.QueueAnswer(kButtonYes);
  runtime_.QueueAnswer(kButtonOk);
  Run();
  // The error is the second box, after the confirmation; the file still holds both records.
  EXPECT_EQ(Box(1).text.substr(0, 33), "The backup could not be restored ");
  EXPECT_EQ(Stored(), (std::vector<std::string>{"Acme|1||||", "Bright|2||||"}));
}

TEST_F(TransferActionsTest, WithoutABackupRestoreSaysSo) {
  Store({"Acme", "1"});
  runtime_.QueueClick(kMainList, 1, kMouseRightUp);
  runtime_.QueueMenuChoice("Restore backup\x85");
  runtime_.QueueAnswer(kButtonOk);
  Run();
  // Without a backup, the restore stops at this single box and asks nothing.
  EXPECT_EQ(Box(0).text,
            "There is no backup yet: the program makes one (data.BAK) before the first change of "
            "each day.");
}

}  // namespace
}  // namespace ordilan
