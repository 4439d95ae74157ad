/*
 * Builds the report definition that the renderer's tests print. It has a header with a bold title,
 * a label and a rule; a detail band whose string control is bound to a 20-character company buffer
 * plus a text in another font; and a footer with a page number, a text and a frame. Tests call
 * SetCompany before each print. The control reads the buffer through the ValueRef created in the
 * constructor.
 */
#include "report/qt/testing_sample_report.h"

namespace ordilan::qt::testing {
namespace {

ControlDefinition Control(ControlType type, std::string text, Place place) {
  ControlDefinition control;
  control.type = type;
  control.text = std::move(text);
  control.place = place;
  return control;
}

}  // namespace

// company_ is declared before company_ref_, so the buffer exists when the reference to it is made.
// SetCompany("") then fills the buffer with spaces.
SampleReport::SampleReport() : company_ref_(MakeValueRef(TypeCode::kString, company_, 20)) {
  SetCompany("");
  definition_.name = "SAMPLE$REPORT";
  definition_.font = {"Arial", 10, kFontRegular};
  definition_.detail_area = {1000, 1720, 6000, 7281};

  BandDefinition header;
  header.kind = BandKind::kHeader;
  header.place = {1000, 1000, 6000, 719};
  ControlDefinition title =
      Control(ControlType::kText, "::Quessel Programs::", {21, 21, 6000, 219});
  title.font.style = kFontBold;
  header.controls.push_back(title);
  header.controls.push_back(Control(ControlType::kText, "Company", {63, 333, 1400, 170}));
  header.controls.push_back(Control(ControlType::kLine, "", {0, 700, 6000, 0}));
  definition_.bands.push_back(header);

  BandDefinition detail;
  detail.kind = BandKind::kDetail;
  detail.number = 1;
  detail.place = {0, 0, 5990, 448};
  ControlDefinition company = Control(ControlType::kString, "", {52, 63, 1400, 170});
  company.picture = "@s20";
  // The control holds a reference to the buffer rather than a copy of the text, so each later
  // SetCompany changes what the next Print shows.
  company.use = company_ref_.get();
  detail.controls.push_back(company);
  ControlDefinition mono = Control(ControlType::kText, "Courier text", {3052, 63, 1400, 170});
  mono.font.name = "Courier New";
  detail.controls.push_back(mono);
  definition_.bands.push_back(detail);

  BandDefinition footer;
  footer.kind = BandKind::kFooter;
  footer.place = {1000, 9000, 6000, 510};
  ControlDefinition page_number = Control(ControlType::kString, "", {5250, 30, 700, 135});
  page_number.picture = "@pPage <<<#p";
  footer.controls.push_back(page_number);
  footer.controls.push_back(Control(ControlType::kText, "::Quessel organizer:: ver.2.0",
                                    {2063, 83, kAutoSize, kAutoSize}));
  footer.controls.push_back(Control(ControlType::kBox, "", {0, 0, 6000, 510}));
  definition_.bands.push_back(footer);
}

}  // namespace ordilan::qt::testing
