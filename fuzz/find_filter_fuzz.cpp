// Builds the find filter from arbitrary typed text and runs it as a VIEW would. Whatever is
// typed, the filter is empty (the text was blank) or compiles; it admits a record whose field
// holds the text, or the text in capitals, and never a record whose fields are blank: typed text
// cannot change what the filter means.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "framework/browse/find_filter.h"
#include "runtime/bind_table.h"
#include "runtime/code_pages.h"
#include "runtime/evaluate.h"
#include "runtime/value_ref.h"

namespace {

constexpr std::size_t kFieldSize = 120;  // holds any cleaned text

struct Fields {
  char first[kFieldSize];
  char second[kFieldSize];
  std::unique_ptr<ordilan::ValueRef> first_ref =
      ordilan::MakeValueRef(ordilan::TypeCode::kString, first, kFieldSize);
  std::unique_ptr<ordilan::ValueRef> second_ref =
      ordilan::MakeValueRef(ordilan::TypeCode::kString, second, kFieldSize);

  Fields() {
    ordilan::BindFindUpper();
    ordilan::BIND("FUZ:FIRST", *first_ref);
    ordilan::BIND("FUZ:SECOND", *second_ref);
  }
};

bool Admits(const std::string& filter) {
  ordilan::CompiledExpression expression;
  if (expression.Compile(filter) != 0) std::abort();
  return expression.EvaluateTruth();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Fields fields;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string filter = ordilan::FindFilterText(text, {"FUZ:FIRST", "FUZ:SECOND"});
  const std::string clean = ordilan::CleanFindText(text);
  if (clean.size() > ordilan::kFindTextLimit) std::abort();
  if (filter.empty() != clean.empty()) std::abort();
  if (filter.empty()) return 0;
  if (filter.size() > 5000) std::abort();
  fields.first_ref->SetText("");
  fields.second_ref->SetText("");
  if (Admits(filter)) std::abort();
  fields.second_ref->SetText(clean);
  if (!Admits(filter)) std::abort();
  fields.second_ref->SetText("");
  fields.first_ref->SetText(ordilan::Windows1252Upper(clean));
  if (!Admits(filter)) std::abort();
  return 0;
}
