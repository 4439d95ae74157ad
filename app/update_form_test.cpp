// The update form procedure on the scripted runtime against a real `data` file.
#include "app/update_form.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "app/testing_app_fixture.h"
#include "app/testing_program_run.h"
#include "runtime/testing_temp_dir.h"
#include "storage/fwf/fwf_driver.h"
#include "storage/os/fault_file.h"
#include "ui/key_codes.h"

namespace ordilan {
namespace {

// Store, Fetch, Stored and BoxCaptions come from AppTest. Stored lists each record as
// company|rates|userid|password|refurl|receivedcheck, which is the order the expected strings
// below follow.
class UpdateFormTest : public testing::AppTest {
 protected:
  // The caller's browse list primes a fresh record before an insert.
  std::uint8_t Run(std::uint8_t request) {
    // Change and delete rely on the record that Fetch left in the buffer, so only an insert clears
    // it.
    if (request == kRequestInsert) ClearRecord(DataRecordLayout(), DataDeclaration().record);
    CallRequest = request;
    return UpdateData();
  }

  // User id, password and received check are left blank, which is why they show as empty between
  // the bars in the stored strings.
  void TypeRecord(const char* company, const char* rates, const char* url) {
    runtime_.QueueType(kFormCompanyEntry, company);
    runtime_.QueueType(kFormRatesEntry, rates);
    runtime_.QueueType(kFormRefUrlEntry, url);
  }

  std::string FileBytes() const { return testing::ReadWholeFile(dir_.File("data.FWF")); }
};

TEST_F(UpdateFormTest, AnInsertClosedAtOnceAddsNothingAndAsksNothing) {
  // Both ways of closing are tried on the same file. Since nothing was typed, neither asks to
  // save, and the insert title is set once per call.
  for (bool by_cancel : {true, false}) {
    if (by_cancel) {
      runtime_.QueuePress(kFormCancel);
    } else {
      runtime_.QueueCloseWindow();
    }
    EXPECT_EQ(Run(kRequestInsert), kResponseCancelled);
    EXPECT_EQ(CallResponse, kResponseCancelled);
  }
  EXPECT_TRUE(runtime_.MessageBoxesShown().empty());
  EXPECT_TRUE(Stored().empty());
  EXPECT_EQ(runtime_.TitlesShown(), (std::vector<std::string>{kInsertTitle, kInsertTitle}));
}

TEST_F(UpdateFormTest, OkInsertsTheTypedRecordAndCutsAValueToItsField) {
  TypeRecord("Acme Rewards", "0.02/click", "http://acme.example/r?id=7");
  // The password field keeps 20 characters, so the stored value loses the final "u".
  runtime_.QueueType(kFormPasswordEntry, "abcdefghijklmnopqrstu");  // 21 characters
  runtime_.QueuePress(kFormOk);
  EXPECT_EQ(Run(kRequestInsert), kResponseCompleted);
  EXPECT_EQ(Stored(),
            (std::vector<std::string>{
                "Acme Rewards|0.02/click||abcdefghijklmnopqrst|http://acme.example/r?id=7|"}));
  // A completed call leaves CallRequest reset to none.
  EXPECT_EQ(CallRequest, kRequestNone);
}

TEST_F(UpdateFormTest, CtrlQuoteRecallsTheValueOfTheLastCompletedForm) {
  TypeRecord("Acme", "1", "http://acme.example/ref");
  runtime_.QueuePress(kFormOk);
  ASSERT_EQ(Run(kRequestInsert), kResponseCompleted);
  // Only the company is typed the second time. Ctrl+' in the URL entry recalls the first form's
  // URL, while rates, which are not recalled, stay blank.
  runtime_.QueueType(kFormCompanyEntry, "Bright");
  runtime_.QueueKey(kFormRefUrlEntry, kCtrlQuote);
  runtime_.QueuePress(kFormOk);
  ASSERT_EQ(Run(kRequestInsert), kResponseCompleted);
  EXPECT_EQ(Stored(), (std::vector<std::string>{"Acme|1|||http://acme.example/ref|",
                                                "Bright||||http://acme.example/ref|"}));
}

TEST_F(UpdateFormTest, AChangeSavedWithoutAnEditWritesNothing) {
  // An unedited change still reports completed, and the byte comparison shows the file was not
  // rewritten.
  Store({"Acme", "1", "u", "p", "http://a.example", "no"});
  const std::string before = FileBytes();
  Fetch("Acme");
  runtime_.QueuePress(kFormOk);
  EXPECT_EQ(Run(kRequestChange), kResponseCompleted);
  EXPECT_EQ(runtime_.TitlesShown(), std::vector<std::string>{kChangeTitle});
  EXPECT_EQ(FileBytes(), before);
}

TEST_F(UpdateFormTest, AChangeIsWritten) {
  Store({"Acme", "1", "u", "p", "http://a.example", "no"});
  Fetch("Acme");
  runtime_.QueueType(kFormReceivedCheckEntry, "2026-11-30");
  runtime_.QueuePress(kFormOk);
  EXPECT_EQ(Run(kRequestChange), kResponseCompleted);
  EXPECT_EQ(Stored(), std::vector<std::string>{"Acme|1|u|p|http://a.example|2026-11-30"});
}

TEST_F(UpdateFormTest, ADeleteShowsOnlyTheConfirmation) {
  Store({"Acme"});
  Store({"Bright"});
  struct Case {
    const char* company;
    int answer;
    std::uint8_t response;
    std::vector<std::string> left;
  };
  // Both cases fetch Acme: No leaves both records, and Yes removes Acme. Each case shows exactly
  // one confirmation box.
  const Case cases[] = {
      {"Acme", kButtonNo, kResponseCancelled, {"Acme|||||", "Bright|||||"}},
      {"Acme", kButtonYes, kResponseCompleted, {"Bright|||||"}},
  };
  for (const Case& each : cases) {
    Fetch(each.company);
    runtime_.QueueAnswer(each.answer);
    EXPECT_EQ(Run(kRequestDelete), each.response);
    EXPECT_EQ(Stored(), each.left);
  }
  EXPECT_EQ(runtime_.MessageBoxesShown().size(), 2u);
  EXPECT_TRUE(runtime_.TitlesShown().empty()) << "no form opened for a delete";
}

TEST_F(UpdateFormTest, CancellingAnEditedFormAsksSaveRecord) {
  struct Case {
    const char* how;
    std::function<void(ScriptedRuntime&)> cancel;
    int answer;
    std::uint8_t response;
    std::vector<std::string> stored;
  };
  const auto press_cancel = [](ScriptedRuntime& ui) {
    ui.QueueType(kFormCompanyEntry, "Acme");
    ui.QueuePress(kFormCancel);
  };
  // Esc while the typed text is still in the entry: it counts as an edit all the same.
  const auto esc_in_entry = [](ScriptedRuntime& ui) {
    ui.QueueTypeWithoutAccepting(kFormCompanyEntry, "Acme");
    ui.QueueKey(kFormCompanyEntry, kEscKey);
  };
  // The cases run in order on one file, so stored results accumulate. "Esc, No" still shows the
  // Acme saved by "Cancel, Yes", and "Esc, Yes" adds a second Acme.
  const Case cases[] = {
      {"Cancel, No", press_cancel, kButtonNo, kResponseCancelled, {}},
      {"Cancel, Yes", press_cancel, kButtonYes, kResponseCompleted, {"Acme|||||"}},
      {"Esc, No", esc_in_entry, kButtonNo, kResponseCancelled, {"Acme|||||"}},
      {"Esc, Yes", esc_in_entry, kButtonYes, kResponseCompleted, {"Acme|||||", "Acme|||||"}},
  };
  for (const Case& each : cases) {
    each.cancel(runtime_);
    runtime_.QueueAnswer(each.answer);
    EXPECT_EQ(Run(kRequestInsert), each.response) << each.how;
    EXPECT_EQ(Stored(), each.stored) << each.how;
  }
  // Every one of the four cancels asks the same Save Record question.
  EXPECT_EQ(BoxCaptions(), std::vector<std::string>(4, "Save Record"));
}

TEST_F(UpdateFormTest, CancelOfSaveRecordKeepsTheFormOpen) {
  runtime_.QueueType(kFormCompanyEntry, "Acme");
  runtime_.QueuePress(kFormCancel);
  // Cancel in the Save Record box returns to the form with the typed company kept, so the later OK
  // stores both values together.
  runtime_.QueueAnswer(kButtonCancel);
  runtime_.QueueType(kFormRatesEntry, "5%");
  runtime_.QueuePress(kFormOk);
  EXPECT_EQ(Run(kRequestInsert), kResponseCompleted);
  EXPECT_EQ(Stored(), std::vector<std::string>{"Acme|5%||||"});
}

TEST_F(UpdateFormTest, AFailedWriteKeepsTheFormOpenAndLosesNothingCommitted) {
  // Acme is stored before the faulty file system is put in place, so it is the committed record
  // that must survive.
  Store({"Acme"});
  // The file is opened again through the faulty disk.
  (void)DataRelations.Close();
  os::FaultFileSystem faults(os::DefaultFileSystem());
  fwf::TheFwfDriver().set_file_system(&faults);
  ASSERT_EQ(DataRelations.Open(), kLevelBenign);
  (void)Stored();
  // The script presses OK twice, and each press gets an insert error box. The expected title
  // between them shows that the form stayed open after the first failure. Closing the window then
  // asks Save Record, and No ends the call as cancelled.
  runtime_.QueueType(kFormCompanyEntry, "Bright");
  runtime_.QueuePress(kFormOk);
  runtime_.QueueAnswer(kButtonOk);
  runtime_.QueueExpectTitle(kInsertTitle);
  runtime_.QueuePress(kFormOk);
  runtime_.QueueAnswer(kButtonOk);
  runtime_.QueueCloseWindow();
  runtime_.QueueAnswer(kButtonNo);
  faults.ArmFailure(1, /*persistent=*/true);
  EXPECT_EQ(Run(kRequestInsert), kResponseCancelled);
  faults.Disarm();
  (void)DataRelations.Close();
  fwf::TheFwfDriver().set_file_system(os::DefaultFileSystem());
  ASSERT_EQ(DataRelations.Open(), kLevelBenign);
  EXPECT_EQ(BoxCaptions(), (std::vector<std::string>{"Record Insert Error", "Record Insert Error",
                                                     "Save Record"}));
  EXPECT_EQ(Stored(), std::vector<std::string>{"Acme|||||"});
}

}  // namespace
}  // namespace ordilan

namespace ordilan {
namespace {

// This process holds Acme with rates 1% in its buffer, while the batch run rewrites rates to 2% in
// the file. Saving the form's user id then meets the changed record.
TEST_F(UpdateFormTest, ARecordChangedByAnotherProcessGivesMessage7AndShowsTheirVersion) {
  Store({"Acme", "1%"});
  Watch(DataDeclaration());
  Fetch("Acme");
  // The other process: the program itself, changing the same record's rates.
  const testing::ProgramResult other =
      testing::RunScriptIn(dir_.path(), "select 8 1\npress 13\ntype 8 2%\npress 17\npress 7\n");
  ASSERT_EQ(other.exit_code, 0) << other.err << other.out;
  runtime_.QueueType(kFormUserIdEntry, "mine");
  runtime_.QueuePress(kFormOk);
  runtime_.QueueAnswer(kButtonOk);
  runtime_.QueueCloseWindow();
  runtime_.QueueAnswer(kButtonNo);
  // After the box, the window is closed and No is answered, so "mine" is never written.
  EXPECT_EQ(Run(kRequestChange), kResponseCancelled);
  ASSERT_FALSE(runtime_.MessageBoxesShown().empty());
  const MessageBoxRequest& box = runtime_.MessageBoxesShown()[0].request;
  EXPECT_NE(box.text.find("changed by another station"), std::string::npos) << box.text;
  // The other version is what the form showed afterwards, and what the file keeps.
  std::string rates = DataDeclaration().FieldValue(kDatRates)->GetText();
  // The fixed-width field comes back padded with blanks, so trailing spaces are cut. An all-blank
  // value gives npos + 1 = 0 and an empty string.
  EXPECT_EQ(rates.substr(0, rates.find_last_not_of(' ') + 1), "2%");
  EXPECT_EQ(Stored(), std::vector<std::string>{"Acme|2%||||"});
}

// Notes what the password entry shows and where the focus is whenever a key or the reveal button
// reaches the form.
class PasswordWatchingRuntime : public ScriptedRuntime {
 public:
  struct Seen {
    std::string shown;
    int focus = 0;
  };
  // The entry text and the focus are read only at the next Accept, after the form has handled the
  // reveal event.
  Event Accept(WindowId window) override {
    // The form handles a key between the Accept that returned it and the next one.
    if (pending_ != 0) {
      seen_.push_back({ShownText(pending_, kFormPasswordEntry), FocusedControl(pending_)});
      pending_ = 0;
    }
    const Event event = ScriptedRuntime::Accept(window);
    if (event.code == kEventAlertKey ||
        (event.code == kEventAccepted && event.control == kFormRevealPassword)) {
      pending_ = window;
    }
    return event;
  }
  std::vector<Seen> seen_;

 private:
  // Zero means no reveal event is waiting to be recorded.
  WindowId pending_ = 0;
};

TEST_F(UpdateFormTest, ThePasswordIsMaskedAndCtrlHOrTheButtonRevealItKeepingFocusAndTyping) {
  struct Case {
    const char* how;
    void (*reveal)(ScriptedRuntime&);
  };
  const Case cases[] = {
      {"Ctrl+H", [](ScriptedRuntime& ui) { ui.QueueKey(kFormPasswordEntry, kCtrlKey | 'H'); }},
      {"the button", [](ScriptedRuntime& ui) { ui.QueuePress(kFormRevealPassword); }},
  };
  for (const Case& each : cases) {
    // A fresh runtime per case means seen_ starts empty for each case.
    PasswordWatchingRuntime ui;
    UseRuntime(ui);
    // Cancelled: the reveal stored nothing, so the form asks and "No" leaves the file alone.
    ui.QueueTypeWithoutAccepting(kFormPasswordEntry, "s3cret");
    // The reveal runs twice: the first shows "s3cret", so the entry starts masked here, and the
    // second masks it again as six stars. Focus stays on the password entry both times.
    each.reveal(ui);
    each.reveal(ui);
    ui.QueuePress(kFormCancel);
    ui.QueueAnswer(kButtonNo);
    EXPECT_EQ(Run(kRequestInsert), kResponseCancelled) << each.how;
    ASSERT_EQ(ui.seen_.size(), 2u) << each.how;
    EXPECT_EQ(ui.seen_[0].shown, "s3cret") << each.how;
    EXPECT_EQ(ui.seen_[0].focus, kFormPasswordEntry) << each.how;
    EXPECT_EQ(ui.seen_[1].shown, "******") << each.how;
    EXPECT_EQ(ui.seen_[1].focus, kFormPasswordEntry) << each.how;
    const std::vector<std::string> before = Stored();
    // The text typed without accepting was never stored, so no record carries it.
    EXPECT_EQ(std::count(before.begin(), before.end(), std::string(each.how) + "|||s3cret||"), 0)
        << each.how;

    // Saved: the typing survived the reveal and OK stores it.
    ui.QueueType(kFormCompanyEntry, each.how);
    // The typed password is accepted only through OK, after the reveal, and is then stored exactly
    // once.
    ui.QueueTypeWithoutAccepting(kFormPasswordEntry, "s3cret");
    each.reveal(ui);
    ui.QueuePress(kFormOk);
    EXPECT_EQ(Run(kRequestInsert), kResponseCompleted) << each.how;
    const std::vector<std::string> after = Stored();
    EXPECT_EQ(after.size(), before.size() + 1) << each.how;
    EXPECT_EQ(std::count(after.begin(), after.end(), std::string(each.how) + "|||s3cret||"), 1)
        << each.how;
  }
}

TEST_F(UpdateFormTest, TheRevealButtonSitsBesideThePasswordEntryAndIsNamed) {
  const WindowDefinition form = UpdateFormDefinition();
  const ControlDefinition* entry = form.Control(kFormPasswordEntry);
  const ControlDefinition* button = form.Control(kFormRevealPassword);
  const ControlDefinition* ok = form.Control(kFormOk);
  ASSERT_TRUE(entry && button && ok);
  // The button shares the entry's parent and row and starts right of the entry's end. Its right
  // edge is shifted by the sheet's left edge before being compared with OK's x.
  EXPECT_EQ(button->parent, entry->parent);
  EXPECT_EQ(button->place.y, entry->place.y);
  EXPECT_GT(button->place.x, entry->place.x + entry->place.width) << "does not cover the entry";
  const int sheet_left = form.Control(kFormSheet)->place.x;
  EXPECT_LT(button->place.x + button->place.width + sheet_left, ok->place.x) << "nor OK";
  // The no-focus flag is what lets a press leave the focus in the password entry.
  EXPECT_TRUE(button->Has(kControlNoFocus));
  EXPECT_NE(button->tip.find("Ctrl+H"), std::string::npos) << button->tip;
  EXPECT_TRUE(std::filesystem::is_regular_file(button->icon)) << button->icon;
}

}  // namespace
}  // namespace ordilan
