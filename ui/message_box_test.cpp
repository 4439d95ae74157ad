/*
 * Checks button captions and their overrides, and the order, default and Escape answer of a
 * message box.
 */
#include "ui/message_box.h"

#include <gtest/gtest.h>

namespace ordilan {
namespace {

TEST(MessageBox, StandardCaptionsAndOverrides) {
  const std::pair<int, const char*> kCaptions[] = {
      {kButtonOk, "OK"},         {kButtonYes, "&Yes"},     {kButtonNo, "&No"},
      {kButtonAbort, "&Abort"},  {kButtonRetry, "&Retry"}, {kButtonIgnore, "&Ignore"},
      {kButtonCancel, "Cancel"}, {kButtonHelp, "&Help"},
  };
  for (const auto& [flag, caption] : kCaptions) EXPECT_EQ(ButtonCaption(flag), caption);
  // A set of two flags is not one button, so it has no caption.
  EXPECT_EQ(ButtonCaption(kButtonYes | kButtonNo), "");
  EXPECT_EQ(ButtonCaption(0), "");
  // Three overrides for eight buttons: the empty third and the missing ones keep the standard
  // caption.
  const std::vector<std::string> overrides = {"Bien", "&Oui", ""};
  EXPECT_EQ(ButtonCaption(kButtonOk, overrides), "Bien");
  EXPECT_EQ(ButtonCaption(kButtonYes, overrides), "&Oui");
  EXPECT_EQ(ButtonCaption(kButtonNo, overrides), "&No");
  EXPECT_EQ(ButtonCaption(kButtonHelp, overrides), "&Help");
}

TEST(MessageBox, ButtonOrderAndDefault) {
  EXPECT_EQ(ButtonsInOrder(kButtonCancel | kButtonYes | kButtonNo),
            (std::vector<int>{kButtonYes, kButtonNo, kButtonCancel}));
  // An empty set shows OK alone.
  EXPECT_EQ(ButtonsInOrder(0), std::vector<int>{kButtonOk});
  MessageBoxRequest request;
  request.buttons = kButtonYes | kButtonNo | kButtonCancel;
  request.default_button = kButtonCancel;
  EXPECT_EQ(EffectiveDefaultButton(request), kButtonCancel);
  request.default_button = kButtonRetry;  // not shown
  // Retry is not in the set, so the first shown, Yes, takes over.
  EXPECT_EQ(EffectiveDefaultButton(request), kButtonYes);
  request.default_button = 0;
  EXPECT_EQ(EffectiveDefaultButton(request), kButtonYes);
}

TEST(MessageBox, EscapeNeverAgreesToAQuestion) {
  const struct {
    int buttons;
    int default_button;
    int escape;
  } cases[] = {
      {kButtonYes | kButtonNo, kButtonYes, kButtonNo},  // "delete the highlighted record?"
      {kButtonYes | kButtonNo, 0, kButtonNo},
      {kButtonYes | kButtonNo | kButtonCancel, kButtonYes, kButtonCancel},
      {kButtonOk | kButtonCancel, kButtonOk, kButtonCancel},
      {kButtonOk, 0, kButtonOk},
      {0, 0, kButtonOk},
      {kButtonAbort | kButtonRetry | kButtonIgnore, kButtonRetry, kButtonRetry},
  };
  // With neither Cancel nor No on offer, as in the Abort/Retry/Ignore case, Escape gives the
  // default; an empty set gives OK.
  for (const auto& c : cases) {
    EXPECT_EQ(EscapeButton({.buttons = c.buttons, .default_button = c.default_button}), c.escape)
        << c.buttons;
  }
}

}  // namespace
}  // namespace ordilan
