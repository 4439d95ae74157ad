#pragma once
// Records a band of a report definition as a display list: fixed texts as they are, string
// controls through their pictures from their bound variables, lines, boxes and images at their
// places. A string control with no bound variable shows the page number through its picture
// (the page footer's "Page n").
#include <map>

#include "report/display_list.h"
#include "runtime/picture.h"
#include "ui/definitions.h"

namespace ordilan {

class BandRecorder {
 public:
  // `report_font` fills in what a control's font leaves open.
  explicit BandRecorder(FontSpec report_font) : report_font_(std::move(report_font)) {}

  // The band's drawing; false when a control's place cannot be recorded (report error 523).
  [[nodiscard]] bool Record(const BandDefinition& band, int page_number, DisplayList& drawing);

 private:
  const CompiledPicture& PictureOf(const std::string& text);
  FontSpec FontOf(const ControlDefinition& control) const;

  FontSpec report_font_;
  std::map<std::string, CompiledPicture> pictures_;  // compiled once per picture text
};

}  // namespace ordilan
