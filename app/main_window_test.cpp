// The main window procedure on the scripted runtime: its outline, how it shows, the surface's
// mouse buttons, and its list over `data`.
#include "app/main_window.h"

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <string>
#include <vector>

#include "app/testing_app_fixture.h"
#include "app/window_definitions.h"
#include "ui/key_codes.h"
#include "ui/menu_text.h"

namespace ordilan {
namespace {

TEST(MainWindowOutline, EightPointsInDecimalArithmeticTruncatedToWholePixels) {
  struct Case {
    int width;
    int height;
    std::vector<Point> outline;
  };
  const Case cases[] = {
      {100, 100, {{0, 0}, {8, 0}, {9, 10}, {100, 10}, {100, 100}, {2, 100}, {1, 90}, {0, 90}}},
      // 0.09 * 351 = 31.59 and 0.9 * 266 = 239.4: both truncated.
      {351, 266, {{0, 0}, {28, 0}, {31, 26}, {351, 26}, {351, 266}, {7, 266}, {3, 239}, {0, 239}}},
      {0, 0, {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}},
  };
  for (const Case& each : cases) {
    EXPECT_EQ(MainWindowOutline(each.width, each.height), each.outline)
        << each.width << " x " << each.height;
  }
}

TEST(MainWindowListQueue, SixColumnsThenMarkAndViewPositionIn1175Bytes) {
  const RecordLayout layout = ListQueueLayout();
  EXPECT_EQ(layout.size, 1175u);
  const char* names[] = {"DAT:COMPANY",       "DAT:RATES",  "DAT:USERID", "DAT:PASSWORD",
                         "DAT:RECEIVEDCHECK", "DAT:REFURL", "MARK",       "VIEWPOSITION"};
  const std::size_t sizes[] = {20, 20, 20, 20, 20, 50, 1, 1024};
  ASSERT_EQ(layout.fields.size(), 8u);
  std::size_t offset = 0;
  for (std::size_t i = 0; i < 8; ++i) {
    EXPECT_EQ(layout.fields[i].name, names[i]);
    EXPECT_EQ(layout.fields[i].size, sizes[i]);
    EXPECT_EQ(layout.fields[i].offset, offset);
    offset += sizes[i];
  }
  EXPECT_EQ(layout.fields[6].type, TypeCode::kByte);
}

class MainWindowTest : public testing::AppTest {
 protected:
  // Runs the main window procedure with what the runtime has queued.
  std::uint8_t Run() { return Newscreen(); }
};

TEST_F(MainWindowTest, ShowsOnlyOnceShapedAndOnlyTheLeftButtonDrags) {
  runtime_.QueueSurfaceClick(kMouseRight);
  runtime_.QueueSurfaceClick(kMouseRightUp);
  runtime_.QueueSurfaceClick(kMouseLeftUp);
  runtime_.QueuePress(kMainExit);
  EXPECT_EQ(Run(), kResponseCancelled);
  const WindowId main = 1;
  // Shown once (after the shaping): the title appears a single time.
  EXPECT_EQ(runtime_.TitlesShown(), std::vector<std::string>{kMainWindowTitle});
  EXPECT_EQ(runtime_.WindowShape(main).size(), 8u);
  EXPECT_FALSE(runtime_.WindowDragStarted(main)) << "right button and release change nothing";
}

TEST_F(MainWindowTest, TheOutlineCutsTheFrameSoThatTheTitleLabelStaysInside) {
  runtime_.QueuePress(kMainExit);
  EXPECT_EQ(Run(), kResponseCancelled);
  const std::vector<Point>& shape = runtime_.WindowShape(1);
  ASSERT_EQ(shape.size(), 8u);
  // The outline spans the frame: the client and the caption above it.
  const WindowDefinition definition = MainWindowDefinition();
  const int pixels_per_unit = shape[4].x / definition.place.width;
  ASSERT_GT(pixels_per_unit, 0);
  EXPECT_EQ(shape[4], (Point{definition.place.width * pixels_per_unit,
                             (definition.place.height + kCaptionHeight) * pixels_per_unit}));
  // The title label lies below the top cut, in the frame's pixels (it ran into it when the
  // outline was cut from the client alone).
  const Place title = definition.Control(kMainTitle)->place;
  EXPECT_GE((title.y + kCaptionHeight) * pixels_per_unit, shape[3].y);
}

TEST_F(MainWindowTest, TheListHasTheKeyboardWhenTheWindowOpens) {
  Store({"Acme", "1"});
  Store({"Bright", "2"});
  Store({"Cole", "3"});
  // The keys go where the focus is: the list moves its highlight (with the focus on Exit, Enter
  // would have ended the program).
  runtime_.QueueKey(0, kDownKey);
  runtime_.QueueKey(0, kDownKey);
  runtime_.QueuePress(kMainExit);
  EXPECT_EQ(Run(), kResponseCancelled);
  ASSERT_FALSE(runtime_.ListRowsShown().empty());
  EXPECT_EQ(runtime_.ListRowsShown().back().selection, 3);
}

TEST_F(MainWindowTest, EnterInTheListChangesTheHighlightedRecordAndInAnEmptyOneInserts) {
  for (const bool empty : {true, false}) {
    SCOPED_TRACE(empty ? "empty" : "two records");
    if (!empty) {
      Store({"Acme", "1"});
      Store({"Bright", "2"});
      runtime_.QueueKey(kMainList, kDownKey);
    }
    runtime_.QueueKey(kMainList, kEnterKey);
    runtime_.QueuePress(kFormCancel);
    runtime_.QueuePress(kMainExit);
    const std::size_t titles = runtime_.TitlesShown().size();
    EXPECT_EQ(Run(), kResponseCancelled);
    ASSERT_GT(runtime_.TitlesShown().size(), titles + 1);
    EXPECT_EQ(runtime_.TitlesShown()[titles + 1],
              empty ? "Adding a data Record" : "Changing a data Record");
  }
}

// The letter after a single "&" of a menu item's text, in capitals; 0 when it has none.
char AccessLetter(const std::string& text) {
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '&') continue;
    if (text[i + 1] != '&') {
      return static_cast<char>(std::toupper(static_cast<unsigned char>(text[i + 1])));
    }
    ++i;  // "&&" is an ampersand
  }
  return 0;
}

// Each level of the menu: no two items share an access letter, so one key press reaches each;
// at the top level every item has one (a submenu may hold items the framework names, "Empty").
void ExpectOwnAccessLetters(const std::vector<MenuItem>& items, const std::string& where,
                            bool every_item = true) {
  std::map<char, std::string> taken;
  for (const MenuItem& item : items) {
    if (item.separator) continue;
    const char letter = AccessLetter(item.text);
    if (every_item) {
      EXPECT_NE(letter, 0) << item.text << " in " << where;
    }
    if (letter != 0 && !taken.emplace(letter, item.text).second) {
      ADD_FAILURE() << item.text << " and " << taken[letter] << " share " << letter << " in "
                    << where;
    }
    if (item.IsSubmenu()) ExpectOwnAccessLetters(item.submenu, item.text, false);
  }
}

TEST_F(MainWindowTest, EveryItemOfTheListsMenuHasAnAccessLetterOfItsOwn) {
  Store({"Acme", "1"});
  runtime_.QueueClick(kMainList, 1, kMouseRightUp);
  runtime_.QueueMenuChoice(0);
  runtime_.QueuePress(kMainExit);
  EXPECT_EQ(Run(), kResponseCancelled);
  ASSERT_EQ(runtime_.MenusShown().size(), 1u);
  MenuText menu;
  ASSERT_TRUE(ParseMenuText(runtime_.MenusShown().front(), menu).ok());
  ExpectOwnAccessLetters(menu.items, "the list's menu");
}

TEST_F(MainWindowTest, TheLeftButtonOnTheSurfaceStartsADrag) {
  runtime_.QueueSurfaceClick(kMouseLeft);
  runtime_.QueuePress(kMainExit);
  EXPECT_EQ(Run(), kResponseCancelled);
  EXPECT_TRUE(runtime_.WindowDragStarted(1));
}

TEST_F(MainWindowTest, TheListShowsTheFileInRecordOrderWithColumnsInTheirOrder) {
  AppSettings.WriteValue("Passwords", "Show", "1");  // masking has tests of its own
  Store({"zeta", "1", "u1", "p1", "http://z.example", "yes"});
  Store({"Alpha", "2", "u2", "p2", "http://a.example", "no"});
  runtime_.QueuePress(kMainExit);
  EXPECT_EQ(Run(), kResponseCancelled);
  ASSERT_FALSE(runtime_.ListRowsShown().empty());
  const ShownListRows& shown = runtime_.ListRowsShown().back();
  EXPECT_EQ(shown.control, kMainList);
  EXPECT_EQ(shown.rows, (std::vector<std::vector<std::string>>{
                            {"zeta", "1", "u1", "p1", "yes", "http://z.example"},
                            {"Alpha", "2", "u2", "p2", "no", "http://a.example"}}));
  EXPECT_EQ(AppErrors.CurrentProcedureName(), "") << "the procedure's name was popped";
}

}  // namespace
}  // namespace ordilan
