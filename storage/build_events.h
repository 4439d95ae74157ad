#pragma once
// BUILD by events: the seam between a file driver and the windowing layer.
//
// A FILE whose build-by-events property is set does not build its keys (or PACK) when the
// statement runs: the driver remembers the operation and asks for window message 0x2420 to be
// posted to the application's main window with the FILE as its parameter. When the runtime gets
// that message it answers with BUILDevent on the FILE, and the driver runs what it remembered.
//
// Storage cannot reach windows, so the layer that owns both (the application's start-up, or the
// framework above ui/ and storage/) installs a poster here. Without one the driver builds at once,
// as if the property were not set.
//
// A long build also reports its progress through an optional observer, which may cancel it: the
// driver then forgets everything the build changed and posts 93 "BUILD Cancelled".
//
// Both hooks are process-wide; install them at start-up, before files are built.
#include <cstdint>
#include <functional>

#include "storage/file_desc.h"

namespace ordilan {

inline constexpr std::uint32_t kBuildEventMessage = 0x2420;

// Posts kBuildEventMessage with `file` as its parameter to the main window. Returns false when
// the message could not be posted (no main window): the driver then builds at once.
using BuildEventPoster = std::function<bool(FileDesc& file)>;

// Installs `poster` (an empty one removes it); returns the previous poster.
BuildEventPoster SetBuildEventPoster(BuildEventPoster poster);
bool HasBuildEventPoster();
// Calls the installed poster; false when none is installed or it could not post.
bool PostBuildEvent(FileDesc& file);

// Told how far a build of `file` has got: `done` of `total` data records walked. Returns false to
// cancel the build.
using BuildProgress = std::function<bool(FileDesc& file, std::uint32_t done, std::uint32_t total)>;

BuildProgress SetBuildProgress(BuildProgress progress);
// True (go on) when no observer is installed.
bool ReportBuildProgress(FileDesc& file, std::uint32_t done, std::uint32_t total);

}  // namespace ordilan
