/*
 * Turns a band's controls into draw commands in a display list, compiling each picture text once
 * and caching it, and filling whatever a control's font leaves open from the report font. Record
 * sizes a fresh drawing to the band, then walks the controls in order. It skips hidden controls
 * and types that have no paper form, and it stops at the first command the list refuses.
 */
#include "report/band_recorder.h"

#include "runtime/value_ref.h"
#include "ui/bound_values.h"

namespace ordilan {
namespace {

// Trailing blanks only: leading blanks are how a picture right-aligns its value.
std::string WithoutTrailingBlanks(std::string text) {
  // Only spaces count as blanks here: "  12  " becomes "  12", and a text of spaces only becomes
  // empty.
  const std::size_t end = text.find_last_not_of(' ');
  text.erase(end == std::string::npos ? 0 : end + 1);
  return text;
}

}  // namespace

// An invalid picture is cached too, so each text is compiled once whatever the outcome; map nodes
// do not move, so the returned reference stays valid after later insertions.
const CompiledPicture& BandRecorder::PictureOf(const std::string& text) {
  auto found = pictures_.find(text);
  if (found == pictures_.end()) {
    CompiledPicture picture;
    (void)CompilePicture(text, picture);  // an invalid picture shows values unformatted
    found = pictures_.emplace(text, std::move(picture)).first;
  }
  return found->second;
}

// Each part is filled on its own: an empty name, zero points or a regular style takes the report
// font's value, while the control's other parts stay.
FontSpec BandRecorder::FontOf(const ControlDefinition& control) const {
  FontSpec font = control.font;
  if (font.name.empty()) font.name = report_font_.name;
  if (font.points == 0) font.points = report_font_.points;
  if (font.style == kFontRegular) font.style = report_font_.style;
  return font;
}

// The drawing passed in is replaced first; on false it keeps the commands added before the refused
// one.
bool BandRecorder::Record(const BandDefinition& band, int page_number, DisplayList& drawing) {
  drawing = DisplayList(band.place.width, band.place.height);
  for (const ControlDefinition& control : band.controls) {
    if (control.Has(kControlHidden)) continue;
    DrawCommand command;
    command.place = control.place;
    switch (control.type) {
      case ControlType::kString: {
        const CompiledPicture& picture = PictureOf(control.picture);
        // The bound variable is shown through the picture if there is one; otherwise the page
        // number is shown through it.
        std::string shown = control.use != nullptr ? FormatValue(*control.use, picture)
                                                   : Format(page_number, picture);
        command.text = WithoutTrailingBlanks(std::move(shown));
        command.font = FontOf(control);
        break;
      }
      case ControlType::kText:
      case ControlType::kPrompt:
        command.text = control.text;
        command.font = FontOf(control);
        break;
      case ControlType::kLine:
        command.kind = DrawKind::kLine;
        break;
      case ControlType::kBox:
        command.kind = DrawKind::kBox;
        break;
      case ControlType::kImage:
        command.kind = DrawKind::kImage;
        command.text = control.text;
        break;
      default:
        continue;  // window controls mean nothing on paper
    }
    if (!drawing.Add(std::move(command))) return false;
  }
  return true;
}

}  // namespace ordilan
