// A VIEW over `data` against a brute-force model: for random filters and orders the engine must
// deliver exactly the model's rows in the model's order (ties in record order), both ways, and
// return to a saved position in the middle. Orders led by UPPER(company), UPPER(rates) or
// UPPER(userid) walk the file's NOCASE keys (the descending ones backwards, in groups of equal
// values); the bounded filters make those walks seek; the rest are sorted.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "app/data_dictionary.h"
#include "runtime/error_state.h"
#include "runtime/testing_temp_dir.h"
#include "runtime/value_ref.h"
#include "storage/statements.h"
#include "storage/view/view_engine.h"

namespace ordilan {
namespace {

struct ModelRow {
  std::int32_t pointer = 0;
  std::vector<std::string> fields;  // by field number - 1, trailing blanks removed
};

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

struct FilterCase {
  const char* text;
  std::function<bool(const ModelRow&)> keeps;
};

struct OrderTerm {
  const char* text;  // with its sign
  std::function<std::string(const ModelRow&)> key;
  bool descending;
};

const std::vector<FilterCase>& Filters() {
  static const std::vector<FilterCase> filters = {
      {"", [](const ModelRow&) { return true; }},
      {"UPPER(DAT:COMPANY) >= 'M'", [](const ModelRow& r) { return Upper(r.fields[0]) >= "M"; }},
      {"DAT:RECEIVEDCHECK = 'Yes'", [](const ModelRow& r) { return r.fields[5] == "Yes"; }},
      {"DAT:RATES < '5' AND DAT:RECEIVEDCHECK <> 'Yes'",
       [](const ModelRow& r) { return r.fields[1] < "5" && r.fields[5] != "Yes"; }},
      {"UPPER(DAT:USERID) = 'KIM' OR UPPER(DAT:COMPANY) < 'C'",
       [](const ModelRow& r) { return Upper(r.fields[2]) == "KIM" || Upper(r.fields[0]) < "C"; }},
      {"NOT (DAT:COMPANY = 'zeta')", [](const ModelRow& r) { return r.fields[0] != "zeta"; }},
      // Bounds a key walk seeks (and stops at) when the ORDER leads with the bounded component.
      {"UPPER(DAT:COMPANY) = 'MANGO'",
       [](const ModelRow& r) { return Upper(r.fields[0]) == "MANGO"; }},
      {"UPPER(DAT:COMPANY) > 'ALPHA' AND UPPER(DAT:COMPANY) <= 'NOVA'",
       [](const ModelRow& r) {
         return Upper(r.fields[0]) > "ALPHA" && Upper(r.fields[0]) <= "NOVA";
       }},
      {"'3' <= UPPER(DAT:RATES) AND UPPER(DAT:RATES) < '7' AND DAT:RECEIVEDCHECK = 'No'",
       [](const ModelRow& r) {
         return r.fields[1] >= "3" && r.fields[1] < "7" && r.fields[5] == "No";
       }},
      {"UPPER(DAT:USERID) < 'C'", [](const ModelRow& r) { return Upper(r.fields[2]) < "C"; }},
  };
  return filters;
}

const std::vector<OrderTerm>& Terms() {
  static const std::vector<OrderTerm> terms = {
      {"UPPER(DAT:COMPANY)", [](const ModelRow& r) { return Upper(r.fields[0]); }, false},
      {"-UPPER(DAT:COMPANY)", [](const ModelRow& r) { return Upper(r.fields[0]); }, true},
      {"DAT:COMPANY", [](const ModelRow& r) { return r.fields[0]; }, false},
      {"-DAT:RATES", [](const ModelRow& r) { return r.fields[1]; }, true},
      {"+DAT:USERID", [](const ModelRow& r) { return r.fields[2]; }, false},
      {"DAT:RECEIVEDCHECK", [](const ModelRow& r) { return r.fields[5]; }, false},
      {"UPPER(DAT:RATES)", [](const ModelRow& r) { return Upper(r.fields[1]); }, false},
      {"-UPPER(DAT:USERID)", [](const ModelRow& r) { return Upper(r.fields[2]); }, true},
  };
  return terms;
}

class ViewOverDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    view::TheViewEngine();
    data_.name = dir_.File("data");
    ClearRecord(data_.layout, data_.record);
    view_.label = "DATAVIEW";
    view_.primary = &data_;
  }
  void TearDown() override {
    Close(view_);
    Close(data_);
    data_.name.clear();
  }

  void FillRandomly(std::mt19937& random, int count) {
    const char* companies[] = {"alpha", "Alpha", "beta", "Mango", "mango", "zeta", "Cello", "nova"};
    const char* users[] = {"kim", "Kim", "lee", "ann", "Bob"};
    for (int i = 0; i < count; ++i) {
      ClearRecord(data_.layout, data_.record);
      ModelRow row;
      row.fields = {companies[random() % 8],
                    std::to_string(random() % 10) + "." + std::to_string(random() % 100),
                    users[random() % 5],
                    "pw" + std::to_string(i),
                    "http://x/" + std::to_string(i),
                    random() % 2 == 0 ? "Yes" : "No"};
      for (int f = 0; f < 6; ++f) data_.FieldValue(f + 1)->SetText(row.fields[f]);
      Add(data_);
      ASSERT_EQ(ErrorCode(), 0) << ErrorText();
      row.pointer = Pointer(data_);
      model_.push_back(row);
    }
  }

  std::vector<std::int32_t> ModelPointers(const FilterCase& filter,
                                          const std::vector<const OrderTerm*>& order) {
    std::vector<ModelRow> rows;
    for (const ModelRow& row : model_) {
      if (filter.keeps(row)) rows.push_back(row);
    }
    std::sort(rows.begin(), rows.end(), [&](const ModelRow& a, const ModelRow& b) {
      for (const OrderTerm* term : order) {
        const std::string ka = term->key(a);
        const std::string kb = term->key(b);
        if (ka != kb) return term->descending ? kb < ka : ka < kb;
      }
      return a.pointer < b.pointer;
    });
    std::vector<std::int32_t> pointers;
    for (const ModelRow& row : rows) pointers.push_back(row.pointer);
    return pointers;
  }

  std::vector<std::int32_t> ViewPointers(bool forward) {
    std::vector<std::int32_t> pointers;
    Set(view_);
    while (pointers.size() <= model_.size()) {
      forward ? Next(view_) : Previous(view_);
      if (ErrorCode() != 0) break;
      pointers.push_back(Pointer(data_));
    }
    EXPECT_EQ(ErrorCode(), 33) << ErrorText();
    if (!forward) std::reverse(pointers.begin(), pointers.end());
    return pointers;
  }

  testing::TempDir dir_;
  FileDesc& data_ = DataDeclaration();
  ViewDesc view_;
  std::vector<ModelRow> model_;
};

TEST_F(ViewOverDataTest, RandomFiltersAndOrdersMatchTheModel) {
  Create(data_);
  ASSERT_EQ(ErrorCode(), 0) << ErrorText();
  Open(data_, kReadWrite | kDenyNone);
  ASSERT_EQ(ErrorCode(), 0) << ErrorText();
  std::mt19937 random(20261213);
  FillRandomly(random, 240);
  Open(view_);
  for (int round = 0; round < 40; ++round) {
    const FilterCase& filter = Filters()[random() % Filters().size()];
    std::vector<const OrderTerm*> order;
    std::string order_text;
    const int terms = static_cast<int>(random() % 3);
    for (int t = 0; t < terms; ++t) {
      const OrderTerm& term = Terms()[random() % Terms().size()];
      order.push_back(&term);
      order_text += (order_text.empty() ? "" : ", ") + std::string(term.text);
    }
    SCOPED_TRACE(std::string(filter.text) + " / " + order_text);
    SetProperty(view_, view::kPropFilter, filter.text);
    SetProperty(view_, view::kPropOrder, order_text);
    ASSERT_EQ(ErrorCode(), 0) << ErrorText();
    const std::vector<std::int32_t> expected = ModelPointers(filter, order);
    EXPECT_EQ(ViewPointers(true), expected);
    EXPECT_EQ(ViewPointers(false), expected);
    if (expected.empty()) continue;
    // A saved position in the middle comes back exactly, and the pass goes on both ways from it.
    const std::size_t middle = random() % expected.size();
    Set(view_);
    for (std::size_t i = 0; i <= middle; ++i) Next(view_);
    const std::string saved = Position(view_);
    Set(view_);
    Next(view_);
    Reset(view_, saved);
    Next(view_);
    EXPECT_EQ(Pointer(data_), expected[middle]);
    for (std::size_t i = middle + 1; i < std::min(expected.size(), middle + 4); ++i) {
      Next(view_);
      EXPECT_EQ(Pointer(data_), expected[i]);
    }
    Reset(view_, saved);
    Previous(view_);
    EXPECT_EQ(Pointer(data_), expected[middle]);
    if (middle > 0) {
      Previous(view_);
      EXPECT_EQ(Pointer(data_), expected[middle - 1]);
    }
  }
}

}  // namespace
}  // namespace ordilan
