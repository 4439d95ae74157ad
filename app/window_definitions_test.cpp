// The application's definitions: every control where the windows were laid out, and the report
// printing its bands with the record's values.
#include "app/window_definitions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "app/assets.h"
#include "app/data_dictionary.h"
#include "app/data_fields.h"
#include "report/report_object.h"
#include "runtime/value_ref.h"
#include "storage/file_desc.h"
#include "ui/list_format.h"

namespace ordilan {
namespace {

// One expected control; a null text means the text is not compared, as for pictures, whose text is
// a full path, and for labels built from shared constants.
struct Expected {
  int number;
  ControlType type;
  const char* text;
  Place place;
};

// The counts must match first, so an extra or missing control fails; each expected control is then
// looked up by number, so list order does not matter, and SCOPED_TRACE names the number in any
// failure.
void CheckControls(const WindowDefinition& window, const std::vector<Expected>& expected) {
  ASSERT_EQ(window.controls.size(), expected.size());
  for (const Expected& each : expected) {
    SCOPED_TRACE(each.number);
    const ControlDefinition* control = window.Control(each.number);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->type, each.type);
    if (each.text != nullptr) {
      EXPECT_EQ(control->text, each.text);
    }
    EXPECT_EQ(control->place, each.place);
  }
}

TEST(ApplicationDefinitions, MainWindowControlsAndList) {
  const WindowDefinition window = MainWindowDefinition();
  EXPECT_EQ(window.module, "ordilan$ordil010");
  EXPECT_EQ(window.name, "P1$WINDOW");
  EXPECT_EQ(window.place, (Place{0, 0, 234, 164}));
  CheckControls(window, {
                            {1, ControlType::kImage, nullptr, {-2, 0, 235, 164}},
                            {2, ControlType::kText, "::Quessel organizer::", {18, 6, 169, 14}},
                            {3, ControlType::kText, "ver.2.0", {176, 12, 22, 9}},
                            {4, ControlType::kText, nullptr, {69, 17, 74, 9}},
                            {5, ControlType::kText, nullptr, {7, 40, 49, 10}},
                            {6, ControlType::kPanel, "", {56, 25, 175, 112}},
                            {7, ControlType::kButton, "Exit", {214, 138, 20, 26}},
                            {8, ControlType::kList, "Browsing Records", {59, 32, 169, 100}},
                            {9, ControlType::kImage, nullptr, {0, 117, 55, 26}},
                            {10, ControlType::kImage, nullptr, {6, 74, 45, 36}},
                            {11, ControlType::kPanel, "", {80, 138, 134, 21}},
                            {12, ControlType::kButton, "&Insert", {84, 143, 42, 12}},
                            {13, ControlType::kButton, "&Change", {126, 143, 42, 12}},
                            {14, ControlType::kButton, "&Delete", {168, 143, 42, 12}},
                            {15, ControlType::kButton, "", {63, 143, 11, 13}},
                        });
  // Fonts are checked only for the controls that set their own.
  EXPECT_EQ(window.Control(2)->font.name, "Courier New");
  EXPECT_EQ(window.Control(3)->font.name, "Arial");
  EXPECT_EQ(window.Control(5)->font.name, "Arial Black");
  EXPECT_EQ(window.Control(8)->font.name, "Courier New");
  ListFormat format;
  // Round-trips the list format string through the parser to check the six columns' widths and
  // headings.
  ASSERT_TRUE(ParseListFormat(window.Control(8)->list_format, format).ok());
  ASSERT_EQ(format.columns.size(), 6u);
  const int widths[] = {52, 31, 37, 45, 58, 200};
  const char* headings[] = {"Company", "Rates", "Userid", "Password", "Check Received", "Ref URL"};
  for (std::size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(format.columns[i].width, widths[i]);
    EXPECT_EQ(format.columns[i].heading, headings[i]);
  }
}

TEST(ApplicationDefinitions, FormControlsLieOnTheTabWhereTheFormWasLaidOut) {
  const WindowDefinition window = UpdateFormDefinition();
  EXPECT_EQ(window.title, "Updatedata");
  EXPECT_EQ(window.font.name, "MS Sans Serif");
  EXPECT_EQ(window.place, (Place{0, 0, 209, 131}));
  // The place each control had in the window layout, before OnGeneralTab moved it onto the tab.
  struct OnTab {
    int number;
    const char* text;
    const char* picture;
    Place window_place;
  };
  const OnTab controls[] = {
      {5, "&Company:", "", {12, 34}},         {6, "", "@s20", {80, 34, 84, 10}},
      {7, "&Rates:", "", {12, 46}},           {8, "", "@s20", {80, 46, 84, 10}},
      {9, "&Userid:", "", {12, 62}},          {10, "", "@s20", {80, 62, 84, 10}},
      {11, "&Password:", "", {12, 74}},       {12, "", "@s20", {80, 74, 84, 10}},
      {13, "&Check Received:", "", {12, 88}}, {14, "", "@s20", {80, 89, 84, 10}},
      {15, "&Ref URL:", "", {12, 102}},       {16, "", "@s50", {79, 102, 85, 10}},
  };
  // Adding the sheet's corner (8, 18) back to each tab-relative place must give the window place,
  // so moving the sheet without moving its controls fails here.
  for (const OnTab& each : controls) {
    SCOPED_TRACE(each.number);
    const ControlDefinition* control = window.Control(each.number);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->parent, 4);
    EXPECT_EQ(control->text, each.text);
    EXPECT_EQ(control->picture, each.picture);
    Place place = control->place;
    place.x += 8;
    place.y += 18;
    EXPECT_EQ(place, each.window_place);
  }
  // The sheet, OK and Cancel are not on the tab and keep window coordinates.
  EXPECT_EQ(window.Control(3)->place, (Place{8, 18, 168, 98}));
  EXPECT_EQ(window.Control(17)->place, (Place{177, 26, 32, 31}));
  EXPECT_EQ(window.Control(18)->place, (Place{175, 56, 33, 30}));
}

// Every image control of the main window and the form must name an absolute path to an existing
// regular file; the progress window has no images.
TEST(ApplicationDefinitions, PicturesComeFromTheProgramsOwnFolder) {
  ASSERT_FALSE(AssetDirectory().empty());
  for (const WindowDefinition& window : {MainWindowDefinition(), UpdateFormDefinition()}) {
    for (const ControlDefinition& control : window.controls) {
      if (control.type != ControlType::kImage) continue;
      EXPECT_TRUE(std::filesystem::path(control.text).is_absolute()) << control.text;
      EXPECT_TRUE(std::filesystem::is_regular_file(control.text)) << control.text;
    }
  }
}

// Gathers the text of every text draw command on the page, across all placed drawings, in drawing
// order.
std::vector<std::string> Texts(const Page& page) {
  std::vector<std::string> texts;
  for (const PlacedDrawing& drawing : page.drawings) {
    for (const DrawCommand& command : drawing.drawing.commands()) {
      if (command.kind == DrawKind::kText) texts.push_back(command.text);
    }
  }
  return texts;
}

bool Has(const std::vector<std::string>& texts, const std::string& text) {
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// Prints one detail band for a cleared record with only Company and Ref URL set, then checks that
// the single page holds the header's headings, the record's values, the page number and the footer
// line.
TEST(ApplicationDefinitions, TheReportPrintsHeaderDetailAndFooter) {
  const ReportDefinition definition = DataReportDefinition();
  FileDesc& data = DataDeclaration();
  // Clearing first keeps values left in the shared record by other tests out of the unset fields.
  ClearRecord(data.layout, data.record);
  const std::string url(50, 'u');
  DataFieldRef(kDatCompany)->SetText("Acme Rewards");
  DataFieldRef(kDatRefUrl)->SetText(url);
  PageCollector pages;
  ReportObject report(definition);
  report.SetDevice(&pages);
  // Open, Print and Close each return 0 on success; Print takes the detail band's number.
  ASSERT_EQ(report.Open(), 0);
  ASSERT_EQ(report.Print(kReportDetailBand), 0);
  ASSERT_EQ(report.Close(), 0);
  ASSERT_EQ(pages.pages().size(), 1u);
  const std::vector<std::string> texts = Texts(pages.pages()[0]);
  for (const char* expected :
       {"::Quessel Programs::", "Company", "Rates", "Userid", "Password", "Check Received",
        "Ref URL", "Acme Rewards", "Page    1", "::Quessel organizer:: ver.2.0"}) {
    EXPECT_TRUE(Has(texts, expected)) << expected;
  }
  // The URL is 50 characters and its picture is @s70, so the whole value must appear as one text.
  EXPECT_TRUE(Has(texts, url)) << "the URL's picture leaves room for all 50 characters";
}

}  // namespace
}  // namespace ordilan
