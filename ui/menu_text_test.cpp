/*
 * Runs the menu text parser through GoogleTest on markers, numbering across submenus, the escape
 * round trip, empty text and each refused form.
 */
#include "ui/menu_text.h"

#include <gtest/gtest.h>

namespace ordilan {
namespace {

TEST(MenuText, ItemsSeparatorsAndMarkers) {
  MenuText menu;
  ASSERT_TRUE(ParseMenuText("&Insert|~&Change|-|+Shared|-Private|[save.ico]&Query", menu).ok());
  ASSERT_EQ(menu.items.size(), 6u);
  // Six entries but five numbers: the separator gets none.
  EXPECT_EQ(menu.item_count, 5);
  EXPECT_EQ(menu.items[0].text, "&Insert");
  EXPECT_EQ(menu.items[0].number, 1);
  EXPECT_TRUE(menu.items[1].greyed);
  EXPECT_EQ(menu.items[1].number, 2);
  EXPECT_TRUE(menu.items[2].separator);
  EXPECT_EQ(menu.items[2].number, 0);
  EXPECT_TRUE(menu.items[3].check_box && menu.items[3].checked);
  EXPECT_EQ(menu.items[3].text, "Shared");
  EXPECT_TRUE(menu.items[4].check_box && !menu.items[4].checked);
  EXPECT_EQ(menu.items[4].text, "Private");
  EXPECT_EQ(menu.items[5].icon, "save.ico");
  EXPECT_EQ(menu.items[5].number, 5);
}

TEST(MenuText, SubmenusAreNumberedInPlaceWithoutTheirTitles) {
  MenuText menu;
  ASSERT_TRUE(ParseMenuText("A|{Recent|One|{Older|Two|Three}}|B", menu).ok());
  ASSERT_EQ(menu.items.size(), 3u);
  const MenuItem& recent = menu.items[1];
  EXPECT_TRUE(recent.IsSubmenu());
  EXPECT_EQ(recent.number, 0);
  EXPECT_EQ(recent.text, "Recent");
  // Numbers run through submenus in place: A is 1, the "Recent" and "Older" titles are skipped, so
  // One, Two and Three are 2 to 4 and B is 5.
  EXPECT_EQ(menu.Find(2)->text, "One");
  EXPECT_EQ(menu.Find(3)->text, "Two");
  EXPECT_EQ(menu.Find(4)->text, "Three");
  EXPECT_EQ(menu.Find(5)->text, "B");
  EXPECT_EQ(menu.Find(6), nullptr);
  EXPECT_EQ(menu.Find(0), nullptr);
  EXPECT_EQ(menu.FindNumber("Three"), 4);
  EXPECT_EQ(menu.FindNumber("&A"), 1);
  EXPECT_EQ(menu.FindNumber("Recent"), 0);
}

TEST(MenuText, EscapedTextRoundTrips) {
  const std::string odd = "a|b{c}~d+-e[f]\\g";
  // The first "-" is a separator; the escaped one must come back as text.
  const std::string text = "-|" + MenuTextEscape(odd) + "|" + MenuTextEscape("-");
  MenuText menu;
  ASSERT_TRUE(ParseMenuText(text, menu).ok()) << text;
  ASSERT_EQ(menu.items.size(), 3u);
  EXPECT_EQ(menu.items[1].text, odd);
  EXPECT_FALSE(menu.items[1].greyed);
  EXPECT_EQ(menu.items[2].text, "-");
  EXPECT_FALSE(menu.items[2].separator);
}

TEST(MenuText, EmptyTextIsAnEmptyMenu) {
  MenuText menu;
  EXPECT_TRUE(ParseMenuText("", menu).ok());
  EXPECT_EQ(menu.item_count, 0);
}

TEST(MenuText, Faults) {
  // Among these, "~" has markers but no text, and in "{{a|b}|c}" the title starts with "{", which
  // an item may not contain.
  for (const char* bad : {"a||b", "|", "a|", "{a}", "{a|b", "a}", "{-|b}", "[icon", "a\\", "a{b|c}",
                          "~", "{{a|b}|c}"}) {
    MenuText menu;
    EXPECT_FALSE(ParseMenuText(bad, menu).ok()) << bad;
  }
  std::string deep;
  // Seventeen levels, one more than the parser allows.
  for (int i = 0; i < 17; ++i) deep += "{t|";
  deep += "x";
  for (int i = 0; i < 17; ++i) deep += "}";
  MenuText menu;
  EXPECT_FALSE(ParseMenuText(deep, menu).ok());
}

}  // namespace
}  // namespace ordilan
