#pragma once
// Where the program's pictures (skin, logos) are: always an absolute folder found from the
// program's own location, never the working directory, which belongs to the user's data.
//   $ORDILAN_ASSETS                        when set (packagers, tests)
//   <program folder>/../share/ordilan/assets  an installed or built program
//   the checkout's assets/ folder          a program run from its build tree
#include <string>
#include <string_view>

namespace ordilan {

// The folder, or empty when none of the places holds the pictures.
const std::string& AssetDirectory();
// The absolute path of picture `name` in AssetDirectory(); empty when there is no folder (the
// window then shows without the picture rather than look for it anywhere else).
std::string AssetPath(std::string_view name);

}  // namespace ordilan
