/*
 * Records a band's drawing commands, refusing any place outside the 16-bit range, and splits a
 * recorded list at a height into an upper and a lower list. CommandTop and CommandBottom give each
 * command's vertical extent, and SplitAt uses that extent to choose the half or halves a command
 * goes into.
 */
#include "report/display_list.h"

#include <algorithm>

namespace ordilan {
namespace {

bool InRange(int units) { return units >= -kMaxDrawUnits && units <= kMaxDrawUnits; }

// The vertical extent a command covers; an automatic height counts as reaching the list's end.
int CommandBottom(const DrawCommand& command, int list_height) {
  if (command.place.height == kAutoSize) return list_height;
  return std::max(command.place.y, command.place.y + command.place.height);
}

int CommandTop(const DrawCommand& command) {
  if (command.place.height == kAutoSize) return command.place.y;
  return std::min(command.place.y, command.place.y + command.place.height);
}

}  // namespace

bool DisplayList::Add(DrawCommand command) {
  const Place& place = command.place;
  if (!InRange(place.x) || !InRange(place.y)) return false;
  if (place.width != kAutoSize && !InRange(place.width)) return false;
  if (place.height != kAutoSize && !InRange(place.height)) return false;
  commands_.push_back(std::move(command));
  return true;
}

void DisplayList::SplitAt(int cut, DisplayList& upper, DisplayList& lower) const {
  upper = DisplayList(width_, cut);
  lower = DisplayList(width_, height_ - cut);
  for (const DrawCommand& command : commands_) {
    // With cut 200, a box at y 150 of height 100 spans 150..250. It goes into upper, and into
    // lower moved to y -50.
    if (CommandTop(command) < cut) upper.commands_.push_back(command);
    if (CommandBottom(command, height_) > cut) {
      DrawCommand moved = command;
      moved.place.y -= cut;
      lower.commands_.push_back(std::move(moved));
    }
  }
}

}  // namespace ordilan
