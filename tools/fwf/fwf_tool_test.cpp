// The fwf tool run as a separate process, as a user runs it: beside another program writing the
// file, with careless arguments, and on files that are not FWF files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/error_state.h"
#include "runtime/testing_temp_dir.h"
#include "storage/fwf/file_keys.h"
#include "storage/fwf/file_state.h"
#include "storage/fwf/fwf_driver.h"
#include "storage/fwf/protection.h"
#include "storage/fwf/record_layout.h"
#include "storage/fwf/testing_child_process.h"
#include "storage/statements.h"
#include "tools/fwf/commands.h"
#include "tools/fwf/declaration.h"

extern char** environ;

namespace ordilan::fwf_tool {
namespace {

using ordilan::testing::ReadWholeFile;
using ordilan::testing::WriteWholeFile;

// `code` stays -1 when the tool could not be started or waited for; a run killed by a signal
// reports 128 plus the signal number.
struct ToolRun {
  int code = -1;
  std::string out, err;
};

class FwfToolTest : public ::testing::Test {
 protected:
  // Starts the tool with `args`; its output goes to files named after `tag`.
  pid_t Start(const std::vector<std::string>& args, const std::string& tag) {
    // The tool path is both argv[0] and the program posix_spawn starts.
    std::vector<std::string> all = {FWF_TOOL_PATH};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // argv points into `all`, which must stay alive and unchanged until posix_spawn returns.
    for (std::string& arg : all) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child works in the temporary directory, so the relative names the tests pass ("data",
    // "in.csv") resolve there.
    posix_spawn_file_actions_addchdir_np(&actions, dir_.path().c_str());
    // Never a terminal: a protected file must not wait for a password typed by nobody.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // Standard output and error go to files named after `tag`, so runs that overlap, such as a
    // reader beside an import, need different tags to keep their output apart.
    posix_spawn_file_actions_addopen(&actions, 1, dir_.File(tag + ".out").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, dir_.File(tag + ".err").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    // A failed spawn leaves pid at -1; Finish then skips the wait, keeps code at -1 and still
    // reads whatever the output files hold.
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
  }
  ToolRun Finish(pid_t pid, const std::string& tag) {
    ToolRun run;
    int status = 0;
    // Only a positive pid is waited for; a failed waitpid also leaves code at -1.
    if (pid > 0 && waitpid(pid, &status, 0) == pid) {
      run.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    run.out = ReadWholeFile(dir_.File(tag + ".out"));
    run.err = ReadWholeFile(dir_.File(tag + ".err"));
    return run;
  }
  ToolRun Tool(const std::vector<std::string>& args, const std::string& tag = "run") {
    return Finish(Start(args, tag), tag);
  }

  // A CSV of `rows` records of the `data` table.
  std::string Csv(int rows, int from = 0) {
    std::string text = "COMPANY,RATES,USERID,PASSWORD,REFURL,RECEIVEDCHECK\n";
    for (int i = from; i < from + rows; ++i) {
      const std::string n = std::to_string(i);
      text += "Company " + n + "," + std::to_string(i % 97) + " c,user" + n + ",pw" + n +
              ",http://example.invalid/" + n + ",No\n";
    }
    return text;
  }
  void Import(int rows, int from = 0) {
    WriteWholeFile(dir_.File("in.csv"), Csv(rows, from));
    const ToolRun run = Tool({"import", "data", "in.csv", "--batch", "100"});
    ASSERT_EQ(run.code, 0) << run.err;
  }
  std::string Path(const std::string& name) const { return dir_.File(name); }

  ordilan::testing::TempDir dir_;
};

TEST_F(FwfToolTest, ReadersRunBesideABatchedImportWithoutASingleFailure) {
  Import(50);
  WriteWholeFile(Path("big.csv"), Csv(5000, 50));
  // 5000 further records (numbers 50 to 5049) are imported in transactions of 50 while readers run
  // one after another.
  const pid_t import = Start({"import", "data", "big.csv", "--batch", "50"}, "import");
  ASSERT_GT(import, 0);
  const std::vector<std::vector<std::string>> readers = {{"check", "data"},
                                                         {"dump", "data", "--key", "3"},
                                                         {"export", "data", "out.csv"},
                                                         {"info", "data"}};
  int runs = 0;
  for (bool importing = true; importing; ++runs) {
    // The import is polled before each reader, so one reader still runs after the import has
    // ended; that call also reaps the child.
    importing = waitpid(import, nullptr, WNOHANG) == 0;
    // The four reader commands are taken in turn.
    const auto& args = readers[runs % readers.size()];
    const ToolRun run = Tool(args, "reader");
    ASSERT_EQ(run.code, 0) << args[0] << " run " << runs << ":\n[" << run.out << "][" << run.err
                           << "]";
  }
  // The first reader always runs, so two or more runs show that the import was still going after a
  // reader finished.
  EXPECT_GE(runs, 2);
  const ToolRun check = Tool({"check", "data"});
  EXPECT_EQ(check.code, 0) << check.out;
  EXPECT_NE(check.out.find("consistent"), std::string::npos);
  const ToolRun exported = Tool({"export", "data", "all.csv"});
  ASSERT_EQ(exported.code, 0) << exported.err;
  const std::string all = ReadWholeFile(Path("all.csv"));
  // One header line plus the 50 and 5000 imported records.
  EXPECT_EQ(std::count(all.begin(), all.end(), '\n'), 1 + 50 + 5000);
  // The last record is present and follows a CRLF line end, which is how the export ends its
  // lines.
  EXPECT_NE(all.find("\r\nCompany 5049,"), std::string::npos);
}

TEST_F(FwfToolTest, ASecondWriterWaitsForTheFirstsTransaction) {
  Import(10);
  fwf::TheFwfDriver();
  auto data = DataDeclaration(Path("data"));
  // The test process opens the file itself as a second writer beside the tool.
  Open(*data, kReadWrite | kDenyNone);
  ASSERT_EQ(ErrorCode(), 0) << ErrorText();
  FileDesc* files[] = {data.get()};
  // Starts a transaction over this one file; the Add below stays uncommitted until Commit.
  Logout(1, files);
  Add(*data);  // holds the writer lock until the commit
  ASSERT_EQ(ErrorCode(), 0) << ErrorText();
  WriteWholeFile(Path("more.csv"), Csv(5, 100));
  const pid_t second = Start({"import", "data", "more.csv", "--wait", "60"}, "second");
  usleep(300 * 1000);  // gives it time to reach the lock; the outcome does not depend on it
  // waitpid with WNOHANG returns 0 only while the second import is still running.
  EXPECT_EQ(waitpid(second, nullptr, WNOHANG), 0) << "finished while the lock was held";
  Commit();
  ASSERT_EQ(ErrorCode(), 0) << ErrorText();
  const ToolRun run = Finish(second, "second");
  EXPECT_EQ(run.code, 0) << run.err;
  // 10 first imported, 1 added here and 5 from the second import.
  EXPECT_EQ(Records(*data), 16);
  Close(*data);
}

TEST_F(FwfToolTest, AStoppedReaderMakesAWriterGiveUpWithAClearMessage) {
  Import(10);
  // The child opens the page store for reading, takes the reader lock and then stops itself, so
  // the lock stays held by a process that never moves on.
  fwf::testing::Child reader([&](fwf::testing::Child& self) {
    fwf::FwfFileState state;
    fwf::StoreOptions options;
    options.access = os::Access::kRead;
    options.header_under_lock = true;
    if (!fwf::PageStore::Open(os::DefaultFileSystem(), Path("data.FWF"), options, &state.store)
             .ok() ||
        !state.LockReader().ok()) {
      return 1;
    }
    self.Ready();
    raise(SIGSTOP);
    return 0;
  });
  ASSERT_TRUE(reader.AwaitReady());
  WriteWholeFile(Path("more.csv"), Csv(5, 100));
  const ToolRun run = Tool({"import", "data", "more.csv", "--wait", "1"});
  // SIGKILL ends the stopped child too, releasing its lock before the check below.
  kill(reader.pid(), SIGKILL);
  reader.Wait();
  EXPECT_EQ(run.code, 1);
  EXPECT_NE(run.err.find("another program"), std::string::npos) << "[" << run.err << "]";
  EXPECT_NE(run.err.find("0 records committed"), std::string::npos) << run.err;
  // The writer that gave up must have left the file sound.
  EXPECT_EQ(Tool({"check", "data"}).code, 0);
}

TEST_F(FwfToolTest, ExportNeverWritesOntoAnFwfFileOrItsSource) {
  Import(20);
  const std::string before = ReadWholeFile(Path("data.FWF"));
  std::filesystem::copy_file(Path("data.FWF"), Path("copy.bin"));
  // The same file by a second spelling, a byte copy of an FWF file under another name, and a new
  // name ending in lowercase .fwf.
  const std::vector<std::string> destinations = {"data.FWF", "./data.FWF", "copy.bin", "new.fwf"};
  for (const std::string& destination : destinations) {
    const ToolRun run = Tool({"export", "data", destination});
    EXPECT_EQ(run.code, 1) << destination;
    EXPECT_NE(run.err.find("never"), std::string::npos) << run.err;
  }
  EXPECT_EQ(ReadWholeFile(Path("data.FWF")), before);
  EXPECT_EQ(ReadWholeFile(Path("copy.bin")), before);
  // The refused destination with the FWF extension must not have been created.
  EXPECT_FALSE(std::filesystem::exists(Path("new.fwf")));
  EXPECT_EQ(Tool({"check", "data"}).code, 0);
}

TEST_F(FwfToolTest, AFailedExportLeavesTheDestinationAsItWas) {
  WriteWholeFile(Path("out.csv"), "precious\n");
  WriteWholeFile(Path("text.FWF"), std::string(600, 'x'));
  // One source does not exist; the other has the FWF extension but 600 bytes of text.
  for (const std::string source : {"missing", "text"}) {
    const ToolRun run = Tool({"export", source, "out.csv"});
    EXPECT_EQ(run.code, 1) << source;
    EXPECT_EQ(ReadWholeFile(Path("out.csv")), "precious\n");
  }
  Import(3);
  ASSERT_EQ(Tool({"export", "data", "out.csv"}).code, 0);
  EXPECT_EQ(ReadWholeFile(Path("out.csv")).substr(0, 8), "COMPANY,");
  for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
    // No temporary file whose name contains "~export" may be left in the directory after a
    // successful export.
    EXPECT_EQ(entry.path().filename().string().find("~export"), std::string::npos);
  }
}

TEST_F(FwfToolTest, ImportOverwritesNothingThatIsNotAnFwfFile) {
  WriteWholeFile(Path("in.csv"), Csv(20));
  const std::vector<std::string> contents = {"short text\n", std::string(2000, 't'),
                                             std::string(511, '\0')};
  for (const std::string& content : contents) {
    WriteWholeFile(Path("X.FWF"), content);
    const ToolRun run = Tool({"import", "X", "in.csv"});
    EXPECT_EQ(run.code, 1) << content.size();
    EXPECT_EQ(ReadWholeFile(Path("X.FWF")), content);
  }
}

TEST_F(FwfToolTest, ARejectedImportLeavesNoNewFileBehind) {
  const std::vector<std::string> inputs = {
      "",                                            // no header row
      "COMPANY,NOSUCH\nx,y\n",                       // unknown column
      "COMPANY,RATES\n\"never closed\n",             // damaged CSV
      "COMPANY\n" + std::string(30, 'c') + "\n",     // longer than the field
      "COMPANY,RATES\na,b\nc\n",                     // a short record
      "COMPANY," + std::string(100000, ',') + "\n",  // a flood of commas
  };
  for (const std::string& input : inputs) {
    WriteWholeFile(Path("bad.csv"), input);
    const ToolRun run = Tool({"import", "fresh", "bad.csv"});
    EXPECT_EQ(run.code, 1) << input.substr(0, 30);
    EXPECT_FALSE(std::filesystem::exists(Path("fresh.FWF"))) << input.substr(0, 30);
    // Even the 100000-comma input must yield a short message.
    EXPECT_LT(run.err.size(), 400u) << run.err.substr(0, 400);
  }
}

TEST_F(FwfToolTest, AProtectedFileNeedsItsPasswordFileButInfoTellsItsProtectionWithout) {
  Import(20);
  // Protects the file with "tool secret"; the info case below shows the first KDF parameter as the
  // power of two in N=2^10.
  ASSERT_TRUE(fwf::ChangeFileProtection(os::DefaultFileSystem(), Path("data.FWF"), std::nullopt,
                                        "tool secret", fwf::KdfParameters{10, 1, 1})
                  .ok());
  // Drops the keys this process may hold, so the file is reached only through its password from
  // here on.
  fwf::ForgetFileKeys();
  WriteWholeFile(Path("right.txt"), "tool secret\n");
  // Differs from the right password in the case of its last letter; the newline after the right
  // password is not taken as part of it.
  WriteWholeFile(Path("wrong.txt"), "tool secreT\r\n");
  const struct {
    std::vector<std::string> args;
    int code;
    std::string out;  // a part of what it writes
    std::string err;
  } cases[] = {
      {{"info", "data"}, 0, "protected: scrypt N=2^10 r=1 p=1, AES-256-XTS", ""},
      {{"info", "data", "--password-file", "right.txt"}, 0, "20 records", ""},
      {{"dump", "data"}, 1, "", "give --password-file"},
      {{"dump", "data", "--password-file", "wrong.txt"}, 1, "", "wrong password"},
      {{"dump", "data", "--password-file", "missing.txt"}, 1, "", "cannot read the password"},
      {{"import", "data", "in.csv", "--password-file", "right.txt"}, 0, "", ""},
      {{"dump", "data", "--password-file", "right.txt"}, 0, "user19", ""},
      {{"check", "data", "--password-file", "right.txt"}, 0, "consistent", ""},
  };
  for (const auto& c : cases) {
    const ToolRun run = Tool(c.args);
    EXPECT_EQ(run.code, c.code) << c.args[0] << " " << c.args.back() << ": " << run.err;
    EXPECT_NE(run.out.find(c.out), std::string::npos) << c.args.back() << ": " << run.out;
    EXPECT_NE(run.err.find(c.err), std::string::npos) << c.args.back() << ": " << run.err;
    // Neither the right nor the wrong password may show up in any output.
    EXPECT_EQ((run.out + run.err).find("secre"), std::string::npos);  // never echoed
  }
  // The import went into the protected file, encrypted: 40 records, none in the clear.
  EXPECT_EQ(ReadWholeFile(Path("data.FWF")).find("Company 1"), std::string::npos);
  const ToolRun info = Tool({"info", "data", "--password-file", "right.txt"});
  EXPECT_NE(info.out.find("40 records"), std::string::npos) << info.out;
}

TEST_F(FwfToolTest, MalformedNumbersAndUnknownOptionsAreUsageErrors) {
  Import(3);
  const std::vector<std::vector<std::string>> cases = {
      {"import", "data", "in.csv", "--batch", "abc"},
      {"import", "data", "in.csv", "--batch", "-5"},
      {"dump", "data", "--key", "3abc"},
      {"dump", "data", "--key", "-1"},
      {"dump", "data", "--batch", "3"},
      {"check", "data", "--wait", "x"},
      {"check"},
      {"export", "data"},
  };
  for (const auto& args : cases) {
    const ToolRun run = Tool(args);
    // Usage errors exit 2, unlike the 1 of a command that ran and failed.
    EXPECT_EQ(run.code, 2) << args.back();
    EXPECT_TRUE(run.out.empty());
    EXPECT_NE(run.err.find("usage"), std::string::npos);
  }
  // "9" parses, but the `data` table has six keys, so Dump refuses it with exit 1.
  const ToolRun missing = Tool({"dump", "data", "--key", "9"});
  EXPECT_EQ(missing.code, 1);
  EXPECT_NE(missing.err.find("no key 9"), std::string::npos);
  EXPECT_EQ(missing.out.find("fwf:"), std::string::npos);  // errors go to standard error
}

TEST_F(FwfToolTest, ImportTakesAByteOrderMarkAndAFinalCarriageReturn) {
  // A byte order mark, CRLF line ends and a last line ending in a lone CR.
  WriteWholeFile(Path("in.csv"),
                 "\xEF\xBB\xBF"
                 "COMPANY,RATES\r\nAcme,5\r\nZed,6\r");
  const ToolRun run = Tool({"import", "data", "in.csv"});
  ASSERT_EQ(run.code, 0) << run.err;
  const ToolRun dump = Tool({"dump", "data"});
  // RATES follows COMPANY unchanged, and the unlisted fields come out empty.
  EXPECT_NE(dump.out.find("Zed,6,"), std::string::npos) << dump.out;
  // No carriage return may be left at the end of a value.
  EXPECT_EQ(dump.out.find('\r' + std::string(",")), std::string::npos);
}

TEST_F(FwfToolTest, TextCrossesTheEdgeAsUtf8AndComesBackByteForByte) {
  // An accented letter, the euro sign and two bytes the code page leaves undefined (kept as
  // their C1 controls so that nothing stored is lost on the way out and back).
  const std::string row = "Caf\xC3\xA9 \xE2\x82\xAC,\xC2\x81\xC2\x8D";
  WriteWholeFile(Path("in.csv"), "COMPANY,RATES\n" + row + "\n");
  ASSERT_EQ(Tool({"import", "data", "in.csv"}).code, 0);
  ASSERT_EQ(Tool({"export", "data", "out.csv"}).code, 0);
  EXPECT_NE(ReadWholeFile(Path("out.csv")).find(row + ","), std::string::npos);

  WriteWholeFile(Path("snow.csv"), "COMPANY\nSnow \xE2\x98\x83\n");
  const ToolRun refused = Tool({"import", "data", "snow.csv"});
  // The refusal names the character, its code point and the code page it cannot be stored in.
  EXPECT_EQ(refused.code, 1);
  EXPECT_NE(refused.err.find("\"\xE2\x98\x83\" has no Windows-1252 form (U+2603)"),
            std::string::npos)
      << refused.err;
}

TEST_F(FwfToolTest, ATransactionTooLargeForMemorySaysToCommitInParts) {
  // Only this test process is limited; the tool runs below are separate processes.
  fwf::SetMaxTransactionPages(400);  // 144 pages beyond an operation's headroom
  std::istringstream whole(Csv(4000));
  std::ostringstream err;
  // Batch 0 puts all 4000 records into one transaction, which exceeds the limit.
  EXPECT_EQ(fwf_tool::Import(Path("data"), whole, 0, err), 1);
  EXPECT_NE(err.str().find("commit in parts with --batch"), std::string::npos) << err.str();
  EXPECT_FALSE(std::filesystem::exists(Path("data.FWF")));  // nothing was committed
  std::istringstream batched(Csv(4000));
  err.str("");
  EXPECT_EQ(fwf_tool::Import(Path("data"), batched, 100, err), 0) << err.str();
  // Restores the limit so later tests in this process are not affected.
  fwf::SetMaxTransactionPages(fwf::kDefaultMaxDirtyPages);
  const ToolRun dump = Tool({"dump", "data"});
  // One header line plus 4000 records.
  EXPECT_EQ(std::count(dump.out.begin(), dump.out.end(), '\n'), 1 + 4000);
}

// Damage written straight into the file, as a disk or a careless program leaves it.
class FwfToolDamageTest : public FwfToolTest {
 protected:
  // Each damage test starts from a sound file of 300 records.
  void SetUp() override { Import(300); }
  void Patch(std::uint64_t offset, const std::string& bytes) {
    // Opening for both input and output writes over the bytes in place without truncating, and
    // requires the file to exist.
    std::fstream file(Path("data.FWF"), std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(static_cast<std::streamoff>(offset));
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  // Changes the table's data record counter by `delta`, as a sound commit would write it.
  void ShiftRecordCounter(int delta) {
    std::unique_ptr<fwf::PageStore> store;
    ASSERT_TRUE(fwf::PageStore::Open(os::DefaultFileSystem(), Path("data.FWF"), {}, &store).ok());
    // The counters record of table 1 for its data records; its key is the header, followed by the
    // encoded counters.
    const std::string header = fwf::CountersHeader(1, fwf::kKindDataRecord);
    std::string record;
    ASSERT_TRUE(store->Get(header, &record).ok());
    fwf::Counters counters = *fwf::DecodeCounters(std::string_view(record).substr(header.size()));
    counters.count += delta;
    // The record is replaced under the same key, whose length is the header's, so only the count
    // changes and the records themselves stay as they are.
    ASSERT_TRUE(store
                    ->Put(header + fwf::EncodeCounters(counters),
                          static_cast<std::uint16_t>(header.size()), fwf::PutMode::kReplace)
                    .ok());
    ASSERT_TRUE(store->Commit().ok());
  }
};

TEST_F(FwfToolDamageTest, CheckFailsOnEveryDamageThatWouldHurtAnotherCommand) {
  const std::string sound = ReadWholeFile(Path("data.FWF"));
  // Another page of the file as the root: a sound subtree, but not the whole tree.
  fwf::FileHeader header;
  ASSERT_TRUE(fwf::DecodeHeader(reinterpret_cast<const std::uint8_t*>(sound.data()), &header).ok());
  std::uint32_t other_page = header.root_page;
  // Takes the first non-empty zone, from 1 to kSizeClasses, whose start page is not the root; the
  // loop ends as soon as one is found.
  for (int k = 1; k <= fwf::kSizeClasses && other_page == header.root_page; ++k) {
    if (header.zone_end[k] > header.zone_start[k] && header.zone_start[k] != header.root_page) {
      other_page = header.zone_start[k];
    }
  }
  // Without another page the "root page moved" case would not move anything.
  ASSERT_NE(other_page, header.root_page);
  std::string other_root(4, '\0');
  fwf::Put32(reinterpret_cast<std::uint8_t*>(other_root.data()), other_page);
  const struct {
    const char* what;
    std::string contents;
    const char* finding;
  } cases[] = {
      {"empty", "", "empty"},
      {"cut inside the header", sound.substr(0, 300), "not an FWF file"},
      {"cut inside the pages", sound.substr(0, sound.size() / 2), "the file ends at byte"},
      {"root page moved", sound.substr(0, 28) + other_root + sound.substr(32),
       "the tree from root page"},
      {"root page outside the zones",
       sound.substr(0, 28) + std::string(4, '\x7F') + sound.substr(32),
       "corruption in file (1735)"},
      {"last issued number set back",
       sound.substr(0, 20) + std::string("\0\0\0\x05", 4) + sound.substr(24),
       "last issued number 5 is behind"},
  };
  for (const auto& c : cases) {
    WriteWholeFile(Path("data.FWF"), c.contents);
    const ToolRun check = Tool({"check", "data"});
    EXPECT_EQ(check.code, 1) << c.what;
    EXPECT_NE(check.out.find(c.finding), std::string::npos) << c.what << ": " << check.out;
  }
}

TEST_F(FwfToolDamageTest, BuildRepairsWhatItCanAndNeverExitsZeroOverWhatItCannot) {
  // Sets the last issued number back to 5, a damage build can repair.
  Patch(20, std::string("\0\0\0\x05", 4));
  ToolRun build = Tool({"build", "data"});
  EXPECT_EQ(build.code, 0) << build.err;
  EXPECT_EQ(Tool({"check", "data"}).code, 0);
  WriteWholeFile(Path("more.csv"), Csv(20, 1000));
  ASSERT_EQ(Tool({"import", "data", "more.csv"}).code, 0);
  const ToolRun dump = Tool({"dump", "data"});
  // The repaired file still takes new records: one header line plus 300 and 20.
  EXPECT_EQ(std::count(dump.out.begin(), dump.out.end(), '\n'), 1 + 300 + 20);

  const std::string sound = ReadWholeFile(Path("data.FWF"));
  // Flips the lowest bit of byte 28, changing the root page number; build cannot repair that and
  // must say why on standard error.
  WriteWholeFile(Path("data.FWF"), sound.substr(0, 28) + char(sound[28] ^ 1) + sound.substr(29));
  build = Tool({"build", "data"});
  EXPECT_NE(build.code, 0);
  EXPECT_FALSE(build.err.empty());
}

TEST_F(FwfToolDamageTest, ExportAndDumpFailWhenTheyReadFewerRecordsThanTheFileCounts) {
  // The counter now claims 307 records while 300 can be read.
  ShiftRecordCounter(+7);
  const ToolRun exported = Tool({"export", "data", "out.csv"});
  EXPECT_EQ(exported.code, 1);
  EXPECT_NE(exported.err.find("counts 307 records, 300 could be read"), std::string::npos)
      << exported.err;
  // The failed export must not leave a destination file.
  EXPECT_FALSE(std::filesystem::exists(Path("out.csv")));
  const ToolRun dump = Tool({"dump", "data"});
  EXPECT_EQ(dump.code, 1);
  EXPECT_NE(dump.err.find("is damaged"), std::string::npos) << dump.err;
  EXPECT_EQ(Tool({"build", "data"}).code, 0);  // the counter is rebuilt from the records
  EXPECT_EQ(Tool({"export", "data", "out.csv"}).code, 0);
}

}  // namespace
}  // namespace ordilan::fwf_tool
