/*
 * Works out a message box's buttons from a flag set: the order shown, the default, the answer to
 * Escape and each caption; an empty set counts as OK throughout.
 */
#include "ui/message_box.h"

#include <array>
#include <string_view>

namespace ordilan {
namespace {

constexpr std::array<std::string_view, 8> kStandardCaptions{"OK",     "&Yes",    "&No",    "&Abort",
                                                            "&Retry", "&Ignore", "Cancel", "&Help"};

}  // namespace

std::vector<int> ButtonsInOrder(int buttons) {
  std::vector<int> shown;
  // Visits the single-bit flags from 1 up to kButtonHelp; bits above it are ignored.
  for (int flag = kButtonOk; flag <= kButtonHelp; flag <<= 1) {
    if (buttons & flag) shown.push_back(flag);
  }
  if (shown.empty()) shown.push_back(kButtonOk);
  return shown;
}

int EffectiveDefaultButton(const MessageBoxRequest& request) {
  const std::vector<int> shown = ButtonsInOrder(request.buttons);
  for (int flag : shown) {
    if (flag == request.default_button) return flag;
  }
  return shown.front();
}

int EscapeButton(const MessageBoxRequest& request) {
  const int offered = request.buttons == 0 ? kButtonOk : request.buttons;
  // Escape never agrees to what a box asks: a Yes/No question ("delete the record?") is declined
  // even where Yes is the default.
  if (offered & kButtonCancel) return kButtonCancel;
  if (offered & kButtonNo) return kButtonNo;
  return EffectiveDefaultButton(request);
}

std::string ButtonCaption(int flag, const std::vector<std::string>& overrides) {
  for (std::size_t i = 0; i < kStandardCaptions.size(); ++i) {
    // Caption i belongs to flag 1 << i, so a value with no bit or several bits matches none and
    // gives an empty string.
    if (flag == (1 << i)) {
      if (i < overrides.size() && !overrides[i].empty()) return overrides[i];
      return std::string(kStandardCaptions[i]);
    }
  }
  return {};
}

}  // namespace ordilan
