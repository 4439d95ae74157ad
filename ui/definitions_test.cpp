/*
 * Tests the definition registry: windows and reports are added whole and found again by module and
 * name without regard to case. A pair that was never added, or a window asked for as a report,
 * gives null. Adding under the same pair again replaces the earlier definition. A found definition
 * gives its controls by number and its bands by kind and number.
 */
#include "ui/definitions.h"

#include <gtest/gtest.h>

namespace ordilan {
namespace {

// Every form built here has the same module and name, so two of them collide in the registry and
// differ only in title. Control 5 is given only x and y.
WindowDefinition Form(std::string title) {
  WindowDefinition form;
  form.module = "ordilan$ordil009";
  form.name = "P1$QUICKWINDOW";
  form.title = std::move(title);
  form.place = {0, 0, 209, 131};
  form.controls = {
      {.number = 5, .type = ControlType::kPrompt, .text = "&Company:", .place = {12, 34}},
      {.number = 6, .type = ControlType::kEntry, .place = {80, 34, 84, 10}, .picture = "@s20"},
  };
  return form;
}

TEST(DefinitionRegistry, FindsByModuleAndNameWithoutRegardToCase) {
  DefinitionRegistry registry;
  registry.Add(Form("Updatedata"));
  const WindowDefinition* found = registry.FindWindow("ORDILAN$Ordil009", "p1$quickwindow");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->title, "Updatedata");
  EXPECT_EQ(found->Control(6)->picture, "@s20");
  // Control 5's place sets only x and y, so its width is whatever a place defaults to, which the
  // test expects to be kAutoSize.
  EXPECT_EQ(found->Control(5)->place.width, kAutoSize);
  EXPECT_EQ(found->Control(7), nullptr);
  EXPECT_EQ(registry.FindWindow("ordilan$ordil010", "P1$QUICKWINDOW"), nullptr);
  // Adding a window does not make its module and name findable as a report.
  EXPECT_EQ(registry.FindReport("ordilan$ordil009", "P1$QUICKWINDOW"), nullptr);
}

TEST(DefinitionRegistry, ALaterDefinitionReplacesAnEarlierOne) {
  DefinitionRegistry registry;
  registry.Add(Form("first"));
  registry.Add(Form("second"));
  EXPECT_EQ(registry.FindWindow("ordilan$ordil009", "P1$QUICKWINDOW")->title, "second");
}

TEST(DefinitionRegistry, ReportsAndTheirBands) {
  ReportDefinition report;
  report.module = "ordilan$ordil003";
  report.name = "P1$REPORT";
  report.detail_area = {1000, 1720, 6000, 7281};
  report.bands = {{.kind = BandKind::kHeader, .place = {1000, 1000, 6000, 719}},
                  {.kind = BandKind::kDetail, .number = 1, .place = {0, 0, 5990, 448}},
                  {.kind = BandKind::kFooter, .place = {1000, 9000, 6000, 510}}};
  DefinitionRegistry registry;
  registry.Add(report);
  const ReportDefinition* found = registry.FindReport("ordilan$ordil003", "P1$REPORT");
  ASSERT_NE(found, nullptr);
  // Bands are told apart by kind and number; the footer and form bands are looked up without a
  // number.
  EXPECT_EQ(found->Band(BandKind::kDetail, 1)->place.height, 448);
  EXPECT_EQ(found->Band(BandKind::kDetail, 2), nullptr);
  EXPECT_EQ(found->Band(BandKind::kFooter)->place.y, 9000);
  EXPECT_EQ(found->Band(BandKind::kForm), nullptr);
}

}  // namespace
}  // namespace ordilan
