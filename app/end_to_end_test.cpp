// The program end to end: `ordilan --script` against a real data file in a fresh folder, checked
// through its transcript, its exit status and what the file holds afterwards.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/testing_program_run.h"
#include "runtime/testing_temp_dir.h"

namespace ordilan {
namespace {

using testing::ProgramResult;

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  // getline drops each newline, and a final newline adds no empty last line.
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The rows of the last state the main window's list showed, and its highlighted row.
struct ListState {
  std::vector<std::string> rows;
  int selection = -1;
};

ListState LastMainList(const std::string& transcript) {
  // A list state starts with this header line; its last field is the highlighted row.
  const std::string head = "list: Quessel organizer | 8 | ";
  ListState state;
  bool inside = false;
  for (const std::string& line : SplitLines(transcript)) {
    // rfind(prefix, 0) == 0 tests for a prefix. Each new header clears the rows, so only the last
    // list block is returned.
    if (line.rfind(head, 0) == 0) {
      state.rows.clear();
      state.selection = std::stoi(line.substr(head.size()));
      inside = true;
    } else if (inside && line.rfind("row: ", 0) == 0) {
      // Rows count only while they directly follow a header; any other line ends the block.
      state.rows.push_back(line.substr(5));
    } else {
      inside = false;
    }
  }
  return state;
}

std::vector<std::string> Boxes(const std::string& transcript) {
  std::vector<std::string> boxes;
  for (const std::string& line : SplitLines(transcript)) {
    // Boxes are collected over the whole transcript, so tests can count every message box shown in
    // a run.
    if (line.rfind("box: ", 0) == 0) boxes.push_back(line.substr(5));
  }
  return boxes;
}

// Three records added through the form, as a user would.
constexpr const char* kInsertThree =
    "press 12\n"
    "type 6 Acme Rewards\n"
    "type 8 0.02/click\n"
    "type 16 http://acme.example/r?id=7\n"
    "press 17\n"
    "press 12\n"
    "type 6 bright points\n"
    "type 10 jane_d\n"
    "press 17\n"
    "press 12\n"
    "type 6 Caf\xc3\xa9 Cash\n"
    "type 14 2026-11-30\n"
    "press 17\n";

// Each row has six columns joined by " | ", and a field left empty shows as nothing between two
// separators.
const std::vector<std::string> kThreeRows = {
    "Acme Rewards | 0.02/click |  |  |  | http://acme.example/r?id=7",
    "bright points |  | jane_d |  |  | ",
    "Caf\xc3\xa9 Cash |  |  |  | 2026-11-30 | ",
};

class EndToEnd : public ::testing::Test {
 protected:
  // A nonzero exit is recorded as a failure, but the result is still returned so the test can
  // inspect it; tests that expect exit status 1 call RunScriptIn directly.
  ProgramResult Run(const std::string& script, const std::vector<std::string>& extra = {}) {
    ProgramResult result = testing::RunScriptIn(dir_.path(), script, extra);
    EXPECT_EQ(result.exit_code, 0) << result.err << "\n" << result.out;
    return result;
  }
  // Every run of one test uses this folder, so a later run sees the data file an earlier run left.
  testing::TempDir dir_;
};

TEST_F(EndToEnd, ThreeInsertedRecordsShowInTheListAndStayInTheFile) {
  const ProgramResult first = Run(std::string(kInsertThree) + "press 7\n");
  EXPECT_EQ(LastMainList(first.out).rows, kThreeRows);
  EXPECT_TRUE(Boxes(first.out).empty());
  // A second run shows them again, in the order they were added.
  const ProgramResult second = Run("press 7\n");
  EXPECT_EQ(LastMainList(second.out).rows, kThreeRows);
  EXPECT_EQ(SplitLines(second.out).front(), "window: Quessel organizer");
}

TEST_F(EndToEnd, ChangeOneDeleteOneWithYesAndKeepOneWithNo) {
  // The first run fills the file; the second changes the second row, deletes the first with Yes,
  // then refuses to delete the new first row with No.
  Run(std::string(kInsertThree) + "press 7\n");
  const ProgramResult result =
      Run("select 8 2\n"
          "press 13\n"
          "expect-title Changing a data Record\n"
          "type 8 1.50/lead\n"
          "press 17\n"
          "select 8 1\n"
          "press 14\n"
          "answer Yes\n"
          "select 8 1\n"
          "key 8 Delete\n"
          "answer No\n"
          "press 7\n");
  // After the delete, "bright points" is row 1, so the refused delete leaves it and the third
  // record.
  EXPECT_EQ(
      LastMainList(result.out).rows,
      (std::vector<std::string>{"bright points | 1.50/lead | jane_d |  |  | ", kThreeRows[2]}));
  const std::vector<std::string> boxes = Boxes(result.out);
  ASSERT_EQ(boxes.size(), 2u);
  // Boxes are in order: the first was answered Yes, the second No.
  EXPECT_NE(boxes[0].find("| Yes"), std::string::npos) << boxes[0];
  EXPECT_NE(boxes[1].find("| No"), std::string::npos) << boxes[1];
  // A third run reads the same rows back, so the change and the delete reached the file.
  EXPECT_EQ(LastMainList(Run("press 7\n").out).rows, LastMainList(result.out).rows);
}

TEST_F(EndToEnd, CtrlQuoteInAnInsertFormRecallsTheLastCompletedValue) {
  // The second form types no value into control 16, yet its record ends with the first record's
  // value there.
  const ProgramResult result =
      Run("press 12\n"
          "type 6 Acme\n"
          "type 16 http://ref.example/me\n"
          "press 17\n"
          "press 12\n"
          "type 6 Bright\n"
          "key 16 Ctrl+'\n"
          "press 17\n"
          "press 7\n");
  EXPECT_EQ(LastMainList(result.out).rows,
            (std::vector<std::string>{"Acme |  |  |  |  | http://ref.example/me",
                                      "Bright |  |  |  |  | http://ref.example/me"}));
}

// The first form is dropped on No, the second saved on Yes, and the third returns to the form on
// Cancel, where an added value is saved with it.
TEST_F(EndToEnd, CancellingAnEditedFormTakesEachAnswerOfSaveRecord) {
  const ProgramResult result =
      Run("press 12\n"
          "type 6 Thrown away\n"
          "press 18\n"
          "answer No\n"
          "press 12\n"
          "type 6 Kept by Yes\n"
          "press 18\n"
          "answer Yes\n"
          "press 12\n"
          "type 6 Back to the form\n"
          "close\n"
          "answer Cancel\n"
          "type 8 5%\n"
          "press 17\n"
          "press 7\n");
  EXPECT_EQ(LastMainList(result.out).rows,
            (std::vector<std::string>{"Kept by Yes |  |  |  |  | ",
                                      "Back to the form | 5% |  |  |  | "}));
  const std::vector<std::string> boxes = Boxes(result.out);
  ASSERT_EQ(boxes.size(), 3u);
  // All three boxes, one per cancel or close, are the same save question.
  for (const std::string& box : boxes) EXPECT_EQ(box.rfind("Save Record | ", 0), 0u) << box;
}

TEST_F(EndToEnd, AnEmptyFileLeavesChangeAndDeleteNothingToDo) {
  const ProgramResult result = Run("press 13\npress 14\npress 7\n");
  EXPECT_TRUE(LastMainList(result.out).rows.empty());
  EXPECT_TRUE(Boxes(result.out).empty());
  // With no record selected, neither action opens the change window or asks anything.
  EXPECT_EQ(result.out.find("window: Changing"), std::string::npos);
}

TEST_F(EndToEnd, AFailedScriptWritesNothingTheUserWouldHaveHadToConfirm) {
  Run(std::string(kInsertThree) + "press 7\n");
  // The delete asks for a confirmation the script does not give: the runtime stops, and the
  // question is answered with the harmless button.
  const ProgramResult result = testing::RunScriptIn(dir_.path(), "select 8 1\npress 14\n");
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_NE(result.err.find("line 2:"), std::string::npos) << result.err;
  // A later run still lists all three records, so the unanswered delete removed nothing.
  EXPECT_EQ(LastMainList(Run("press 7\n").out).rows, kThreeRows);
}

TEST_F(EndToEnd, TextWithoutAWindows1252FormIsRefusedNotMangled) {
  const ProgramResult result =
      testing::RunScriptIn(dir_.path(), "press 12\ntype 6 Acme \xce\xa9mega\npress 17\npress 7\n");
  // The run stops with status 1, and the error quotes the characters that could not be converted.
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_NE(result.err.find("line 2: \"\xce\xa9\" has no Windows-1252 form"), std::string::npos)
      << result.err;
  EXPECT_EQ(LastMainList(result.out).rows, std::vector<std::string>{"Acme mega |  |  |  |  | "});
}

TEST_F(EndToEnd, PasswordsAreMaskedInTheTranscriptAndCopiedValuesNeverWritten) {
  const ProgramResult result =
      Run("press 12\n"
          "type 6 Acme\n"
          "type 10 jane_d\n"
          "type 12 s3cret\n"
          "type 16 file:///etc/passwd\n"
          "press 17\n"
          "key 8 Ctrl+C\n"
          "key 8 Ctrl+B\n"
          "key 8 Ctrl+U\n"
          "answer OK\n"
          "key 8 Ctrl+H\n"
          "press 7\n");
  // The masked column is eight symbols long although the typed password has six characters.
  const std::string mask = "\xe2\x80\xa2\xe2\x80\xa2\xe2\x80\xa2\xe2\x80\xa2"
                           "\xe2\x80\xa2\xe2\x80\xa2\xe2\x80\xa2\xe2\x80\xa2";
  const std::size_t revealed = result.out.find("s3cret");
  // The only place the password appears in clear is after the reveal key, so all output before
  // that point must hold the mask instead.
  ASSERT_NE(revealed, std::string::npos) << "Ctrl+H shows it\n" << result.out;
  const std::string before = result.out.substr(0, revealed);
  EXPECT_NE(before.find("row: Acme |  | jane_d | " + mask + " |"), std::string::npos) << result.out;
  // Two copies are reported in this order, the first marked as secret.
  EXPECT_NE(before.find("clipboard: copied (secret)\nclipboard: copied\n"), std::string::npos);
  // The clipboard is reported cleared before the program ends.
  EXPECT_NE(result.out.find("clipboard: cleared\n"), std::string::npos) << "cleared at exit";
  // No browser line appears, so the file: address was not opened.
  EXPECT_EQ(result.out.find("browser:"), std::string::npos) << "file: is refused";
  // Only the box answered with OK was shown.
  EXPECT_EQ(Boxes(result.out).size(), 1u);
  EXPECT_EQ(result.err, "");
}

}  // namespace
}  // namespace ordilan
