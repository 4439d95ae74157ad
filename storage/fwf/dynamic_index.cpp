/*
 * Builds dynamic indexes into private page stores that belong to one open. At OPEN,
 * AddDynamicIndexes gives each dynamic key a definition and an empty entry in state.dynamic. At
 * BUILD, BuildDynamicIndex validates the components and the filter, then opens a private store. It
 * then swaps the new components into the definition and lets TableRecords::BuildDynamic fill the
 * store. The store is kept only on success. The compiled filter and each record's field values are
 * bound through a process-wide scope stack, which is why compiling is serialized.
 */
#include "storage/fwf/dynamic_index.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <mutex>

#include "runtime/error_codes.h"
#include "runtime/evaluate.h"
#include "storage/names.h"

namespace ordilan::fwf {
namespace {

// Tries per directory to find an unused name; when all of them report EEXIST, the next directory
// is tried.
constexpr int kNameAttempts = 100;

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// The field named `name`, with or without the file's prefix; 0 when none.
int FieldNamed(const FileDesc& file, std::string_view name) {
  // An exact match wins first; after that, the part after the colon of each declared name is
  // compared, so "AGE" finds "PEO:AGE". The result is 1-based.
  if (int number = file.FieldNumber(name)) return number;
  for (std::size_t i = 0; i < file.layout.fields.size(); ++i) {
    std::string_view declared = file.layout.fields[i].name;
    const std::size_t colon = declared.find(':');
    if (colon != std::string_view::npos && SameName(declared.substr(colon + 1), name)) {
      return static_cast<int>(i) + 1;
    }
  }
  return 0;
}

bool IsDirectory(os::FileSystem* fs, const char* path) {
  return path != nullptr && *path != '\0' && fs->IsDirectory(path);
}

// Creates a private store in the first directory that takes one, and unlinks its name at once.
// A private store of a protected file is encrypted too, with a key of its own.
Status OpenPrivateStore(os::FileSystem* fs, const std::string& owner, bool encrypted,
                        std::unique_ptr<PageStore>* store) {
  // Shared by every thread and never reset, so together with the process id it never repeats a
  // name within the run.
  static std::atomic<std::uint32_t> counter{0};
  StoreOptions options;
  options.access = os::Access::kReadWrite;
  options.sharing = os::Sharing::kDenyAll;
  options.disposition = os::Disposition::kCreateNew;
  options.owner = owner;
  options.random_key_for_new_file = encrypted;
  // Becomes the last directory's error; the list always ends with /tmp, so it is never empty.
  Status status = Status::Io(ENOENT);
  for (const std::string& directory : PrivateStoreDirectories()) {
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
      const std::string path = directory + "/ordilan-index-" + std::to_string(getpid()) + "-" +
                               std::to_string(counter++) + ".FWF";
      status = PageStore::Open(fs, path, options, store);
      // EEXIST means another open already holds this name, so the next counter value is tried in
      // the same directory.
      if (status.Is(StatusKind::kIo) && status.number() == EEXIST) continue;
      if (status.ok()) {
        (void)fs->Delete(path);  // the open keeps the file until it closes
        return status;
      }
      // Any other failure, such as no permission or a full disk, gives up on this directory.
      break;  // this directory does not take it: try the next one
    }
  }
  return status;
}

// Compiles `text` with the FILE's fields bound to its record buffer.
int CompileFilter(FileDesc& file, std::string_view text, CompiledExpression* filter) {
  // The bind scopes are process-wide.
  static std::mutex compile_mutex;
  std::lock_guard lock(compile_mutex);
  // Fields with no value are left unbound, so a filter naming them fails to compile.
  PUSHSCOPE(true);
  for (std::size_t i = 1; i <= file.layout.fields.size(); ++i) {
    auto value = file.FieldValue(static_cast<int>(i));
    if (value != nullptr) BIND(file.layout.fields[i - 1].name, *value);
  }
  const int result = filter->Compile(text);
  (void)POPSCOPE();  // pushed above
  return result;
}

}  // namespace

std::vector<std::string> PrivateStoreDirectories() {
  os::FileSystem* fs = os::DefaultFileSystem();
  std::vector<std::string> directories;
  // An environment variable counts only when it names an existing directory; /tmp is appended
  // without a check.
  for (const char* variable : {"XDG_RUNTIME_DIR", "TMPDIR"}) {
    const char* value = std::getenv(variable);
    if (IsDirectory(fs, value)) directories.emplace_back(value);
  }
  directories.emplace_back("/tmp");
  return directories;
}

void AddDynamicIndexes(const FileDesc& file, FwfFileState& state) {
  std::vector<KeyDefinition>& keys = state.table.definition.keys;
  // Assumes the stored keys are already in keys in their declared order. Example: declared
  // [stored, stored, dynamic] with two stored definitions gives key_index [0, 1, 2] and
  // dynamic[2].
  int stored = 0;
  for (const KeyDesc& declared : file.keys) {
    if (!declared.IsDynamic()) {
      state.key_index.push_back(stored++);
      continue;
    }
    KeyDefinition index;
    index.name = declared.label;
    index.flags = static_cast<std::uint8_t>((declared.attributes & 0xFF) | kKeyDuplicates);
    for (int component : declared.components) {
      // A negative component means descending: -1 becomes field 0 with descending set. Components
      // out of range are dropped silently.
      const int field = component < 0 ? -component : component;
      if (field < 1 || static_cast<std::size_t>(field) > file.layout.fields.size()) continue;
      index.components.push_back(
          {static_cast<std::uint16_t>(field - 1), static_cast<std::uint16_t>(component < 0)});
    }
    state.key_index.push_back(static_cast<int>(keys.size()));
    state.dynamic[static_cast<int>(keys.size())] = DynamicIndex{};
    keys.push_back(std::move(index));
  }
}

bool ParseIndexComponents(const FileDesc& file, std::string_view text,
                          std::vector<KeyComponent>* components) {
  std::vector<KeyComponent> parsed;
  while (!Trimmed(text).empty()) {
    const std::size_t comma = text.find(',');
    std::string_view item = Trimmed(text.substr(0, comma));
    // With "PEO:NAME," the text left after the comma is empty, so the loop stops and the trailing
    // comma does no harm. With "," the item is empty and finds no field.
    text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
    bool descending = false;
    // A leading "+" means ascending, "-" means descending, and no sign means ascending.
    if (!item.empty() && (item.front() == '+' || item.front() == '-')) {
      descending = item.front() == '-';
      item = Trimmed(item.substr(1));
    }
    const int field = FieldNamed(file, item);
    if (field == 0) return false;
    parsed.push_back(
        {static_cast<std::uint16_t>(field - 1), static_cast<std::uint16_t>(descending)});
  }
  if (parsed.empty()) return false;
  *components = std::move(parsed);
  return true;
}

std::string IndexComponentsText(const FileDesc& file, const KeyDefinition& key) {
  std::string text;
  for (const KeyComponent& component : key.components) {
    if (!text.empty()) text += ',';
    text += component.descending() ? '-' : '+';
    // A field number outside the layout gives only its sign.
    if (component.field < file.layout.fields.size())
      text += file.layout.fields[component.field].name;
  }
  return text;
}

int BuildDynamicIndex(os::FileSystem* fs, FileDesc& file, FwfFileState& state,
                      TableRecords& records, int key, std::string_view components,
                      std::string_view filter) {
  KeyDefinition& definition = state.table.definition.keys[static_cast<std::size_t>(key)];
  // Starting from the current components makes empty text reuse the ones declared or last built.
  std::vector<KeyComponent> parsed = definition.components;
  if (!Trimmed(components).empty() && !ParseIndexComponents(file, components, &parsed)) {
    return kErrorInvalidIndexString;
  }
  if (parsed.empty()) return kErrorInvalidIndexString;
  CompiledExpression compiled;
  if (!Trimmed(filter).empty()) {
    if (int error = CompileFilter(file, filter, &compiled)) return error;
  }
  std::unique_ptr<PageStore> index;
  // Every check above and this open happen before the definition changes, so a failure here leaves
  // the index as it was.
  if (int error = TableRecords::ErrorOf(
          OpenPrivateStore(fs, file.owner, state.store->is_protected(), &index)))
    return error;
  // The key builder reads the definition when it builds, so new components take effect at once.
  const std::vector<KeyComponent> previous = std::move(definition.components);
  definition.components = std::move(parsed);
  const int error = records.BuildDynamic(key, *index, compiled.IsCompiled() ? &compiled : nullptr);
  DynamicIndex& dynamic = state.dynamic[key];
  if (error != 0) {
    // On failure the old components come back and dynamic.store is untouched, so the previous
    // index stays readable.
    definition.components = previous;
    return error;
  }
  // Replacing the unique_ptr closes the old store, and with it the old file.
  dynamic.store = std::move(index);
  dynamic.filter = std::string(Trimmed(filter));
  return 0;
}

}  // namespace ordilan::fwf
