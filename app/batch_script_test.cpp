// The batch mode's action files: what each line becomes, and the errors with their line numbers.
#include "app/batch_script.h"

#include <gtest/gtest.h>

#include "ui/event_codes.h"
#include "ui/key_codes.h"
#include "ui/message_box.h"

namespace ordilan {
namespace {

using Kind = BatchAction::Kind;

// One line that must parse, with the kind, control, value and text it must yield; control and
// value stay 0 where the action has none.
struct GoodLine {
  const char* line;
  Kind kind;
  int control;
  int value;
  const char* text;
};

TEST(BatchScript, EveryActionWithItsArguments) {
  // The multi-byte UTF-8 case checks that each character arrives as a single Windows-1252 byte.
  // The '#' inside a URL must stay text, while "# the form" after close is a comment.
  const GoodLine cases[] = {
      {"press 17", Kind::kPress, 17, 0, ""},
      {"type 6 Acme Rewards", Kind::kType, 6, 0, "Acme Rewards"},
      {"type 16 http://a.example/#top", Kind::kType, 16, 0, "http://a.example/#top"},
      {"type 6 Caf\xc3\xa9 \xe2\x82\xac", Kind::kType, 6, 0, "Caf\xe9 \x80"},
      {"type 6", Kind::kType, 6, 0, ""},
      {"select 8 3", Kind::kSelect, 8, 3, ""},
      {"key 16 Ctrl+'", Kind::kKey, 16, kCtrlQuote, ""},
      {"key 8 Insert", Kind::kKey, 8, kInsertKey, ""},
      {"key 8 PgDn", Kind::kKey, 8, kPgDnKey, ""},
      {"scroll 8 pagedown", Kind::kScroll, 8, kEventPageDown, ""},
      {"scroll 8 Top", Kind::kScroll, 8, kEventScrollTop, ""},
      {"thumb 8 40", Kind::kThumb, 8, 40, ""},
      {"heading 8 3", Kind::kHeading, 8, 3, ""},
      {"tab 3 4", Kind::kTab, 3, 4, ""},
      {"close", Kind::kClose, 0, 0, ""},
      {"close # the form", Kind::kClose, 0, 0, ""},
      {"ticks 3", Kind::kTicks, 0, 3, ""},
      {"timers 500", Kind::kTimers, 0, 500, ""},
      {"answer Yes", Kind::kAnswer, 0, kButtonYes, ""},
      {"answer cancel", Kind::kAnswer, 0, kButtonCancel, ""},
      {"menu 2", Kind::kMenu, 0, 2, ""},
      {"menu &Change", Kind::kMenu, 0, -1, "&Change"},
      {"expect-title Adding a data Record", Kind::kExpectTitle, 0, 0, "Adding a data Record"},
      {"  \tpress 7  ", Kind::kPress, 7, 0, ""},
  };
  for (const GoodLine& each : cases) {
    SCOPED_TRACE(each.line);
    std::vector<BatchAction> actions;
    const auto error = ParseBatchScript(each.line, actions);
    ASSERT_FALSE(error.has_value()) << error->message;
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0].kind, each.kind);
    EXPECT_EQ(actions[0].control, each.control);
    EXPECT_EQ(actions[0].value, each.value);
    EXPECT_EQ(actions[0].text, each.text);
    EXPECT_EQ(actions[0].line, 1);
  }
}

TEST(BatchScript, CommentsAndBlankLinesAreSkippedButCounted) {
  std::vector<BatchAction> actions;
  ASSERT_FALSE(ParseBatchScript("# start\n\n  # note\npress 12\r\n\nanswer No\n", actions));
  ASSERT_EQ(actions.size(), 2u);
  EXPECT_EQ(actions[0].line, 4);
  EXPECT_EQ(actions[1].line, 6);
  EXPECT_TRUE(actions[0].IsUserAction());
  // An answer waits in its own queue, so it is not a user action.
  EXPECT_FALSE(actions[1].IsUserAction());
}

TEST(BatchScript, CharactersWithoutAWindows1252FormAreListedNotMangled) {
  std::vector<BatchAction> actions;
  ASSERT_FALSE(
      ParseBatchScript("type 6 A\xce\xa9"
                       "B\xf0\x9f\x98\x80",
                       actions));
  ASSERT_EQ(actions.size(), 1u);
  // Refused characters are left out of the text and listed in their order rather than replaced.
  EXPECT_EQ(actions[0].text, "AB");
  EXPECT_EQ(actions[0].refused, (std::vector<std::string>{"\xce\xa9", "\xf0\x9f\x98\x80"}));
}

struct BadLine {
  const char* script;
  int line;
  const char* message_part;
};

TEST(BatchScript, ErrorsNameTheirLine) {
  const BadLine cases[] = {
      {"jump 3", 1, "unknown action"},         {"press", 1, "missing control"},
      {"press 7 8", 1, "unexpected"},          {"press x", 1, "bad control"},
      {"press 0", 1, "bad control"},           {"press 7\nselect 8", 2, "missing ROW"},
      {"select 8 -1", 1, "bad ROW"},           {"key 8", 1, "missing KEYNAME"},
      {"key 8 Hyper+Q", 1, "unknown key"},     {"scroll 8 sideways", 1, "unknown direction"},
      {"scroll 8", 1, "missing direction"},    {"ticks 0", 1, "bad COUNT"},
      {"timers", 1, "missing LIMIT"},          {"answer Maybe", 1, "unknown button"},
      {"answer", 1, "missing BUTTON"},         {"menu", 1, "missing ITEM"},
      {"\n\nexpect-title", 3, "missing TEXT"}, {"type 6 \xff\xfe", 1, "not UTF-8"},
      {"type 6 \xed\xa0\x80", 1, "not UTF-8"}, {"type 6 \xc0\xaf", 1, "not UTF-8"},
  };
  for (const BadLine& each : cases) {
    SCOPED_TRACE(each.script);
    std::vector<BatchAction> actions;
    const auto error = ParseBatchScript(each.script, actions);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->line, each.line);
    EXPECT_NE(error->message.find(each.message_part), std::string::npos) << error->message;
  }
}

TEST(BatchScript, ButtonNamesAreTheScriptsOwn) {
  EXPECT_EQ(ButtonName(kButtonYes), "Yes");
  EXPECT_EQ(ButtonName(kButtonOk), "OK");
  // A combination of flags has no single name, so the result is empty.
  EXPECT_EQ(ButtonName(kButtonYes | kButtonNo), "");
}

}  // namespace
}  // namespace ordilan
