// Types arbitrary keystrokes into an entry with an arbitrary picture: the editor must keep its
// text within the picture's width, its cursor within the text, and Commit must always answer.
// Input: one length byte, that many bytes of picture text, then one byte per keystroke (values
// below 8 are the editing keys, the rest typed characters; byte 7 loads the previous text).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "ui/entry_editor.h"
#include "ui/key_codes.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t picture_length = std::min<std::size_t>(data[0], size - 1);
  const std::string_view picture(reinterpret_cast<const char*>(data + 1), picture_length);
  ordilan::EntryEditor editor(picture);
  const std::size_t limit = editor.Picture().Valid() ? editor.Picture().display_width : 255;
  static constexpr int kKeys[] = {ordilan::kBackspaceKey, ordilan::kDeleteKey, ordilan::kLeftKey,
                                  ordilan::kRightKey,     ordilan::kHomeKey,   ordilan::kEndKey};
  std::string previous;
  for (std::size_t i = 1 + picture_length; i < size; ++i) {
    const std::uint8_t byte = data[i];
    if (byte < 6) {
      (void)editor.Key(kKeys[byte]);
    } else if (byte == 7) {
      editor.Load(previous);
    } else {
      (void)editor.Type(byte);
    }
    if (editor.Text().size() > limit || editor.Cursor() > editor.Text().size()) std::abort();
    const ordilan::EntryCommit commit = editor.Commit();
    if (commit.accepted) previous = commit.value;
  }
  return 0;
}
