/*
 * Provides lookups for definitions: a window's control by number and a report's band by kind, each
 * a linear scan that returns the first match. It also holds the registry that stores window and
 * report definitions under lowercased (module, name) keys, so lookups ignore case.
 */
#include "ui/definitions.h"

#include <cctype>

namespace ordilan {

const ControlDefinition* WindowDefinition::Control(int number) const {
  for (const ControlDefinition& control : controls) {
    if (control.number == number) return &control;
  }
  return nullptr;
}

ControlDefinition* WindowDefinition::Control(int number) {
  // The non-const overload reuses the const scan; casting away const is sound here because *this
  // is not const.
  return const_cast<ControlDefinition*>(std::as_const(*this).Control(number));
}

const BandDefinition* ReportDefinition::Band(BandKind kind, int number) const {
  for (const BandDefinition& band : bands) {
    // Only detail bands are told apart by number; for form, header or footer, the first band of
    // that kind is returned whatever number is passed.
    if (band.kind == kind && (kind != BandKind::kDetail || band.number == number)) return &band;
  }
  return nullptr;
}

DefinitionRegistry::Key DefinitionRegistry::MakeKey(std::string_view module,
                                                    std::string_view name) {
  auto lower = [](std::string_view text) {
    std::string result(text);
    // The cast to unsigned char keeps tolower defined for bytes above 127; for example,
    // "P1$WINDOW" becomes "p1$window".
    for (char& c : result) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return result;
  };
  return {lower(module), lower(name)};
}

void DefinitionRegistry::Add(WindowDefinition definition) {
  Key key = MakeKey(definition.module, definition.name);
  // A second definition with the same key, in any letter case, replaces the first.
  windows_.insert_or_assign(std::move(key), std::move(definition));
}

void DefinitionRegistry::Add(ReportDefinition definition) {
  Key key = MakeKey(definition.module, definition.name);
  reports_.insert_or_assign(std::move(key), std::move(definition));
}

const WindowDefinition* DefinitionRegistry::FindWindow(std::string_view module,
                                                       std::string_view name) const {
  auto found = windows_.find(MakeKey(module, name));
  return found == windows_.end() ? nullptr : &found->second;
}

const ReportDefinition* DefinitionRegistry::FindReport(std::string_view module,
                                                       std::string_view name) const {
  auto found = reports_.find(MakeKey(module, name));
  return found == reports_.end() ? nullptr : &found->second;
}

DefinitionRegistry& ProgramDefinitions() {
  // A function-local static is created on the first call, and that creation is thread-safe.
  static DefinitionRegistry registry;
  return registry;
}

}  // namespace ordilan
