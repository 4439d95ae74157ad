// SEND "QUICKSCAN": its replies, where the setting applies, and passes that read ahead giving the
// very records, in the very order, of passes that do not.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "runtime/error_state.h"
#include "storage/fwf/fwf_driver.h"
#include "storage/fwf/testing_files.h"
#include "storage/os/testing_temp_dir.h"
#include "storage/statements.h"

namespace ordilan::fwf {
namespace {

using testing::NameOf;
using testing::PeopleFile;
using testing::SetPerson;

class FwfQuickScanTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TheFwfDriver();
    // Names in an order unlike the record order, so that a pass by name jumps between leaves.
    std::vector<std::string> names;
    for (int i = 0; i < 3000; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "n%05d", (i * 7919) % 3000);
      names.push_back(name);
    }
    ASSERT_EQ(testing::CreatePeople(dir_.File("people"), names), 0);
  }
  void TearDown() override { Send(*People(), "QUICKSCAN=OFF"); }

  std::unique_ptr<FileDesc> People() { return PeopleFile(dir_.File("people")); }

  // Names read by NEXT (or PREVIOUS) after SET, from a freshly opened file.
  std::vector<std::string> Pass(bool quick_scan, bool by_name, bool backward) {
    auto file = People();
    Open(*file, kReadWrite | kDenyNone);
    EXPECT_EQ(Send(*file, quick_scan ? "QUICKSCAN=on" : "QUICKSCAN=off"),
              quick_scan ? "ON" : "OFF");
    if (by_name) {
      SetPerson(*file, backward ? "zzzzzzzzzz" : "", "", 0);  // from the end, or the start
      Set(file->keys[0]);
    } else {
      Set(*file);
    }
    std::vector<std::string> names;
    for (;;) {
      backward ? Previous(*file) : Next(*file);
      if (ErrorCode() != 0) break;
      names.push_back(NameOf(*file));
    }
    EXPECT_EQ(ErrorCode(), 33);
    Close(*file);
    return names;
  }

  os::TempDir dir_;
};

TEST_F(FwfQuickScanTest, RepliesOnOrOffAndAppliesToTheOpenFileOrToFilesOpenedLater) {
  auto file = People();
  EXPECT_EQ(Send(*file, "QUICKSCAN"), "OFF");
  EXPECT_EQ(Send(*file, "QUICKSCAN=ON"), "ON");  // not open: files opened from now on
  Open(*file, kReadWrite | kDenyNone);
  EXPECT_EQ(Send(*file, "QUICKSCAN"), "ON");
  EXPECT_EQ(Send(*file, "quickscan=nope"), "OFF");  // anything not starting with ON
  Close(*file);
  Open(*file, kReadWrite | kDenyNone);
  EXPECT_EQ(Send(*file, "QUICKSCAN"), "ON");  // the open file's setting was its own
  Close(*file);
  EXPECT_EQ(Send(*file, "QUICKSCAN=Off"), "OFF");
}

TEST_F(FwfQuickScanTest, PassesThatReadAheadReadWhatOtherPassesRead) {
  for (bool by_name : {true, false}) {
    for (bool backward : {false, true}) {
      SCOPED_TRACE(::testing::Message() << "by name " << by_name << ", backward " << backward);
      const std::vector<std::string> plain = Pass(false, by_name, backward);
      ASSERT_EQ(plain.size(), 3000u);
      EXPECT_EQ(Pass(true, by_name, backward), plain);
    }
  }
}

}  // namespace
}  // namespace ordilan::fwf
