/*
 * Decides whether the runtime accepts the version an application says it was built for, and
 * otherwise builds the refusal box: an error icon, a single OK button, and text that names both
 * versions for a release build or reports a beta build when the release bit is clear.
 */
#include "app/version_check.h"

#include <cstdio>
#include <string>

namespace ordilan {
namespace {

// The runtime's own module suffix in its messages.
constexpr const char* kRuntimeModuleSuffix = "X";

}  // namespace

std::optional<MessageBoxRequest> CheckRuntimeVersion(const RuntimeVersion& built_for,
                                                     const RuntimeVersion& runtime) {
  // Only the word and the minor are compared; the release number is only printed. For example,
  // built for {0x105, 2, 0} on a runtime {0x105, 3, 0} is accepted, and built for minor 3 on minor
  // 2 is refused. The low four bits of 0x105 print as major 5, giving "5.002.00".
  if (built_for.word == runtime.word && built_for.minor <= runtime.minor) return std::nullopt;
  MessageBoxRequest box;
  box.caption = kRuntimeLibraryTitle;
  box.icon = MessageIcon::kError;
  box.buttons = kButtonOk;
  char text[512];
  if ((built_for.word & kReleaseBuildBit) != 0) {
    std::snprintf(text, sizeof text,
                  "This program or a component DLL requires V5RUN%s version %d.%03d.%02d or "
                  "later\r\nThis version is %d.%03d.%02d",
                  kRuntimeModuleSuffix, built_for.word & 0xF, built_for.minor, built_for.release,
                  runtime.word & 0xF, runtime.minor, runtime.release);
  } else {
    std::snprintf(text, sizeof text,
                  "This program or a component DLL was built using the beta release of Velmora "
                  "5\r\nIt will not operate correctly with this copy of V5RUN%s\r\nPlease obtain "
                  "a new version of this program",
                  kRuntimeModuleSuffix);
  }
  box.text = text;
  return box;
}

}  // namespace ordilan
