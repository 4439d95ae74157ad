// The data file's password in the program: the password window at start (wrong passwords refused
// after a growing delay, Esc gives up) and the popup actions, run through the batch mode.
#include "app/file_protection.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "app/batch_runtime.h"
#include "app/batch_script.h"
#include "app/testing_program_run.h"
#include "runtime/testing_temp_dir.h"
#include "storage/fwf/file_keys.h"
#include "storage/fwf/page_store.h"
#include "storage/fwf/protection.h"

namespace ordilan {
namespace {

using testing::ReadWholeFile;

// The key-derivation parameters passed to every ChangeFileProtection call in these tests.
constexpr fwf::KdfParameters kCheapKdf{10, 1, 1};

TEST(FileProtectionTest, WrongPasswordsAtStartAreRefusedAfterAGrowingDelay) {
  // Each case gives a script, whether the start unlocks the file, and the delays in order. Second
  // case: "wrong" asks for 1000 ms, "Right one" (capital R) for 2000, then "right one" unlocks;
  // the fourth case gives up with press 4 after one refusal.
  const struct {
    const char* script;
    bool unlocked;
    std::vector<int> delays;
  } cases[] = {
      {"type 2 right one\npress 3\n", true, {}},
      {"type 2 wrong\npress 3\nanswer OK\ntype 2 Right one\nkey 2 Enter\nanswer OK\n"
       "type 2 right one\npress 3\n",
       true,
       {1000, 2000}},
      {"key 2 Esc\n", false, {}},
      {"type 2 wrong\npress 3\nanswer OK\npress 4\n", false, {1000}},
      {"type 2 right one\nclose\n", false, {}},
  };
  testing::TempDir dir;
  // One record is seeded, then protected with "right one" and no previous password.
  testing::SeedWithFwfTool(dir.path(), {{"Acme", "5"}});
  const std::string path = dir.File("data.FWF");
  ASSERT_TRUE(
      fwf::ChangeFileProtection(os::DefaultFileSystem(), path, std::nullopt, "right one", kCheapKdf)
          .ok());
  // Kept so that each case can prove that neither unlocking nor giving up rewrites the file.
  const std::string protected_bytes = ReadWholeFile(path);
  std::vector<int> delays;
  // Collects each delay the password window asks for, in order.
  SetPasswordDelay([&](int milliseconds) { delays.push_back(milliseconds); });
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    // Each case starts with no key left by an earlier case's unlock; otherwise the read-only Open
    // below could succeed for a case that gave up.
    fwf::ForgetFileKeys();
    delays.clear();
    std::vector<BatchAction> actions;
    ASSERT_FALSE(ParseBatchScript(c.script, actions));
    std::ostringstream transcript;
    BatchRuntime runtime(transcript);
    runtime.QueueScript(actions);
    // The name is given without the .FWF extension, while the bytes are checked at data.FWF.
    EXPECT_EQ(UnlockDataFileAtStart(runtime, dir.File("data")), c.unlocked);
    // The streamed front() is evaluated only when the expectation fails, that is, when the list is
    // not empty.
    EXPECT_TRUE(runtime.Finish().empty()) << runtime.Finish().front();
    EXPECT_EQ(delays, c.delays);
    // Offset 0: the transcript must begin with the password window.
    EXPECT_EQ(transcript.str().find("window: Password"), 0u) << transcript.str();
    // Covers the password "right one" typed in the cases; "Right one" starts with a capital and is
    // not caught by this search.
    EXPECT_EQ(transcript.str().find("right"), std::string::npos);  // never shown
    std::unique_ptr<fwf::PageStore> store;
    fwf::StoreOptions read_only;
    read_only.access = os::Access::kRead;
    // The file opens only in the cases that unlocked it.
    EXPECT_EQ(fwf::PageStore::Open(os::DefaultFileSystem(), path, read_only, &store).ok(),
              c.unlocked);
    // The store is closed before the bytes are compared.
    store.reset();
    EXPECT_EQ(ReadWholeFile(path), protected_bytes);
  }
  SetPasswordDelay(nullptr);
  fwf::ForgetFileKeys();
  // The delay doubles from 1000 ms per wrong password and stops at 30000: the sixth would be 32000
  // and gives 30000.
  const std::vector<int> expected = {1000, 2000, 4000, 8000, 16000, 30000, 30000};
  for (int wrong = 1; wrong <= 7; ++wrong) {
    EXPECT_EQ(WrongPasswordDelayMs(wrong), expected[static_cast<std::size_t>(wrong - 1)]);
  }
}

// The whole story in the real program, each step a new run: protect, change, remove.
TEST(FileProtectionProcess, ProtectionIsTurnedOnChangedAndRemovedInTheBatchMode) {
  testing::TempDir dir;
  testing::SeedWithFwfTool(dir.path(), {{"Acme", "5"}, {"Zed", "6"}});
  const std::string path = dir.File("data.FWF");
  // The unprotected backup is why the first run's message names data.BAK.
  std::filesystem::copy_file(path, dir.File("data.BAK"));  // an older, unprotected backup
  // A right mouse release over the list opens the popup; the item to pick follows "menu ".
  const std::string popup = "key 8 MouseRightUp\nmenu ";
  // Runs in order: select row 2 and protect with "first pw"; unlock and change it to "second";
  // unlock and remove it; open the plain file again.
  const struct {
    std::string script;
    bool protected_after;
    std::string told;
  } runs[] = {
      {"select 8 2\n" + popup + "Protect with a password\xE2\x80\xA6\n" +
           "type 2 first pw\npress 3\ntype 2 first pw\npress 3\nanswer OK\npress 7\n",
       true, "box: Quessel organizer | The data file is now protected with a password. Without the "
             "password its records cannot be read: keep it safe.\\n\\nThe backup data.BAK was "
             "made before and is not protected; the next day's backup replaces it with a "
             "protected copy. | OK\n"},
      {"type 2 first pw\npress 3\n" + popup + "Change password\xE2\x80\xA6\n" +
           "type 2 first pw\npress 3\ntype 2 second\npress 3\ntype 2 second\npress 3\n"
           "answer OK\npress 7\n",
       true, "box: Quessel organizer | The password was changed. | OK\n"},
      {"type 2 second\npress 3\n" + popup +
           "Remove password protection\xE2\x80\xA6\ntype 2 second\npress 3\nanswer OK\n"
           "press 7\n",
       false, "box: Quessel organizer | The data file is no longer protected with a password. | OK\n"},
      {"press 7\n", false, "row: Acme"},
  };
  // Each run is a new program in the same folder, so it starts from the file the run before left.
  for (const auto& run : runs) {
    SCOPED_TRACE(run.script);
    const auto result = testing::RunScriptIn(dir.path(), run.script);
    EXPECT_EQ(result.exit_code, 0) << result.err;
    // The list shows the records in every run, protected or not.
    EXPECT_NE(result.out.find("row: Acme"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find(run.told), std::string::npos) << result.out;
    // The highlight stays on the row it was on (the second, where it was moved).
    const std::size_t last_list = result.out.rfind("list: Quessel organizer | 8 | ");
    ASSERT_NE(last_list, std::string::npos) << result.out;
    // 30 is the length of "list: Quessel organizer | 8 | " (6 + 17 + 3 + 1 + 3), so the two
    // characters read are the highlighted row and its newline; only the first run selected row 2.
    EXPECT_EQ(result.out.substr(last_list + 30, 2), run.script.starts_with("select") ? "2\n" : "1\n")
        << result.out;
    const std::string bytes = ReadWholeFile(path);
    // rfind at position 0 tests only for a prefix: a protected file begins with "fErNseal".
    EXPECT_EQ(bytes.rfind("fErNseal", 0) == 0, run.protected_after);
    // The record text "Acme" is readable in the file exactly when it is not protected.
    EXPECT_EQ(bytes.find("Acme") == std::string::npos, run.protected_after);
    // The first password never appears in either output stream, not even in the run that typed it
    // twice.
    EXPECT_EQ((result.out + result.err).find("first pw"), std::string::npos);
  }
  // Esc at the start of a protected file ends the program before the file is opened.
  ASSERT_TRUE(
      fwf::ChangeFileProtection(os::DefaultFileSystem(), path, std::nullopt, "pw", kCheapKdf).ok());
  const std::string before = ReadWholeFile(path);
  const auto result = testing::RunScriptIn(dir.path(), "key 2 Esc\n");
  EXPECT_EQ(result.exit_code, 0) << result.err;
  // The whole output is the window opening and closing: no list, so the file was never read.
  EXPECT_EQ(result.out, "window: Password\nclosed: Password\n");
  EXPECT_EQ(ReadWholeFile(path), before);
}

// The password items a popup line of the transcript offers enabled, in menu order.
std::vector<std::string> EnabledPasswordItems(std::string menu_line) {
  // Label "Protect wit&h a password" becomes "Protect with a password", which matches the names
  // below.
  std::erase(menu_line, '&');  // the mnemonics
  std::vector<std::string> enabled;
  for (const char* item : {"Protect with a password", "Change password",
                           "Remove password protection"}) {
    // An item counts only when it stands between bars and ends in the same bytes as the labels the
    // scripts pick; any other form in the line is not counted.
    if (menu_line.find("|" + std::string(item) + "\xE2\x80\xA6|") != std::string::npos) {
      enabled.push_back(item);
    }
  }
  return enabled;
}

TEST(FileProtectionProcess, ThePasswordItemsAreEnabledOnlyWhenTheyCanAct) {
  testing::TempDir dir;
  testing::SeedWithFwfTool(dir.path(), {{"Acme", "5"}});
  std::filesystem::copy_file(dir.File("data.FWF"), dir.File("data.BAK"));  // unprotected
  const std::string popup = "key 8 MouseRightUp\nmenu ";
  // Opens the popup and picks 0, so the transcript records the menu as it stands at that moment.
  const std::string look = popup + "0\n";
  const std::string script =
      look + popup + "Protect with a password\xE2\x80\xA6\ntype 2 pw\npress 3\ntype 2 pw\npress 3\n" +
      "answer OK\n" + look + popup + "Restore backup\xE2\x80\xA6\nanswer Yes\nanswer OK\n" + look +
      "press 7\n";
  const auto result = testing::RunScriptIn(dir.path(), script);
  ASSERT_EQ(result.exit_code, 0) << result.err;
  std::vector<std::vector<std::string>> shown;
  std::istringstream lines(result.out);
  for (std::string line; std::getline(lines, line);) {
    // Only the three looks give menu lines ending in "| 0"; the picks of real items end otherwise.
    if (line.starts_with("menu: ") && line.ends_with("| 0")) {
      shown.push_back(EnabledPasswordItems(line));
    }
  }
  const std::vector<std::string> unprotected = {"Protect with a password"};
  const std::vector<std::string> protected_file = {"Change password",
                                                   "Remove password protection"};
  // Before, after protecting, after restoring the unprotected backup.
  EXPECT_EQ(shown, (std::vector<std::vector<std::string>>{unprotected, protected_file,
                                                          unprotected}))
      << result.out;
  // Restoring the unprotected backup tells the user that the protection is gone.
  EXPECT_NE(result.out.find("The data file is not protected with a password now."),
            std::string::npos)
      << result.out;
}

}  // namespace
}  // namespace ordilan
