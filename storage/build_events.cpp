/*
 * Keeps the process's two build hooks, the event poster and the progress observer, each in a
 * function-local static guarded by one mutex. Each setter swaps in the new hook and hands back the
 * old one. PostBuildEvent and ReportBuildProgress copy the hook under the lock and call that copy
 * after releasing it, so a hook that installs hooks does not deadlock, and a concurrent Set never
 * destroys a function while it runs.
 */
#include "storage/build_events.h"

#include <mutex>
#include <utility>

namespace ordilan {
namespace {

std::mutex hooks_mutex;

BuildEventPoster& InstalledPoster() {
  static BuildEventPoster poster;
  return poster;
}

BuildProgress& InstalledProgress() {
  static BuildProgress progress;
  return progress;
}

}  // namespace

BuildEventPoster SetBuildEventPoster(BuildEventPoster poster) {
  std::lock_guard lock(hooks_mutex);
  return std::exchange(InstalledPoster(), std::move(poster));
}

bool HasBuildEventPoster() {
  std::lock_guard lock(hooks_mutex);
  return static_cast<bool>(InstalledPoster());
}

bool PostBuildEvent(FileDesc& file) {
  BuildEventPoster poster;
  {
    std::lock_guard lock(hooks_mutex);
    poster = InstalledPoster();
  }
  return poster && poster(file);
}

BuildProgress SetBuildProgress(BuildProgress progress) {
  std::lock_guard lock(hooks_mutex);
  return std::exchange(InstalledProgress(), std::move(progress));
}

bool ReportBuildProgress(FileDesc& file, std::uint32_t done, std::uint32_t total) {
  BuildProgress progress;
  {
    std::lock_guard lock(hooks_mutex);
    progress = InstalledProgress();
  }
  return !progress || progress(file, done, total);
}

}  // namespace ordilan
