/*
 * Finds the picture folder once and caches it. A candidate is accepted only when it is absolute
 * and holds the probe picture. The order tried is the environment variable, then the install
 * location beside the program's own binary, then a build-time source folder. AssetPath joins names
 * onto the cached result.
 */
#include "app/assets.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace ordilan {
namespace {

// A picture every asset folder holds: proves that a candidate folder is the right one.
constexpr const char* kProbeAsset = "skin.png";

bool HoldsAssets(const std::filesystem::path& folder) {
  std::error_code ignored;
  // A relative folder is refused even when it holds the picture, so nothing is resolved against
  // the working directory.
  return folder.is_absolute() && std::filesystem::is_regular_file(folder / kProbeAsset, ignored);
}

std::filesystem::path ProgramFolder() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  // When the link cannot be read, the result is empty and the install location is skipped.
  return error ? std::filesystem::path() : self.parent_path();
}

std::string FindAssetDirectory() {
  if (const char* chosen = std::getenv("ORDILAN_ASSETS"); chosen != nullptr && *chosen != '\0') {
    if (HoldsAssets(chosen)) return chosen;
  }
  if (const std::filesystem::path program = ProgramFolder(); !program.empty()) {
    const std::filesystem::path installed = program.parent_path() / "share" / "ordilan" / "assets";
    if (HoldsAssets(installed)) return installed.lexically_normal().string();
  }
#ifdef ORDILAN_SOURCE_ASSETS
  if (HoldsAssets(ORDILAN_SOURCE_ASSETS)) return ORDILAN_SOURCE_ASSETS;
#endif
  return {};
}

}  // namespace

const std::string& AssetDirectory() {
  // The search runs only on the first call; later changes to the environment variable have no
  // effect.
  static const std::string directory = FindAssetDirectory();
  return directory;
}

std::string AssetPath(std::string_view name) {
  const std::string& directory = AssetDirectory();
  if (directory.empty()) return {};
  return (std::filesystem::path(directory) / name).string();
}

}  // namespace ordilan
