/*
 * Checks printer choosing against a temporary profile of four printers. A fake host reports every
 * printer reachable except the one named in `unreachable`, and titles the settings it returns with
 * the device name, so each test can tell which printer the stored settings belong to.
 */
#include "report/printer_selection.h"

#include <gtest/gtest.h>

#include "runtime/testing_temp_dir.h"

namespace ordilan {
namespace {

class FakeHost : public PrinterHost {
 public:
  std::vector<PrinterEntry> printers;
  std::optional<PrinterEntry> default_printer;
  std::string unreachable;  // a device the host cannot open

  std::vector<PrinterEntry> SystemPrinters() const override { return printers; }
  std::optional<PrinterEntry> SystemDefault() const override { return default_printer; }
  std::optional<PageSetup> PrinterSettings(const PrinterEntry& printer) const override {
    if (printer.device == unreachable) return std::nullopt;
    PageSetup setup;
    setup.title = printer.device;
    return setup;
  }
};

class PrinterSelectionTest : public ::testing::Test {
 protected:
  PrinterSelectionTest() {
    // "Laser Writer" comes before "Laser" so that a name tests exact over prefix matching; "Label
    // Printer" has no port; the default is the fourth printer.
    testing::WriteWholeFile(profile_,
                            "[Devices]\n"
                            "Laser Writer=PSCRIPT,LPT1:\n"
                            "Laser=PCL,LPT2:\n"
                            "Label Printer=LABEL\n"
                            "Ink Jet Office=INK,USB1:\n"
                            "[Windows]\n"
                            "device=Ink Jet Office,INK,USB1:\n");
  }
  testing::TempDir dir_;
  // Declared after dir_, and members initialize in declaration order, so the directory exists
  // before File names the path.
  std::string profile_ = dir_.File("profile.ini");
  FakeHost host_;
};

TEST_F(PrinterSelectionTest, ChoosesByNumberNameOrDefault) {
  const struct {
    const char* text;
    const char* device;  // nullptr: the printer is left unchanged
  } cases[] = {
      {"", "Ink Jet Office"},
      {"1", "Laser Writer"},
      {"2", "Laser"},
      {"4", "Ink Jet Office"},
      {"5", nullptr},
      {"0", nullptr},
      {"laser", "Laser"},
      {"Laser W", "Laser Writer"},
      {"Ink", "Ink Jet Office"},
      {"Label Printer", nullptr},  // no port
      {"Plotter", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    PrinterChoice choice;
    const bool changed = choice.Select(c.text, host_, profile_);
    EXPECT_EQ(changed, c.device != nullptr);
    if (c.device == nullptr) {
      // A fresh choice whose selection fails holds no printer.
      EXPECT_FALSE(choice.printer().has_value());
      continue;
    }
    ASSERT_TRUE(choice.printer().has_value());
    EXPECT_EQ(choice.printer()->device, c.device);
    ASSERT_TRUE(choice.settings().has_value());
    EXPECT_EQ(choice.settings()->title, c.device);
  }
}

TEST_F(PrinterSelectionTest, UnreachablePrinterKeepsThePreviousOne) {
  PrinterChoice choice;
  ASSERT_TRUE(choice.Select("1", host_, profile_));
  // The second choice resolves, but the host cannot reach it, so the block and the printer from
  // "1" stay.
  host_.unreachable = "Laser";
  EXPECT_FALSE(choice.Select("Laser", host_, profile_));
  EXPECT_EQ(choice.printer()->device, "Laser Writer");
  EXPECT_EQ(choice.device_names(), DeviceNamesBlock({"Laser Writer", "PSCRIPT", "LPT1:"}));
}

TEST_F(PrinterSelectionTest, SystemPrintersServeWhenTheProfileHasNone) {
  // The test writes nothing to this file, so the profile yields no printers and no default, and
  // both come from the host.
  const std::string empty_profile = dir_.File("none.ini");
  host_.printers = {{"Office", "cups", "ipp"}, {"Home", "cups", "usb"}};
  host_.default_printer = host_.printers[1];
  PrinterChoice choice;
  ASSERT_TRUE(choice.Select("", host_, empty_profile));
  EXPECT_EQ(choice.printer()->device, "Home");
  ASSERT_TRUE(choice.Select("1", host_, empty_profile));
  EXPECT_EQ(choice.printer()->device, "Office");
}

TEST(DeviceNamesBlockTest, PackedAsTheHostLaysItOut) {
  const std::string block = DeviceNamesBlock({"HP", "DRV", "LPT1:"});
  // The entry is {device "HP", driver "DRV", port "LPT1:"}, so the device offset is 12 and the
  // output offset is 15. The length 8 + 4 + 3 + 6 = 21 is given explicitly because the string
  // holds zero bytes.
  const std::string expected(
      "\x08\x00\x0c\x00\x0f\x00\x00\x00"
      "DRV\0HP\0LPT1:\0",
      8 + 4 + 3 + 6);
  EXPECT_EQ(block, expected);
  // A 70000-byte driver puts the offsets past 0xFFFF, so the block is empty.
  EXPECT_TRUE(DeviceNamesBlock({std::string(70000, 'x'), "d", "p"}).empty());
}

}  // namespace
}  // namespace ordilan
