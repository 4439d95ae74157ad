#pragma once
// Message boxes: the button flags (a set; the box returns the flag of the button pressed), the
// icons and the captions of the standard buttons.
#include <string>
#include <vector>

namespace ordilan {

inline constexpr int kButtonOk = 1;
inline constexpr int kButtonYes = 2;
inline constexpr int kButtonNo = 4;
inline constexpr int kButtonAbort = 8;
inline constexpr int kButtonRetry = 16;
inline constexpr int kButtonIgnore = 32;
inline constexpr int kButtonCancel = 64;
inline constexpr int kButtonHelp = 128;
inline constexpr int kButtonAll = 255;

enum class MessageIcon : int {
  kNone = 0,
  kInformation = 1,  // the system's information icon
  kExclamation = 2,  // the system's exclamation (warning) icon
  kQuestion = 3,
  kError = 4,  // the system's error (hand) icon
};

struct MessageBoxRequest {
  std::string caption{};
  std::string text{};
  MessageIcon icon = MessageIcon::kNone;
  int buttons = kButtonOk;  // a set of kButton flags; an empty set shows OK
  int default_button = 0;   // one of them; 0 takes the first in flag order
};

// The flags of `buttons` in the order the box shows them (flag order); {kButtonOk} for an empty
// set.
std::vector<int> ButtonsInOrder(int buttons);
// The default button a box with `request` has: the requested one when it is in the set, else the
// first shown.
int EffectiveDefaultButton(const MessageBoxRequest& request);
// What Escape or closing the box answers: Cancel when the box offers it, else No when it offers
// that, else the default button.
int EscapeButton(const MessageBoxRequest& request);

// "OK", "&Yes", "&No", "&Abort", "&Retry", "&Ignore", "Cancel", "&Help". `overrides` holds
// replacement captions in the same order (the environment file's button list); an empty or
// missing entry keeps the standard caption. Empty for a value that is not a single flag.
std::string ButtonCaption(int flag, const std::vector<std::string>& overrides = {});

}  // namespace ordilan
