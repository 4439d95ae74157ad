#pragma once
// The common file dialog: asks the user for the name of a file to read (kOpen, the file must
// exist) or to write (kSave, an existing file is replaced only after the user agreed to it).
// The chosen path is in the file system's own encoding, as open(2) takes it; the title is
// Windows-1252 text like every other text the runtime shows.
#include <string>

namespace ordilan {

struct FileDialogRequest {
  enum class Purpose { kOpen, kSave };
  Purpose purpose = Purpose::kOpen;
  std::string title;
  // Where the dialog starts: a folder, or a folder and a file name proposed for saving.
  std::string start_path;
  // Which files it lists, as "Description (*.ext1 *.ext2)"; empty lists every file.
  std::string filter;
  // Added to a name typed without an extension when saving ("csv", "pdf"); empty adds nothing.
  std::string default_suffix;
};

}  // namespace ordilan
