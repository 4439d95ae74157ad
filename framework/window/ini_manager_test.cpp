/*
 * Exercises IniManager against real files in a temporary directory. Each test checks both what the
 * manager returns and what the file holds afterwards, through the profile functions or the raw
 * file text. Most tests build their own manager, call Init on the path and end with Kill, so the
 * register is written when the test ends. Tests that need a given file state write the whole file
 * first.
 */
#include "framework/window/ini_manager.h"

#include <gtest/gtest.h>

#include "runtime/profile.h"
#include "runtime/queue.h"
#include "runtime/testing_temp_dir.h"
#include "runtime/value_ref.h"

namespace ordilan {
namespace {

using testing::ReadWholeFile;
using testing::TempDir;
using testing::WriteWholeFile;

class IniManagerTest : public ::testing::Test {
 protected:
  // A fresh fixture, and so a fresh directory, exists for each test, so every test starts without
  // the file.
  std::string Path() const { return dir_.File("ordilan.INI"); }
  TempDir dir_;
};

TEST_F(IniManagerTest, FirstRunWritesAnEmptyRegister) {
  IniManager settings;
  // A missing file gives an empty register, because the count reads as "---Unknown---" and so as
  // 0.
  settings.Init(Path());
  EXPECT_TRUE(settings.SECTORS->empty());
  settings.Kill();
  EXPECT_EQ(settings.SECTORS, nullptr);
  // Kill writes the count "0" and no element keys, and the register section is the only one in the
  // file.
  EXPECT_EQ(GetProfileString(Path(), "__Dont_Touch_Me__", "Sectors", "absent"), "0");
  EXPECT_EQ(GetProfileSections(Path()), std::vector<std::string>{"__Dont_Touch_Me__"});
  // SECTORS is already null here, so this Kill returns at once.
  settings.Kill();  // a second Kill writes nothing
}

TEST_F(IniManagerTest, RegisterIsSortedWithoutDuplicatesAndSurvivesARestart) {
  {
    IniManager settings;
    settings.Init(Path());
    settings.AddSector("QBE$Browse$$Saved");
    settings.AddSector("QBE$Alpha$$Saved");
    settings.AddSector("Layout$Main$$Columns");
    // The repeated sector is dropped by AddSectorEntry.
    settings.AddSector("QBE$Browse$$Saved");
    settings.Kill();
  }
  // Three entries are stored in sorted order: "Layout" sorts before "QBE", and "Alpha" before
  // "Browse".
  EXPECT_EQ(GetProfileString(Path(), "__Dont_Touch_Me__", "Sectors", ""), "3");
  EXPECT_EQ(GetProfileString(Path(), "__Dont_Touch_Me__", "Sectors_1", ""), "Layout,Main,Columns");
  EXPECT_EQ(GetProfileString(Path(), "__Dont_Touch_Me__", "Sectors_3", ""), "QBE,Browse,Saved");

  IniManager again;
  again.Init(Path());
  const std::vector<SectorEntry> expected = {
      {"Layout", "Main", "Columns"}, {"QBE", "Alpha", "Saved"}, {"QBE", "Browse", "Saved"}};
  EXPECT_EQ(*again.SECTORS, expected);
  EXPECT_EQ(again.ListSectors("QBE", "", "Saved"),
            (std::vector<SectorEntry>{{"QBE", "Alpha", "Saved"}, {"QBE", "Browse", "Saved"}}));
  // " " is blank once trailing blanks are dropped, so it matches any family.
  EXPECT_EQ(again.ListSectors(" ", "Main", ""), std::vector<SectorEntry>{expected[0]});
  // All three arguments must match, and no QBE entry has item Main.
  EXPECT_TRUE(again.ListSectors("QBE", "Main", "").empty());
  again.Kill();
}

TEST_F(IniManagerTest, SectorStringsSplitAtDollarAndDoubleDollar) {
  struct Case {
    const char* sector;
    SectorEntry entry;
  };
  // "fam$$$type" has its first "$" at 3, and the rest "$$type" starts with "$$", so ITEM is empty
  // and TYPE is "type".
  const Case cases[] = {
      {"fam$item$$type", {"fam", "item", "type"}},
      {"fam$$$type", {"fam", "", "type"}},
      {"fam$item", {"fam", "item", ""}},
      {"fam", {"fam", "", ""}},
      {"$item$$", {"", "item", ""}},
      {"f$i$$t$$u", {"f", "i", "t$$u"}},
  };
  for (const Case& c : cases) {
    IniManager settings;
    settings.Init(Path());
    settings.AddSector(c.sector);
    ASSERT_EQ(settings.SECTORS->size(), 1u) << c.sector;
    EXPECT_EQ(settings.SECTORS->front(), c.entry) << c.sector;
    // No Kill runs in this loop, so the file is never written and each case starts from an empty
    // register.
    settings.SECTORS->clear();
  }
}

TEST_F(IniManagerTest, ReadsAbsentKeysAsUnknownAndValuesUpTo1000Characters) {
  IniManager settings;
  settings.Init(Path());
  EXPECT_EQ(settings.ReadValue("Window", "Size"), "---Unknown---");
  EXPECT_TRUE(settings.WriteValue("Window", "Size", "200,100"));
  // The profile lookup ignores the case of section and key names.
  EXPECT_EQ(settings.ReadValue("window", "SIZE"), "200,100");
  EXPECT_TRUE(settings.WriteValue("Long", "Value", std::string(1024, 'x')));
  // 1024 characters were written; kReadLimit cuts the read to 1000.
  EXPECT_EQ(settings.ReadValue("Long", "Value"), std::string(1000, 'x'));
  // A write with an empty section name fails and reports false.
  EXPECT_FALSE(settings.WriteValue("", "Key", "lost"));
  settings.Kill();
}

TEST_F(IniManagerTest, ReadPartCountsCommasWithoutTrimming) {
  IniManager settings;
  settings.Init(Path());
  ASSERT_TRUE(settings.WriteValue("S", "K", "a, b ,,d"));
  const std::pair<int, const char*> cases[] = {{1, "a"}, {2, " b "}, {3, ""}, {4, "d"},
                                               {5, ""},  {0, ""},    {-1, ""}};
  for (auto [n, part] : cases) EXPECT_EQ(settings.ReadPart("S", "K", n), part) << n;
  // An absent key yields kUnknownValue, which holds no comma, so part 1 is the whole default.
  EXPECT_EQ(settings.ReadPart("S", "Absent", 1), "---Unknown---");
  settings.Kill();
}

TEST_F(IniManagerTest, ReadListFillsNamedFieldsAndSplitsValuesWithCommas) {
  IniManager settings;
  settings.Init(Path());
  ASSERT_TRUE(settings.WriteList("Query", "Saved", {"name,a=1", "other,b=2,c", "x"}));
  // Saved_4 lies beyond the stated count of 3, so it is not read.
  ASSERT_TRUE(settings.WriteValue("Query", "Saved_4", "left over"));

  // Two 10-character string fields at offsets 0 and 10 of a 20-long record; GetText returns them
  // padded with blanks to that width.
  Queue rows(
      {{{TypeCode::kString, 0, 10, "Q:NAME", ""}, {TypeCode::kString, 10, 10, "Q:TEXT", ""}}, 20});
  auto name = rows.BufferField(0);
  auto text = rows.BufferField(1);
  settings.ReadList("Query", "Saved", rows, *name, text.get());
  ASSERT_EQ(rows.Records(), 3u);
  EXPECT_EQ(rows.Field(1, 1)->GetText(), "a=1       ");
  EXPECT_EQ(rows.Field(2, 0)->GetText(), "other     ");
  EXPECT_EQ(rows.Field(2, 1)->GetText(), "b=2       ");  // ",c" is a third part nobody named
  // "x" has no part 2, so that field is set empty and reads as all blanks.
  EXPECT_EQ(rows.Field(3, 1)->GetText(), "          ");
  settings.Kill();
}

TEST_F(IniManagerTest, DamagedCountsReadNoMoreThanTheSectionHolds) {
  WriteWholeFile(Path(),
                 "[__Dont_Touch_Me__]\nSectors=2000000000\nSectors_1=a,b,c\nSectors_2=a,b,c\n");
  IniManager settings;
  settings.Init(Path());
  // The count is bounded by the section's three keys minus one, so two elements are read; they are
  // equal, so one entry is left.
  EXPECT_EQ(*settings.SECTORS, (std::vector<SectorEntry>{{"a", "b", "c"}}));
  settings.Kill();
  // A negative, a non-numeric and an empty count all give length 0.
  for (const char* count : {"-3", "junk", ""}) {
    WriteWholeFile(Path(),
                   std::string("[__Dont_Touch_Me__]\nSectors=") + count + "\nSectors_1=a,b,c\n");
    IniManager other;
    other.Init(Path());
    EXPECT_TRUE(other.SECTORS->empty()) << count;
    other.Kill();
  }
}

TEST_F(IniManagerTest, HooksRunAroundTheRegister) {
  struct Recording : IniManager {
    void InitHook() override { sectors_at_hook = SECTORS ? static_cast<int>(SECTORS->size()) : -1; }
    int sectors_at_hook = -2;
  };
  WriteWholeFile(Path(), "[__Dont_Touch_Me__]\nSectors=1\nSectors_1=a,b,c\n");
  Recording settings;
  // The 300-character name is cut to kFileNameLimit.
  settings.Init(std::string(300, 'n'));
  EXPECT_EQ(settings.sectors_at_hook, 0);  // created, not read yet
  EXPECT_EQ(settings.FILENAME.size(), 260u);
  settings.SECTORS.reset();  // nothing to write for this unusable name
  // A second Init replaces SECTORS and reads the real file.
  settings.Init(Path());
  EXPECT_EQ(settings.SECTORS->size(), 1u);
  settings.Kill();
  // Kill wrote back the element that Init read.
  EXPECT_NE(ReadWholeFile(Path()).find("Sectors_1=a,b,c"), std::string::npos);
}

}  // namespace
}  // namespace ordilan
