// Dynamic indexes: built into a private store of each open, read through SET, NEXT, PREVIOUS,
// GET, RESET, POSITION and RECORDS, with components and filters given at BUILD.
#include "storage/fwf/dynamic_index.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "storage/build_events.h"
#include "storage/file_properties.h"
#include "storage/fwf/testing_driver.h"
#include "storage/os/testing_temp_dir.h"

namespace ordilan::fwf {
namespace {

using testing::AddPeople;
using testing::DriverStateOf;
using testing::NamesInOrder;
using testing::PersonName;
using testing::SetPerson;

// PEOPLE with a dynamic index after the two stored keys: no components declared.
std::unique_ptr<FileDesc> PeopleWithIndex(const std::string& path) {
  auto file = testing::PeopleFile(path);
  file->AddKey("PEO:DYN", "PEO:Dyn", kKeyDynamic, {});
  return file;
}

class FwfDynamicIndexTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TheFwfDriver();
    file_ = PeopleWithIndex(path_);
    testing::CreateAndOpen(*file_);
    AddPeople(*file_, 0, 6);  // p000 .. p005, ages 0 .. 5
  }

  KeyDesc& index() { return file_->keys[2]; }

  // Private stores of this process left in the directory they are made in.
  static int PrivateStoresOnDisk() {
    int found = 0;
    const std::string mine = "ordilan-index-" + std::to_string(getpid()) + "-";
    for (const std::string& directory : PrivateStoreDirectories()) {
      for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        if (entry.path().filename().string().rfind(mine, 0) == 0) ++found;
      }
    }
    return found;
  }

  os::TempDir dir_;
  std::string path_ = dir_.File("people");
  std::unique_ptr<FileDesc> file_;
};

TEST_F(FwfDynamicIndexTest, IsBuiltIntoAPrivateStoreAndReadThroughIt) {
  const std::string bytes_before = ordilan::testing::ReadWholeFile(path_ + ".FWF");
  Set(index());
  EXPECT_EQ(ErrorCode(), 46);  // not built since OPEN
  EXPECT_EQ(GetProperty(index(), kPropKeyBuilt), "0");

  Build(index(), "-peo:age");
  ASSERT_EQ(ErrorCode(), 0) << ErrorText();
  EXPECT_EQ(NamesInOrder(index()),
            (std::vector<std::string>{"p005", "p004", "p003", "p002", "p001", "p000"}));
  EXPECT_EQ(ErrorCode(), 33);
  EXPECT_EQ(Records(index()), 6);
  EXPECT_EQ(GetProperty(index(), kPropKeyBuilt), "1");
  EXPECT_EQ(GetProperty(index(), kPropKeyComponents), "-PEO:AGE");

  // GET, POSITION and RESET through the index, and PREVIOUS from there.
  SetPerson(*file_, "", "", 3);
  Get(*file_, index());
  ASSERT_EQ(ErrorCode(), 0) << ErrorText();
  EXPECT_EQ(testing::NameOf(*file_), "p003");
  const std::string position = Position(index());
  Previous(*file_);
  EXPECT_EQ(testing::NameOf(*file_), "p004");
  Reset(index(), position);
  Next(*file_);
  EXPECT_EQ(testing::NameOf(*file_), "p003");
  Next(*file_);
  EXPECT_EQ(testing::NameOf(*file_), "p002");

  // The file itself never saw the index.
  EXPECT_EQ(ordilan::testing::ReadWholeFile(path_ + ".FWF"), bytes_before);
  PageStore& private_store = *DriverStateOf(*file_).dynamic.begin()->second.store;
  EXPECT_GT(private_store.DataEnd(), 512u);
  EXPECT_EQ(std::filesystem::path(private_store.name()).parent_path().string(),
            PrivateStoreDirectories().front());
  EXPECT_FALSE(std::filesystem::exists(private_store.name()));  // unlinked while open
  EXPECT_EQ(PrivateStoresOnDisk(), 0);

  // The stored definition leaves the index out, so the file opens with or without it.
  Close(*file_);
  auto plain = testing::PeopleFile(path_);
  Open(*plain, kReadOnly | kDenyNone);
  EXPECT_EQ(ErrorCode(), 0) << ErrorText();
  Close(*plain);
}

TEST_F(FwfDynamicIndexTest, AFilterChoosesTheRecordsAndBadInputIsRefused) {
  Build(index(), "PEO:NAME", "PEO:AGE % 2 = 1");
  ASSERT_EQ(ErrorCode(), 0) << ErrorText();
  EXPECT_EQ(NamesInOrder(index()), (std::vector<std::string>{"p001", "p003", "p005"}));
  EXPECT_EQ(Records(index()), 3);
  EXPECT_EQ(GetProperty(index(), kPropKeyFilter), "PEO:AGE % 2 = 1");

  const struct {
    std::string components;
    std::string filter;
    int error;
  } bad[] = {
      {"PEO:NOSUCH", "", 76}, {"PEO:NAME,", "", 0},  // a trailing comma is harmless
      {",", "", 76},          {"PEO:NAME", "PEO:AGE >", 800}, {"PEO:NAME", "NOSUCHNAME = 1", 801},
  };
  for (const auto& c : bad) {
    Build(index(), c.components, c.filter);
    EXPECT_EQ(ErrorCode(), c.error) << c.components << " / " << c.filter;
  }
  // A failed BUILD keeps the index it had.
  Build(index(), "PEO:NAME", "PEO:AGE < 2");
  Build(index(), "PEO:NOSUCH");
  EXPECT_EQ(NamesInOrder(index()), (std::vector<std::string>{"p000", "p001"}));

  Build(file_->keys[0], "PEO:CITY");  // a stored key takes no components
  EXPECT_EQ(ErrorCode(), 80);
}

TEST_F(FwfDynamicIndexTest, IsASnapshotThatPassesOverDeletedRecords) {
  file_->keys[2].components = {-1};  // declared components: name descending
  Close(*file_);
  Open(*file_, kReadWrite | kDenyNone);
  Build(index());  // BUILD(key) takes the declared components
  ASSERT_EQ(ErrorCode(), 0) << ErrorText();
  SetPerson(*file_, "p004", "", 0);
  Get(*file_, index());
  Delete(*file_);
  AddPeople(*file_, 6, 7);
  EXPECT_EQ(NamesInOrder(index()),
            (std::vector<std::string>{"p005", "p003", "p002", "p001", "p000"}));
  EXPECT_EQ(ErrorCode(), 33);
  Build(index());
  EXPECT_EQ(NamesInOrder(index()).front(), "p006");
}

TEST_F(FwfDynamicIndexTest, EachOpenHasItsOwnIndexAndAReadOnlyOpenCanBuildOne) {
  auto other = PeopleWithIndex(path_);
  Open(*other, kReadOnly | kDenyNone);
  ASSERT_EQ(ErrorCode(), 0) << ErrorText();
  Build(index(), "PEO:AGE");
  Build(other->keys[2], "-PEO:AGE");
  ASSERT_EQ(ErrorCode(), 0) << ErrorText();
  EXPECT_EQ(NamesInOrder(index()).front(), "p000");
  EXPECT_EQ(NamesInOrder(other->keys[2]).front(), "p005");
  EXPECT_NE(DriverStateOf(*file_).dynamic.begin()->second.store->name(),
            DriverStateOf(*other).dynamic.begin()->second.store->name());
  Close(*other);
  EXPECT_EQ(PrivateStoresOnDisk(), 0);
}

TEST_F(FwfDynamicIndexTest, AFilteredBuildWaitsForItsEventToo) {
  std::vector<FileDesc*> posted;
  SetBuildEventPoster([&](FileDesc& file) {
    posted.push_back(&file);
    return true;
  });
  SetProperty(*file_, kPropBuildByEvents, "ON");
  Build(index(), "PEO:NAME", "PEO:AGE > 3");
  EXPECT_EQ(ErrorCode(), 0);
  EXPECT_EQ(posted.size(), 1u);
  EXPECT_EQ(GetProperty(index(), kPropKeyBuilt), "0");
  BuildEvent(*file_);
  SetBuildEventPoster(nullptr);
  ASSERT_EQ(ErrorCode(), 0) << ErrorText();
  EXPECT_EQ(NamesInOrder(index()), (std::vector<std::string>{"p004", "p005"}));
}

}  // namespace
}  // namespace ordilan::fwf
