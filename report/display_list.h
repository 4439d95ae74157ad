#pragma once
// A display list: the drawing of one band (or one page) recorded as commands in report units
// (thousandths of an inch, origin at the top-left corner of what is recorded). The report engine
// records each printed band into one, places bands on pages, and page devices replay them.
//
// A command's place follows the definitions: a width or height of kAutoSize leaves that size to
// the device (a text as wide as it runs, an image at its own size). Anything drawn outside the
// list's width and height is clipped by the device when the list is placed.
#include <string>
#include <vector>

#include "ui/definitions.h"

namespace ordilan {

// The largest coordinate or size one command may carry; the host's recorded pictures hold them
// in 16 signed bits.
inline constexpr int kMaxDrawUnits = 32767;

enum class DrawKind : int { kText = 0, kLine = 1, kBox = 2, kImage = 3 };

struct DrawCommand {
  DrawKind kind = DrawKind::kText;
  Place place{};       // lines run from (x, y) to (x + width, y + height)
  std::string text{};  // text: Windows-1252 bytes; image: the picture file's name
  FontSpec font{};     // text only; already resolved against the report's font
  friend bool operator==(const DrawCommand&, const DrawCommand&) = default;
};

class DisplayList {
 public:
  DisplayList() = default;
  DisplayList(int width, int height) : width_(width), height_(height) {}

  int width() const { return width_; }
  int height() const { return height_; }
  const std::vector<DrawCommand>& commands() const { return commands_; }
  bool empty() const { return commands_.empty(); }

  // Appends a command; false (the list unchanged) when a coordinate or size lies outside
  // -kMaxDrawUnits..kMaxDrawUnits (report error 523).
  [[nodiscard]] bool Add(DrawCommand command);

  // Replays the commands into two recordings cut at `cut` (0 < cut < height): the first holds
  // what starts above the cut and is `cut` high; the second holds what ends below it, moved up by
  // `cut`, and is the rest of the height. A command across the cut goes into both; each half is
  // clipped to its own height when drawn.
  void SplitAt(int cut, DisplayList& upper, DisplayList& lower) const;

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<DrawCommand> commands_;
};

}  // namespace ordilan
