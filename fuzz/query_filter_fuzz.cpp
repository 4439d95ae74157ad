// Builds query-by-example filters from arbitrary operators and values typed into four columns (a
// case-insensitive text, a text, a number and a date) and compiles them as a VIEW would. Whatever
// is typed, the filter is either the refusal that admits no row (and the check names the problem)
// or text of at most 5000 characters that compiles against the columns' fields and evaluates;
// inputs of odd length build it with the find's fold function bound, as the main window does.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "framework/browse/find_filter.h"
#include "framework/browse/query_by_example.h"
#include "runtime/bind_table.h"
#include "runtime/evaluate.h"
#include "runtime/value_ref.h"

namespace {

struct Fields {
  char company[20];
  char rates[20];
  std::int32_t points = 1234;
  std::uint32_t joined = 0;

  Fields() {
    using ordilan::TypeCode;
    std::string_view acme = "Acme's Rates        ";
    for (std::size_t i = 0; i < 20; ++i) company[i] = rates[i] = acme[i];
    ordilan::BIND("DAT:COMPANY", *ordilan::MakeValueRef(TypeCode::kString, company, 20));
    ordilan::BIND("DAT:RATES", *ordilan::MakeValueRef(TypeCode::kString, rates, 20));
    ordilan::BIND("QBT:POINTS", *ordilan::MakeValueRef(TypeCode::kLong, &points, 4));
    auto date = ordilan::MakeValueRef(TypeCode::kDate, &joined, 4);
    date->SetLong(80000);
    ordilan::BIND("QBT:JOINED", *date);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Fields fields;
  static ordilan::QueryByExample* query = [] {
    auto* q = new ordilan::QueryByExample();
    q->Init(nullptr, nullptr, nullptr);
    q->AddColumn("UPPER(DAT:COMPANY)", "Company", "@s20", true);
    q->AddColumn("DAT:RATES", "Rates", "@s20", true);
    q->AddColumn("QBT:POINTS", "Points", "@n-9.2", false);
    q->AddColumn("QBT:JOINED", "Joined", "@d10", false);
    return q;
  }();
  if (size % 2 == 1) {
    if (!ordilan::BindFindUpper()) std::abort();
  } else {
    ordilan::UnbindFindUpper();
  }
  // Operator and value of each column in turn, separated by newlines; the form's split first.
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (parts.size() < 8) {
    const std::size_t end = input.find('\n', start);
    parts.push_back(input.substr(std::min(start, input.size()), end == std::string_view::npos
                                                                    ? std::string_view::npos
                                                                    : end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  parts.resize(8);
  for (std::size_t c = 0; c < 4; ++c) {
    auto [op, value] = ordilan::QueryByExample::SplitEntry(
        parts[2 * c].substr(0, ordilan::QueryByExample::kOperatorLimit),
        parts[2 * c + 1].substr(0, ordilan::QueryByExample::kValueLimit));
    query->Columns()[c].OPERATOR = op;
    query->Columns()[c].VALUE = value;
  }
  const std::string filter = query->BuildFilterText();
  const ordilan::QueryProblem problem = query->Check();
  if (problem.kind != ordilan::QueryProblemKind::kNone) {
    if (filter != ordilan::QueryByExample::kNoRowsFilter) std::abort();
    if (problem.Message(query->Columns()).empty()) std::abort();
    return 0;
  }
  if (filter.size() > ordilan::QueryByExample::kFilterLimit) std::abort();
  if (filter.empty()) return 0;
  ordilan::CompiledExpression expression;
  if (expression.Compile(filter) != 0) std::abort();
  (void)expression.EvaluateTruth();
  return 0;
}
