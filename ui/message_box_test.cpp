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
  EXPECT_EQ(ButtonCaption(kButtonYes | kButtonNo), "");
  EXPECT_EQ(ButtonCaption(0), "");
  const std::vector<std::string> overrides = {"Bien", "&Oui", ""};
  EXPECT_EQ(ButtonCaption(kButtonOk, overrides), "Bien");
  EXPECT_EQ(ButtonCaption(kButtonYes, overrides), "&Oui");
  EXPECT_EQ(ButtonCaption(kButtonNo, overrides), "&No");
  EXPECT_EQ(ButtonCaption(kButtonHelp, overrides), "&Help");
}

TEST(MessageBox, ButtonOrderAndDefault) {
  EXPECT_EQ(ButtonsInOrder(kButtonCancel | kButtonYes | kButtonNo),
            (std::vector<int>{kButtonYes, kButtonNo, kButtonCancel}));
  EXPECT_EQ(ButtonsInOrder(0), std::vector<int>{kButtonOk});
  MessageBoxRequest request;
  request.buttons = kButtonYes | kButtonNo | kButtonCancel;
  request.default_button = kButtonCancel;
  EXPECT_EQ(EffectiveDefaultButton(request), kButtonCancel);
  request.default_button = kButtonRetry;  // not shown
  EXPECT_EQ(EffectiveDefaultButton(request), kButtonYes);
  request.default_button = 0;
  EXPECT_EQ(EffectiveDefaultButton(request), kButtonYes);
}

}  // namespace
}  // namespace ordilan
