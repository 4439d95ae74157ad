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

// pointer is the record pointer read right after Add, and it is the tie-breaker that stands for
// record order.
struct ModelRow {
  std::int32_t pointer = 0;
  std::vector<std::string> fields;  // by field number - 1, trailing blanks removed
};

std::string Upper(std::string text) {
  // Casting to unsigned char keeps std::toupper defined for bytes above 127.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// text goes to the view's filter property, and keeps applies the same test to the model. An empty
// text keeps every row.
struct FilterCase {
  const char* text;
  std::function<bool(const ModelRow&)> keeps;
};

// key yields the model's value for the term, compared as a plain byte string.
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
         // Here the model compares the upper-cased company with upper-case bounds, matching
         // UPPER() on both sides in the filter text.
         return Upper(r.fields[0]) > "ALPHA" && Upper(r.fields[0]) <= "NOVA";
       }},
      {"'3' <= UPPER(DAT:RATES) AND UPPER(DAT:RATES) < '7' AND DAT:RECEIVEDCHECK = 'No'",
       [](const ModelRow& r) {
         // Rates hold only digits and a dot, so upper-casing would not change them and the model
         // compares them directly.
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
    // data_ is the program's global declaration, so its name is pointed into the test's folder and
    // its record buffer is cleared before use.
    data_.name = dir_.File("data");
    ClearRecord(data_.layout, data_.record);
    view_.label = "DATAVIEW";
    view_.primary = &data_;
  }
  void TearDown() override {
    // The view is closed before the file it reads. The name is then cleared so the global
    // declaration does not keep this test's path.
    Close(view_);
    Close(data_);
    data_.name.clear();
  }

  void FillRandomly(std::mt19937& random, int count) {
    // Case variants such as alpha/Alpha and Mango/mango tie under UPPER and the NOCASE keys, which
    // tests the record-order tie-break.
    const char* companies[] = {"alpha", "Alpha", "beta", "Mango", "mango", "zeta", "Cello", "nova"};
    const char* users[] = {"kim", "Kim", "lee", "ann", "Bob"};
    for (int i = 0; i < count; ++i) {
      ClearRecord(data_.layout, data_.record);
      ModelRow row;
      // Rates are built as "digit.number" without padding, so random 3 and 5 give "3.5" and 7 and
      // 42 give "7.42".
      row.fields = {companies[random() % 8],
                    std::to_string(random() % 10) + "." + std::to_string(random() % 100),
                    users[random() % 5],
                    "pw" + std::to_string(i),
                    "http://x/" + std::to_string(i),
                    random() % 2 == 0 ? "Yes" : "No"};
      // Field numbers are one-based, so model index f goes to field f + 1.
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
    // Rows are filtered, then sorted term by term, with descending terms swapping the comparison.
    // Equal keys fall back to the pointer even under a descending term, so "alpha" at pointer 3
    // and "Alpha" at pointer 1 sort with pointer 1 first either way.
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
    // Collecting one entry more than the model holds caps a walk that never ends. The walk must
    // stop on error code 33 rather than on this cap.
    while (pointers.size() <= model_.size()) {
      forward ? Next(view_) : Previous(view_);
      if (ErrorCode() != 0) break;
      pointers.push_back(Pointer(data_));
    }
    EXPECT_EQ(ErrorCode(), 33) << ErrorText();
    // A backward walk is reversed so it can be compared with the forward expectation.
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
  // A fixed seed makes every round, and any failure, repeat exactly.
  std::mt19937 random(20261213);
  FillRandomly(random, 240);
  Open(view_);
  for (int round = 0; round < 40; ++round) {
    const FilterCase& filter = Filters()[random() % Filters().size()];
    std::vector<const OrderTerm*> order;
    std::string order_text;
    // Zero to two order terms are chosen, and zero leaves the order text empty, so the model falls
    // back to record order alone.
    const int terms = static_cast<int>(random() % 3);
    for (int t = 0; t < terms; ++t) {
      const OrderTerm& term = Terms()[random() % Terms().size()];
      order.push_back(&term);
      order_text += (order_text.empty() ? "" : ", ") + std::string(term.text);
    }
    SCOPED_TRACE(std::string(filter.text) + " / " + order_text);
    // Filter and order are changed on the open view each round, without closing it.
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
    // The view is moved elsewhere first, so the Reset must really restore the position.
    Set(view_);
    Next(view_);
    // After Reset, both Next and Previous return the saved record itself, which the checks below
    // rely on.
    Reset(view_, saved);
    Next(view_);
    EXPECT_EQ(Pointer(data_), expected[middle]);
    // Up to three records after the middle are checked, never past the end.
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

// A NOTES file joined to `data` by company: several notes per company, some companies without.
std::unique_ptr<FileDesc> NotesDeclaration(const std::string& name) {
  auto file = std::make_unique<FileDesc>();
  file->label = "NOTES";
  file->prefix = "NOT";
  file->driver_name = "FWF";
  file->name = name;
  // The 28-byte record holds a 20-byte company at offset 0 and an 8-byte text at offset 20. The
  // text field is copied from the company field, so it is a string too.
  RecordLayout layout;
  FieldDesc company;
  company.type = TypeCode::kString;
  company.size = 20;
  company.name = "NOT:COMPANY";
  FieldDesc text = company;
  text.offset = 20;
  text.size = 8;
  text.name = "NOT:TEXT";
  layout.fields = {company, text};
  layout.size = 28;
  file->SetRecord(layout);
  // The key is on field 1 and allows duplicates without regard to case. It serves the by-key join.
  file->AddKey("NOT:KEYCOMPANY", "NOT:KeyCompany", kKeyDup | kKeyNoCase, {1});
  return file;
}

TEST_F(ViewOverDataTest, RandomJoinedViewsMatchTheModel) {
  Create(data_);
  Open(data_, kReadWrite | kDenyNone);
  ASSERT_EQ(ErrorCode(), 0) << ErrorText();
  auto notes = NotesDeclaration(dir_.File("notes"));
  Create(*notes);
  Open(*notes, kReadWrite | kDenyNone);
  ASSERT_EQ(ErrorCode(), 0) << ErrorText();
  std::mt19937 random(1213);
  FillRandomly(random, 120);
  struct Note {
    std::int32_t pointer;
    std::string company;
    std::string text;
  };
  std::vector<Note> note_rows;
  // "ALPHA" matches "alpha" only through the no-case key, and "other" has no data record at all.
  const char* companies[] = {"alpha", "ALPHA", "beta", "mango", "Cello", "other"};
  for (int i = 0; i < 40; ++i) {
    Note note{0, companies[random() % 6], "n" + std::to_string(random() % 5)};
    notes->FieldValue(1)->SetText(note.company);
    notes->FieldValue(2)->SetText(note.text);
    Add(*notes);
    ASSERT_EQ(ErrorCode(), 0) << ErrorText();
    note.pointer = Pointer(*notes);
    note_rows.push_back(note);
  }
  JoinDesc join;
  join.file = notes.get();
  struct JoinedOrder {
    const char* text;
    std::function<std::string(const ModelRow&, const Note*)> key;
    bool descending;
  };
  const JoinedOrder orders[] = {
      {"UPPER(DAT:COMPANY)", [](const ModelRow& r, const Note*) { return Upper(r.fields[0]); },
       false},
      {"-NOT:TEXT", [](const ModelRow&, const Note* n) { return n ? n->text : ""; }, true},
      {"DAT:USERID", [](const ModelRow& r, const Note*) { return r.fields[2]; }, false},
  };
  Open(view_);
  for (int round = 0; round < 16; ++round) {
    // Round parity picks the key join in even rounds, and rounds with round % 4 of 2 or 3 are
    // inner, so the 16 rounds cover each of the four combinations four times.
    const bool by_key = round % 2 == 0;
    const bool inner = round % 4 >= 2;
    view_.joins.clear();
    join.inner = inner;
    join.key = by_key ? &notes->keys[0] : nullptr;
    join.linking_fields = {FieldRef{&data_, 1}};
    join.field_pairs = {FieldPair{{&data_, 1}, {notes.get(), 1}}};
    // A key join links through the key and the linking field. A field join instead pairs data
    // field 1 with notes field 1 exactly, and the model treats that as case-sensitive.
    if (by_key) join.field_pairs.clear();
    view_.joins.push_back(join);
    Close(view_);
    // The view is closed and reopened so that the replaced join takes effect.
    Open(view_);
    std::vector<const JoinedOrder*> order;
    std::string order_text;
    for (int t = static_cast<int>(random() % 3); t > 0; --t) {
      order.push_back(&orders[random() % 3]);
      order_text += (order_text.empty() ? "" : ", ") + std::string(order.back()->text);
    }
    const bool filtered = random() % 2 == 0;
    const char* filter_text = filtered ? "NOT:TEXT <> 'n1' AND DAT:RECEIVEDCHECK = 'Yes'" : "";
    SCOPED_TRACE(std::string(by_key ? "by key" : "by fields") + (inner ? " inner / " : " / ") +
                 filter_text + " / " + order_text);
    SetProperty(view_, view::kPropFilter, filter_text);
    SetProperty(view_, view::kPropOrder, order_text);
    ASSERT_EQ(ErrorCode(), 0) << ErrorText();

    struct Combination {
      const ModelRow* row;
      const Note* note;
    };
    std::vector<Combination> model;
    for (const ModelRow& row : model_) {
      std::vector<const Note*> matches;
      for (const Note& note : note_rows) {
        const bool equal =
            by_key ? Upper(note.company) == Upper(row.fields[0]) : note.company == row.fields[0];
        if (equal) matches.push_back(&note);
      }
      // An outer join yields one combination without a note for a company with no notes. Its
      // NOT:TEXT counts as blank, so it passes the <> 'n1' filter.
      if (matches.empty() && !inner) matches.push_back(nullptr);
      for (const Note* note : matches) {
        if (filtered && ((note ? note->text : "") == "n1" || row.fields[5] != "Yes")) continue;
        model.push_back({&row, note});
      }
    }
    std::sort(model.begin(), model.end(), [&](const Combination& a, const Combination& b) {
      for (const JoinedOrder* term : order) {
        const std::string ka = term->key(*a.row, a.note);
        const std::string kb = term->key(*b.row, b.note);
        if (ka != kb) return term->descending ? kb < ka : ka < kb;
      }
      // Ties fall to the data pointer and then to the note pointer, with a missing note counting
      // as 0.
      if (a.row->pointer != b.row->pointer) return a.row->pointer < b.row->pointer;
      return (a.note ? a.note->pointer : 0) < (b.note ? b.note->pointer : 0);
    });
    // Each expected entry is "data pointer,note pointer", for example "17,0" for an outer row
    // without a note, because Position of the view is compared against that text.
    std::vector<std::string> expected;
    for (const Combination& c : model) {
      expected.push_back(std::to_string(c.row->pointer) + "," +
                         std::to_string(c.note ? c.note->pointer : 0));
    }
    EXPECT_FALSE(expected.empty());
    std::vector<std::string> forward;
    Set(view_);
    // The walk is capped at one entry more than expected, so a view that never reports an end
    // still stops.
    for (Next(view_); ErrorCode() == 0 && forward.size() <= expected.size(); Next(view_)) {
      forward.push_back(Position(view_));
    }
    EXPECT_EQ(forward, expected);
    std::vector<std::string> backward;
    Set(view_);
    for (Previous(view_); ErrorCode() == 0 && backward.size() <= expected.size(); Previous(view_)) {
      // Inserting at the front keeps the backward walk in forward order.
      backward.insert(backward.begin(), Position(view_));
    }
    EXPECT_EQ(backward, expected);
  }
  Close(view_);
  // The joins are cleared because notes is destroyed at the end of the test body, before TearDown
  // closes the view again.
  view_.joins.clear();
  Close(*notes);
}

}  // namespace
}  // namespace ordilan
