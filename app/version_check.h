#pragma once
// The start-up check that the language runtime fits the application. The application states the
// runtime it was built for as a version word (bit 8 set for a release build, the low four bits the
// major version), a minor and a release; the runtime accepts a word equal to its own with a minor
// not above its own. A refusal is a message box without owner; the program then ends at once with
// exit code 0, before any window opens or any file is touched.
#include <cstdint>
#include <optional>

#include "ui/message_box.h"

namespace ordilan {

struct RuntimeVersion {
  std::uint16_t word = 0;
  int minor = 0;
  int release = 0;
};

inline constexpr std::uint16_t kReleaseBuildBit = 0x100;
// What this runtime is, and what the application states it was built for.
inline constexpr RuntimeVersion kRuntimeVersion{0x105, 2, 0};
inline constexpr RuntimeVersion kApplicationBuiltFor{0x105, 2, 0};

inline constexpr const char* kRuntimeLibraryTitle = "Velmora 5 Runtime Library";

// The refusal box for an application stating `built_for`; none when the runtime accepts it.
std::optional<MessageBoxRequest> CheckRuntimeVersion(
    const RuntimeVersion& built_for, const RuntimeVersion& runtime = kRuntimeVersion);

}  // namespace ordilan
