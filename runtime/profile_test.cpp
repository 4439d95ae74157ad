/*
 * Exercises the profile functions through their public calls against settings.ini in a fresh
 * temporary directory per test. Every check reads the file back byte for byte with ReadWholeFile,
 * so the expected strings pin down the exact layout a write leaves. The tests cover missing files,
 * line and ending preservation, malformed lines, integer parsing, length limits, refused names,
 * deletion, links and permissions, concurrent writers and the user profile location.
 * ScopedEnvironment undoes the environment changes of the location test when it ends.
 */
#include "runtime/profile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <thread>

#include "runtime/testing_temp_dir.h"

namespace ordilan {
namespace {

using testing::ReadWholeFile;
using testing::WriteWholeFile;

class ProfileTest : public ::testing::Test {
 protected:
  // Returns the same path on every call, so all calls in one test address one file.
  std::string Ini() const { return dir_.File("settings.ini"); }
  testing::TempDir dir_;
};

TEST_F(ProfileTest, MissingFileGivesDefaultsAndFirstWriteCreatesIt) {
  EXPECT_EQ(GetProfileString(Ini(), "Query", "Last", "---Unknown---"), "---Unknown---");
  EXPECT_EQ(GetProfileInt(Ini(), "Query", "Count", 7), 7);
  EXPECT_TRUE(GetProfileSections(Ini()).empty());
  ASSERT_TRUE(WriteProfileString(Ini(), "__Dont_Touch_Me__", "Sectors", "0"));
  // A first write to a missing file yields just the header and the key line, with no leading blank
  // line.
  EXPECT_EQ(ReadWholeFile(Ini()), "[__Dont_Touch_Me__]\nSectors=0\n");
  // Section and key lookups ignore case, while the file keeps the spelling used when the entry was
  // written.
  EXPECT_EQ(GetProfileString(Ini(), "__dont_touch_me__", "SECTORS", ""), "0");
  EXPECT_EQ(GetProfileInt(Ini(), "__Dont_Touch_Me__", "Sectors", 5), 0);
}

TEST_F(ProfileTest, WritesKeepEveryOtherLine) {
  WriteWholeFile(Ini(),
                 "; settings\n"
                 "[Window]\n"
                 "  Width = 640\n"
                 "junk line\n"
                 "Height=480\n"
                 "\n"
                 "[Printer]\n"
                 "Name=lp0\n");
  // "window" and "WIDTH" match "[Window]" and "  Width = 640"; the line is rewritten as
  // "Width=800", keeping the file's key spelling and dropping the spaces around '='.
  ASSERT_TRUE(WriteProfileString(Ini(), "window", "WIDTH", "800"));
  // A new key in an existing section goes after that section's last line, before the blank line
  // that ends it; the junk line stays where it was.
  ASSERT_TRUE(WriteProfileString(Ini(), "Window", "Left", "10"));
  // A new section is appended at the end of the file, after a blank separator line.
  ASSERT_TRUE(WriteProfileString(Ini(), "Fonts", "Body", "Arial"));
  EXPECT_EQ(ReadWholeFile(Ini()),
            "; settings\n"
            "[Window]\n"
            "Width=800\n"
            "junk line\n"
            "Height=480\n"
            "Left=10\n"
            "\n"
            "[Printer]\n"
            "Name=lp0\n"
            "\n"
            "[Fonts]\n"
            "Body=Arial\n");
}

TEST_F(ProfileTest, CrLfFilesStayCrLf) {
  WriteWholeFile(Ini(), "[a]\r\nx=1\r\n");
  // The appended line copies the file's CRLF ending.
  ASSERT_TRUE(WriteProfileString(Ini(), "a", "y", "2"));
  EXPECT_EQ(ReadWholeFile(Ini()), "[a]\r\nx=1\r\ny=2\r\n");
  // Lookups drop the CR, so x reads "1" and not "1\r".
  EXPECT_EQ(GetProfileString(Ini(), "a", "x", ""), "1");
}

TEST_F(ProfileTest, MalformedLinesAreSkipped) {
  WriteWholeFile(Ini(),
                 "orphan=before any section\n"
                 "[broken\n"
                 "[ Good ]  trailing text\n"
                 "no equals sign\n"
                 "=no key\n"
                 ";commented=1\n"
                 "quoted = \"  padded  \"\n"
                 "single='x'\n"
                 "half=\"open\n"
                 "first=1\n"
                 "first=2\n"
                 "empty=\n"
                 "\x01\xff\x7f=\x80\n");
  // A default that no real value equals, so a missing entry can be told apart from an empty value.
  const std::string kAbsent = "(absent)";
  struct Case {
    const char* section;
    const char* key;
    std::string want;
  };
  // Nothing before the first header is reachable. An unclosed header starts no section. "[ Good ]"
  // is trimmed and the text after ']' is ignored. Lines without '=' or without a key are skipped,
  // and ';' lines are comments. Matching quotes of either kind are removed and the inner spaces
  // kept, but an unmatched quote stays. The first of two equal keys wins. An empty value comes
  // back as empty, not as the default. Arbitrary bytes are allowed in keys and values.
  const Case kCases[] = {
      {"", "orphan", kAbsent},
      {"broken", "x", kAbsent},
      {"good", "no equals sign", kAbsent},
      {"good", "", kAbsent},
      {"good", ";commented", kAbsent},
      {"good", "commented", kAbsent},
      {"good", "quoted", "  padded  "},
      {"good", "single", "x"},
      {"good", "half", "\"open"},
      {"good", "first", "1"},
      {"good", "empty", ""},
      {"good", "\x01\xff\x7f", "\x80"},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(GetProfileString(Ini(), c.section, c.key, kAbsent), c.want)
        << c.section << "/" << c.key;
  }
  // Only "Good" is listed, in the header's spelling; the unclosed header does not count as a
  // section.
  EXPECT_EQ(GetProfileSections(Ini()), std::vector<std::string>{"Good"});
  // The section is matched without case, and keys come in file order with the duplicate "first"
  // listed once.
  EXPECT_EQ(
      GetProfileKeys(Ini(), "GOOD"),
      (std::vector<std::string>{"quoted", "single", "half", "first", "empty", "\x01\xff\x7f"}));
}

TEST_F(ProfileTest, IntegersReadLikeTheHost) {
  struct Case {
    const char* text;
    int want;
  };
  // Leading spaces and a sign are accepted, and digits stop at the first non-digit. No digits,
  // including a space after the sign, gives 0. Out-of-range numbers saturate at INT_MAX or
  // INT_MIN.
  static const Case kCases[] = {
      {"42", 42},
      {"  -7 ", -7},
      {"+3", 3},
      {"12abc", 12},
      {"abc", 0},
      {"", 0},
      {"99999999999", INT_MAX},
      {"-99999999999", INT_MIN},
      {"2147483647", INT_MAX},
      {"-2147483648", INT_MIN},
      {"- 5", 0},
  };
  for (const Case& c : kCases) {
    // Each case overwrites the same key, so only one value is in the file at a time.
    ASSERT_TRUE(WriteProfileString(Ini(), "n", "v", c.text));
    EXPECT_EQ(GetProfileInt(Ini(), "n", "v", 99), c.want) << c.text;
  }
  // Only an absent key gives the default; a present but empty value reads as 0.
  EXPECT_EQ(GetProfileInt(Ini(), "n", "absent", 99), 99);
}

TEST_F(ProfileTest, LimitsOfOneAccess) {
  const std::string long_section(70, 's');
  const std::string long_key(80, 'k');
  ASSERT_TRUE(WriteProfileString(Ini(), long_section, long_key, std::string(2000, 'v')));
  // Names are cut to 64 characters, so the first 64 address the same entry.
  EXPECT_EQ(GetProfileString(Ini(), long_section.substr(0, 64), long_key.substr(0, 64), ""),
            std::string(1024, 'v'));
  // Looking up the full 70-character section still finds the entry, so the section argument is cut
  // the same way, and the key is listed at its cut length.
  EXPECT_EQ(GetProfileKeys(Ini(), long_section), std::vector<std::string>{std::string(64, 'k')});
  // A longer value written by hand is read back cut.
  WriteWholeFile(Ini(), "[a]\nb=" + std::string(3000, 'x') + "\n");
  EXPECT_EQ(GetProfileString(Ini(), "a", "b", "").size(), kProfileReadLimit);
  // A default longer than the limit is cut to it as well.
  EXPECT_EQ(GetProfileString(Ini(), "a", "c", std::string(2000, 'd')).size(), kProfileReadLimit);
}

TEST_F(ProfileTest, ValuesCannotStartNewLines) {
  // A value ends at its first newline, so the text after it cannot become a header or a key line.
  ASSERT_TRUE(WriteProfileString(Ini(), "a", "b", "one\n[evil]\ninjected=1"));
  EXPECT_EQ(GetProfileString(Ini(), "a", "b", ""), "one");
  EXPECT_EQ(GetProfileString(Ini(), "evil", "injected", "none"), "none");
  // A value also ends at an embedded NUL byte.
  ASSERT_TRUE(WriteProfileString(Ini(), "a", "c", std::string("x\0y", 3)));
  EXPECT_EQ(GetProfileString(Ini(), "a", "c", ""), "x");
}

TEST_F(ProfileTest, UnusableNamesLeaveTheFileAlone) {
  WriteWholeFile(Ini(), "[a]\nb=1\n");
  struct Case {
    const char* section;
    const char* key;
  };
  // These are refused: an empty or blank section, a section holding ']' or a newline, an empty
  // key, and a key holding '=', starting with '[' or ';', or holding CR LF.
  static const Case kCases[] = {{"", "k"},    {"   ", "k"}, {"a]b", "k"}, {"a\nb", "k"},  {"a", ""},
                                {"a", "k=v"}, {"a", "[k"},  {"a", ";k"},  {"a", "k\r\nx"}};
  for (const Case& c : kCases) {
    EXPECT_FALSE(WriteProfileString(Ini(), c.section, c.key, "v")) << c.section << "/" << c.key;
  }
  // Every refused call returns false and leaves the file unchanged.
  EXPECT_EQ(ReadWholeFile(Ini()), "[a]\nb=1\n");
}

TEST_F(ProfileTest, DeletesKeysAndSections) {
  WriteWholeFile(Ini(), "[a]\nx=1\ny=2\n[b]\nz=3\n[A]\nx=4\n");
  // "[A]" matches "a" without case, yet the section is listed once, in its first spelling, and
  // only the first block's keys are listed.
  EXPECT_EQ(GetProfileSections(Ini()), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(GetProfileKeys(Ini(), "a"), (std::vector<std::string>{"x", "y"}));
  ASSERT_TRUE(DeleteProfileKey(Ini(), "A", "X"));
  // The key is removed from both matching blocks, including x=4 under "[A]", while the "[A]"
  // header itself stays.
  EXPECT_EQ(ReadWholeFile(Ini()), "[a]\ny=2\n[b]\nz=3\n[A]\n");
  ASSERT_TRUE(DeleteProfileSection(Ini(), "a"));
  // Deleting a section removes every block whose header matches, with all its lines.
  EXPECT_EQ(ReadWholeFile(Ini()), "[b]\nz=3\n");
  // Deleting a missing section counts as success and leaves the file as it was.
  EXPECT_TRUE(DeleteProfileSection(Ini(), "missing"));
  EXPECT_EQ(ReadWholeFile(Ini()), "[b]\nz=3\n");
}

TEST_F(ProfileTest, KeepsPermissionsAndSymbolicLinks) {
  WriteWholeFile(Ini(), "[a]\nb=1\n");
  ASSERT_EQ(chmod(Ini().c_str(), 0640), 0);
  const std::string link = dir_.File("link.ini");
  ASSERT_EQ(symlink(Ini().c_str(), link.c_str()), 0);
  // Writing through the link replaces the target's contents and keeps the link.
  ASSERT_TRUE(WriteProfileString(link, "a", "b", "2"));
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(GetProfileString(Ini(), "a", "b", ""), "2");
  struct stat info {};
  ASSERT_EQ(stat(Ini().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  // Only the profile and the link remain, so no temporary file is left behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()), {}), 2);
}

TEST_F(ProfileTest, UnreadableTargetIsNotReplaced) {
  std::filesystem::create_directory(Ini());
  // A directory at the profile path makes the write fail, and the directory is not replaced.
  EXPECT_FALSE(WriteProfileString(Ini(), "a", "b", "1"));
  EXPECT_TRUE(std::filesystem::is_directory(Ini()));
  // For an explicit path the missing parent directories are not created, unlike the user profile
  // at 423.
  EXPECT_FALSE(WriteProfileString(dir_.File("no/such/dir.ini"), "a", "b", "1"));
}

TEST_F(ProfileTest, WritesFromSeveralThreadsAreAllKept) {
  std::vector<std::thread> writers;
  for (int t = 0; t < 4; ++t) {
    writers.emplace_back([this, t] {
      for (int i = 0; i < 10; ++i) {
        const std::string key = "k" + std::to_string(t) + "_" + std::to_string(i);
        EXPECT_TRUE(WriteProfileString(Ini(), "shared", key, std::to_string(i)));
      }
    });
  }
  for (std::thread& writer : writers) writer.join();
  // Four threads write ten distinct keys each; all 40 present shows no write lost another's
  // update.
  EXPECT_EQ(GetProfileKeys(Ini(), "shared").size(), 40u);
}

// Sets environment variables for one test and restores them.
class ScopedEnvironment {
 public:
  // Saves the old value, or its absence, before changing it; a null value unsets the variable.
  void Set(const char* name, const char* value) {
    const char* old = std::getenv(name);
    saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  // Restores in reverse order, so a name set several times, such as XDG_CONFIG_HOME below, ends
  // with the value it had before the first Set.
  ~ScopedEnvironment() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->second) {
        setenv(it->first.c_str(), it->second->c_str(), 1);
      } else {
        unsetenv(it->first.c_str());
      }
    }
  }

 private:
  // The name and its previous value; nullopt means the variable was unset.
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(ProfileTest, UserProfileLocation) {
  ScopedEnvironment environment;
  // ORDILAN_PROFILE is unset here because, once set, it overrides the rest (426).
  environment.Set("ORDILAN_PROFILE", nullptr);
  environment.Set("HOME", dir_.path().c_str());
  environment.Set("XDG_CONFIG_HOME", nullptr);
  EXPECT_EQ(UserProfilePath(), dir_.path() + "/.config/ordilan/profile.ini");
  // A relative XDG_CONFIG_HOME is ignored and the HOME-based default is used.
  environment.Set("XDG_CONFIG_HOME", "relative/ignored");
  EXPECT_EQ(UserProfilePath(), dir_.path() + "/.config/ordilan/profile.ini");
  environment.Set("XDG_CONFIG_HOME", dir_.File("config").c_str());
  EXPECT_EQ(UserProfilePath(), dir_.path() + "/config/ordilan/profile.ini");
  // The empty file name is the user profile; its directories are made on the first write.
  ASSERT_TRUE(WriteProfileString("", "intl", "sTime", "."));
  EXPECT_EQ(ReadWholeFile(dir_.path() + "/config/ordilan/profile.ini"), "[intl]\nsTime=.\n");
  EXPECT_EQ(GetProfileString("", "INTL", "stime", ":"), ".");
  environment.Set("ORDILAN_PROFILE", Ini().c_str());
  EXPECT_EQ(UserProfilePath(), Ini());
  // The empty name now means settings.ini, which does not exist, so the value written at 423 is
  // not seen and the default ":" is returned.
  EXPECT_EQ(GetProfileString("", "intl", "sTime", ":"), ":");
}

}  // namespace
}  // namespace ordilan
