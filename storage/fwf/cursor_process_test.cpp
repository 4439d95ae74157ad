// A NEXT pass keeps its place in a leaf page between calls. Another process that commits between
// two NEXTs (inserting, deleting, splitting the very pages the pass stands in) must be seen by the
// next NEXT: the pass goes on from its last record in the file as it is now.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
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

std::string Name(const char* format, int number) {
  char name[16];
  std::snprintf(name, sizeof name, format, number);
  return name;
}

// Runs `body` in a child process and returns its exit code.
int InChild(const std::function<int()>& body) {
  const pid_t pid = fork();
  if (pid == 0) _exit(body());
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

class FwfCursorProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TheFwfDriver();
    std::vector<std::string> names;
    for (int i = 0; i < 400; ++i) names.push_back(Name("p%04d", 2 * i));
    ASSERT_EQ(testing::CreatePeople(dir_.File("people"), names), 0);
  }

  std::unique_ptr<FileDesc> People() { return PeopleFile(dir_.File("people")); }

  // The names the pass still reads, NEXT after NEXT, until the end.
  static std::vector<std::string> RestOfPass(FileDesc& file) {
    std::vector<std::string> names;
    for (Next(file); ErrorCode() == 0; Next(file)) names.push_back(NameOf(file));
    EXPECT_EQ(ErrorCode(), 33);
    return names;
  }

  os::TempDir dir_;
};

TEST_F(FwfCursorProcessTest, ANextAfterAnotherProcessCommitsReadsTheFileAsItIsNow) {
  auto file = People();
  Open(*file, kReadWrite | kDenyNone);
  SetPerson(*file, "p0100", "", 0);
  Set(file->keys[0]);
  Next(*file);
  Next(*file);
  ASSERT_EQ(NameOf(*file), "p0102");

  // Another station inserts right after the pass's record, deletes the record that would come
  // next and adds enough records there to split the leaf the pass stands in.
  ASSERT_EQ(InChild([&] {
              auto other = People();
              Open(*other, kReadWrite | kDenyNone);
              FileDesc* files[] = {other.get()};
              Logout(1, files);
              SetPerson(*other, "p0103", "C1", 1000);
              Add(*other);
              SetPerson(*other, "p0104", "", 0);
              Get(*other, other->keys[0]);
              Delete(*other);
              for (int i = 0; i < 200; ++i) {
                SetPerson(*other, Name("p0105a%03d", i), "C2", i);
                Add(*other);
              }
              Commit();
              return ErrorCode();
            }),
            0);

  std::vector<std::string> expected = {"p0103"};
  for (int i = 0; i < 200; ++i) expected.push_back(Name("p0105a%03d", i));
  for (int i = 53; i < 400; ++i) expected.push_back(Name("p%04d", 2 * i));
  EXPECT_EQ(RestOfPass(*file), expected);

  // Record order: a pass near the end sees what another station appended meanwhile and not what
  // it deleted.
  Set(*file);
  for (int i = 0; i < 599; ++i) Next(*file);
  ASSERT_EQ(ErrorCode(), 0);
  ASSERT_EQ(NameOf(*file), "p0105a198");
  ASSERT_EQ(InChild([&] {
              auto other = People();
              Open(*other, kReadWrite | kDenyNone);
              SetPerson(*other, "p0105a199", "", 0);
              Get(*other, other->keys[0]);
              Delete(*other);
              SetPerson(*other, "late", "C3", 1);
              Add(*other);
              return ErrorCode();
            }),
            0);
  EXPECT_EQ(RestOfPass(*file), std::vector<std::string>{"late"});
}

}  // namespace
}  // namespace ordilan::fwf
