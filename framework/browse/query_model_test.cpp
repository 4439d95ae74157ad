// The query's filters against a model: random records like those of the data file on a real FWF
// file, random queries on every kind of column with every operator, and for each query the rows
// the VIEW delivers under the built filter compared with the rows a direct check of the query's
// meaning selects; once with the find's fold function bound (as in the main window) and once
// without it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <set>

#include "framework/browse/find_filter.h"
#include "framework/browse/query_by_example.h"
#include "runtime/code_pages.h"
#include "runtime/picture.h"
#include "runtime/strings.h"
#include "runtime/value_ref.h"
#include "storage/view/testing_view_files.h"

namespace ordilan {
namespace {

using ordilan::testing::MakeField;

// Field numbers in the record are one-based: text fields 1 to 6, then the id (7), points (8) and
// joined date (9). Query columns are zero-based and leave out the id, so text column c is text
// field c + 1, column 6 is the points and column 7 the joined date.
constexpr int kTextFields = 6;
constexpr int kIdField = 7;
constexpr int kPointsField = 8;
constexpr int kJoinedField = 9;
constexpr int kRecords = 300;
constexpr int kQueries = 400;

// The model's own copy of each stored row. Meets judges a query against these copies, so the
// expected ids never depend on the view being tested.
struct Record {
  std::array<std::string, kTextFields> text;
  std::int32_t id = 0;
  std::int32_t points = 0;
  std::int32_t joined = 0;  // date number
};

// The data file's six text fields, then an id and two non-text columns.
std::unique_ptr<FileDesc> ModelFile(const std::string& path) {
  auto file = std::make_unique<FileDesc>();
  file->label = "QBT";
  file->prefix = "QBT";
  file->driver_name = "FWF";
  file->name = path;
  RecordLayout layout;
  const char* names[kTextFields] = {"QBT:COMPANY",  "QBT:RATES",  "QBT:USERID",
                                    "QBT:PASSWORD", "QBT:REFURL", "QBT:RECEIVEDCHECK"};
  // The offsets run 0, 20, 40, 60, 80 and 130 (the fifth text field is 50 bytes wide), so the loop
  // ends at 150. The id then sits at 150, the points at 154 and the date at 158, giving a 162-byte
  // record.
  std::size_t offset = 0;
  for (int i = 0; i < kTextFields; ++i) {
    const std::size_t size = i == 4 ? 50 : 20;
    layout.fields.push_back(
        MakeField(TypeCode::kString, offset, size, names[i], "@s" + std::to_string(size)));
    offset += size;
  }
  layout.fields.push_back(MakeField(TypeCode::kLong, offset, 4, "QBT:ID", "@n6"));
  layout.fields.push_back(MakeField(TypeCode::kLong, offset + 4, 4, "QBT:POINTS", "@n-7"));
  layout.fields.push_back(MakeField(TypeCode::kDate, offset + 8, 4, "QBT:JOINED", "@d10"));
  layout.size = offset + 12;
  file->SetRecord(layout);
  // A caseless key on field 1 that allows duplicates, so random company texts that repeat or
  // differ only in case can still be added.
  file->AddKey("QBT:KEYCOMPANY", "QBT:KeyCompany", kKeyDup | kKeyNoCase, {1});
  return file;
}

// Copies the 4 raw bytes of the long into the field's place in the record buffer. LongOf reads
// them back the same way after the view fetches a row.
void PutLong(FileDesc& file, int field, std::int32_t value) {
  std::memcpy(file.FieldBytes(field).data(), &value, sizeof value);
}

std::int32_t LongOf(const FileDesc& file, int field) {
  std::int32_t value = 0;
  std::memcpy(&value, file.FieldBytes(field).data(), sizeof value);
  return value;
}

// The parameter: whether FINDUPPER is bound while the query is built and read.
class QueryModelTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    // The fold is bound before the file and query exist, so the built filter and Folded in the
    // model both see the same binding.
    if (FindUpperBound()) {
      ASSERT_TRUE(BindFindUpper());
    }
    view::TheViewEngine();
    file_ = ModelFile(dir_.File("model"));
    ASSERT_TRUE(view::testing::CreateAndOpen(*file_)) << ErrorText();
    for (int i = 0; i < kRecords; ++i) {
      Record record;
      // Ids 1 to 300 are unique, so Delivered can tell rows apart by the id alone.
      record.id = i + 1;
      for (int f = 0; f < kTextFields; ++f) {
        record.text[f] = RandomText(f == 4 ? 50 : 20);
        view::testing::SetText(*file_, f + 1, record.text[f]);
      }
      // Negative points exercise the "-" of the @n-7 picture. The joined values are date numbers
      // between 70000 and 82000.
      record.points = std::uniform_int_distribution<std::int32_t>(-500, 5000)(random_);
      record.joined = std::uniform_int_distribution<std::int32_t>(70000, 82000)(random_);
      PutLong(*file_, kIdField, record.id);
      PutLong(*file_, kPointsField, record.points);
      // The date goes through a typed value reference rather than PutLong, so it is stored the way
      // the date type stores it.
      MakeValueRef(TypeCode::kDate, file_->FieldBytes(kJoinedField).data(), 4)
          ->SetLong(record.joined);
      Add(*file_);
      ASSERT_EQ(ErrorCode(), 0) << ErrorText();
      records_.push_back(record);
    }
    view_.label = "QBTVIEW";
    view_.primary = file_.get();
    // No settings, error manager or runtime: these tests never save, restore or show messages.
    query_.Init(nullptr, nullptr, nullptr);
    // Columns are added in the record's text order, so query column c reads record.text[c].
    // Company and Referral are filtered through UPPER, and every text column is passed true where
    // the numeric ones pass false; ColumnMeets reads that through CASELESS.
    query_.AddColumn("UPPER(QBT:COMPANY)", "Company", "@s20", true);
    query_.AddColumn("QBT:RATES", "Rates", "@s20", true);
    query_.AddColumn("QBT:USERID", "User", "@s20", true, true);
    query_.AddColumn("QBT:PASSWORD", "Password", "@s20", true);
    query_.AddColumn("UPPER(QBT:REFURL)", "Referral", "@s50", true);
    query_.AddColumn("QBT:RECEIVEDCHECK", "Check", "@s20", true);
    query_.AddColumn("QBT:POINTS", "Points", "@n-7", false);
    query_.AddColumn("QBT:JOINED", "Joined", "@d10", false);
  }
  // Unbinding here lets the other parameter value start without FINDUPPER.
  void TearDown() override {
    Close(*file_);
    if (FindUpperBound()) UnbindFindUpper();
  }

  static bool FindUpperBound() { return GetParam(); }
  // Letters in capitals as the user means a caseless column to compare them.
  static std::string Folded(std::string_view text) {
    // Folds the way the built filter does: Windows1252Upper while FINDUPPER is bound, plain Upper
    // otherwise.
    return FindUpperBound() ? Windows1252Upper(text) : Upper(text);
  }

  // Joins 0 to 3 pieces, sometimes with a blank between them, and cuts the result to the field
  // width. The text can be empty, and the model then holds exactly what fits in the stored field.
  std::string RandomText(std::size_t size) {
    static const char* const kPieces[] = {"acme", "Acme", "ACME",    "o'brien", "O'Brien", "^up",
                                          "a b",  "Zeta", "zeta",    "5%",      "x,y",     "Bob",
                                          "bo",   "''",   "caf\xE9", "10",      "  ",
                                          "CAF\xC9", "\xFF", "\x9F"};
    std::string text;
    const int pieces = std::uniform_int_distribution<int>(0, 3)(random_);
    for (int i = 0; i < pieces; ++i) {
      if (i > 0 && Chance(0.5)) text += ' ';
      text +=
          kPieces[std::uniform_int_distribution<std::size_t>(0, std::size(kPieces) - 1)(random_)];
    }
    return text.substr(0, std::min(text.size(), size));
  }

  bool Chance(double p) { return std::bernoulli_distribution(p)(random_); }
  template <typename T>
  const T& Pick(const std::vector<T>& items) {
    // The list must not be empty, because items.size() - 1 would wrap.
    return items[std::uniform_int_distribution<std::size_t>(0, items.size() - 1)(random_)];
  }
  const Record& AnyRecord() { return Pick(records_); }

  // A value a user might type for column `c`.
  std::string RandomValue(int c, const std::string& op) {
    // Lower-case "contains" is also treated as a text match, since it is one of the operators the
    // test picks.
    const bool text_match = op == "Contains" || op == "Begins" || op == "contains";
    if (c < kTextFields) {
      // Seven times in ten the value comes from a stored row, so equality queries often select
      // something.
      std::string value = Chance(0.7) ? Clip(AnyRecord().text[c]) : RandomText(20);
      // For Contains and Begins, half the time only 1 to 4 characters are kept, starting at offset
      // 0 to 2. Since value.size() > 2, the start always falls inside the text.
      if (text_match && value.size() > 2 && Chance(0.5)) {
        const std::size_t from = std::uniform_int_distribution<std::size_t>(0, 2)(random_);
        value = value.substr(from, std::uniform_int_distribution<std::size_t>(1, 4)(random_));
      }
      // Random case changes check that caseless columns ignore case.
      if (Chance(0.3)) value = Chance(0.5) ? Folded(value) : Lower(value);
      // A leading "^" asks for a case-sensitive compare on a caseless column; see ColumnMeets.
      if (Chance(0.15)) value = "^" + value;
      // Trailing blanks must not change the result, because both sides are clipped.
      if (Chance(0.1)) value += "  ";
      return value;
    }
    CompiledPicture picture;
    (void)CompilePicture(c == 6 ? "@n-7" : "@d10", picture);
    const std::int32_t number = c == 6 ? AnyRecord().points : AnyRecord().joined;
    // Text operators on a number match against its shown form, so the value is a slice of the
    // formatted number.
    if (text_match) {
      const std::string shown(Format(number, picture));
      const std::size_t from = std::uniform_int_distribution<std::size_t>(0, 4)(random_);
      return shown.substr(from, std::uniform_int_distribution<std::size_t>(1, 5)(random_));
    }
    // Points are typed as plain digits, one below, at or above a stored value, so "<" and ">" meet
    // boundary cases.
    if (c == 6) return std::to_string(number + std::uniform_int_distribution<int>(-1, 1)(random_));
    // Dates are typed in their @d10 form and read back through Deformat in ColumnMeets.
    return std::string(Clip(Format(number, picture)));
  }

  // Whether `record` meets the entries of the query as the user means them.
  bool Meets(const Record& record) const {
    // A row meets the query only if every column meets it, that is, the entries are joined by AND.
    for (std::size_t c = 0; c < query_.Columns().size(); ++c) {
      if (!ColumnMeets(query_.Columns()[c], static_cast<int>(c), record)) return false;
    }
    return true;
  }

  // Maps each operator to a test on the sign of a comparison. Here "~=" means "<>", "=<" and "~>"
  // mean "<=", and "=>" and "~<" mean ">=".
  static bool RelationHolds(const std::string& op, int comparison) {
    if (op == "=") return comparison == 0;
    if (op == "<>" || op == "~=") return comparison != 0;
    if (op == "<") return comparison < 0;
    if (op == ">") return comparison > 0;
    if (op == "<=" || op == "=<" || op == "~>") return comparison <= 0;
    if (op == ">=" || op == "=>" || op == "~<") return comparison >= 0;
    // Any operator outside the list fails the test instead of being quietly treated as false.
    ADD_FAILURE() << "unexpected operator " << op;
    return false;
  }

  static bool ColumnMeets(const QueryColumn& column, int c, const Record& record) {
    // A column with neither an operator nor a value places no condition.
    if (Clip(column.OPERATOR).empty() && Clip(column.VALUE).empty()) return true;
    std::string op = Clip(column.OPERATOR);
    while (!op.empty() && op.front() == ' ') op.erase(0, 1);
    // A value with no operator means equality.
    if (op.empty()) op = "=";
    if (op == "NOT =") op = "<>";
    // Word operators are matched whatever their case, so "contains" behaves like "Contains".
    if (Upper(op) == "CONTAINS") op = "Contains";
    if (Upper(op) == "BEGINS") op = "Begins";
    std::string value = Clip(column.VALUE);
    const bool text_match = op == "Contains" || op == "Begins";
    if (c < kTextFields) {
      bool no_case = column.CASELESS != 0;
      // On a caseless column a leading "^" is dropped and turns case folding off for that entry;
      // on other columns it stays part of the value.
      if (no_case && !value.empty() && value.front() == '^') {
        value.erase(0, 1);
        no_case = false;
      }
      std::string field = Clip(record.text[c]);
      if (no_case) {
        field = Folded(field);
        value = Folded(value);
      }
      // An empty value after clipping or after removing "^" matches every row for Contains and
      // Begins.
      if (op == "Contains") return value.empty() || field.find(value) != std::string::npos;
      if (op == "Begins") return value.empty() || field.rfind(value, 0) == 0;
      return RelationHolds(op, CompareStrings(field, value));
    }
    CompiledPicture picture;
    (void)CompilePicture("@" + column.PICTURE, picture);
    const std::int32_t number = c == 6 ? record.points : record.joined;
    if (text_match) {
      if (value.empty()) return true;
      const std::string shown(Format(number, picture));
      if (op == "Contains") return shown.find(value) != std::string::npos;
      // Begins on a number compares the first value.size() characters of the formatted form with
      // the value.
      return CompareStrings(shown.substr(0, value.size()), value) == 0;
    }
    // Relations compare the stored number with the deformatted value. For example, "=5" split to
    // operator "=" and value "5" gives wanted = 5.0, and a record with points 5 meets it.
    const double wanted = std::stod(Deformat(value, picture));
    return RelationHolds(op, number < wanted ? -1 : number > wanted ? 1 : 0);
  }

  // The ids the VIEW delivers under `filter`.
  std::set<std::int32_t> Delivered(const std::string& filter) {
    // Runs the filter through a fresh open of the view and collects the id of each row the view
    // returns, in the order Next gives them.
    std::set<std::int32_t> ids;
    Open(view_);
    SetProperty(view_, view::kPropFilter, filter);
    EXPECT_EQ(ErrorCode(), 0) << filter << ": " << ErrorText();
    Set(view_);
    // The guard allows at most kRecords + 1 calls to Next, so a view that never stops cannot hang
    // the test.
    for (int guard = 0; guard <= kRecords; ++guard) {
      Next(view_);
      if (ErrorCode() != 0) break;
      ids.insert(LongOf(*file_, kIdField));
    }
    // The loop must end on error code 33; any other error fails here with the filter in the
    // message.
    EXPECT_EQ(ErrorCode(), 33) << filter << ": " << ErrorText();
    Close(view_);
    return ids;
  }

  ordilan::testing::TempDir dir_;
  std::unique_ptr<FileDesc> file_;
  ViewDesc view_;
  QueryByExample query_;
  std::vector<Record> records_;
  std::mt19937 random_{20261213};
};

// Each of the 400 queries is built, checked and run, and its delivered ids must equal the model's
// ids exactly.
TEST_P(QueryModelTest, EveryBuiltFilterSelectsExactlyTheRowsTheQueryMeans) {
  const std::vector<std::string> operators = {
      "",   "=",  "<>", "<",  ">",     "<=",       ">=",     "=<",
      "=>", "~=", "~<", "~>", "NOT =", "Contains", "Begins", "contains"};
  int nonempty = 0;
  int selective = 0;
  for (int q = 0; q < kQueries; ++q) {
    query_.ClearQuery();
    for (std::size_t c = 0; c < query_.Columns().size(); ++c) {
      // Every fourth query fills each column with probability 0.4, the others with 0.2, so both
      // sparse and crowded queries occur.
      if (!Chance(q % 4 == 0 ? 0.4 : 0.2)) continue;
      std::string op = Pick(operators);
      std::string value = RandomValue(static_cast<int>(c), op);
      // Sometimes the operator is typed in front of the value, as the form allows.
      if (!op.empty() && op.front() != 'C' && op.front() != 'B' && op.front() != 'c' &&
          op.front() != 'N' && Chance(0.3)) {
        value = op + value;
        op.clear();
      }
      // SplitEntry takes the operator and value as the form holds them, including an operator
      // typed in front of the value, and yields the pair stored in the column.
      auto [split_op, split_value] = QueryByExample::SplitEntry(op, value);
      query_.Columns()[c].OPERATOR = split_op;
      query_.Columns()[c].VALUE = split_value;
    }
    const std::string filter = query_.BuildFilterText();
    SCOPED_TRACE(filter);
    // Every generated query must pass the query's own check, because the model assumes each entry
    // is valid.
    ASSERT_EQ(query_.Check().kind, QueryProblemKind::kNone)
        << query_.Check().Message(query_.Columns());
    std::set<std::int32_t> expected;
    for (const Record& record : records_) {
      if (Meets(record)) expected.insert(record.id);
    }
    EXPECT_EQ(Delivered(filter), expected);
    if (!filter.empty()) ++nonempty;
    // A query counts as selective when it filters and returns some rows but not all of them.
    if (!filter.empty() && !expected.empty() && expected.size() < records_.size()) ++selective;
  }
  // The random queries did exercise the filters.
  EXPECT_GT(nonempty, kQueries / 2);
  // Over half the queries must have produced a filter, and over a tenth must have split the rows,
  // so the random queries really exercised the filters.
  EXPECT_GT(selective, kQueries / 10);
}

TEST_P(QueryModelTest, AccentedCapitalsFindTheirSmallLettersWhileTheFindsFoldIsBound) {
  query_.ClearQuery();
  query_.Columns()[0].OPERATOR = "Contains";
  query_.Columns()[0].VALUE = "CAF\xC9";
  std::set<std::int32_t> small_letters;
  for (const Record& record : records_) {
    // Collects the ids whose stored company holds the small-letter piece exactly as generated.
    if (record.text[0].find("caf\xE9") != std::string::npos) small_letters.insert(record.id);
  }
  ASSERT_FALSE(small_letters.empty());
  const std::set<std::int32_t> delivered = Delivered(query_.BuildFilterText());
  const bool all_found = std::includes(delivered.begin(), delivered.end(), small_letters.begin(),
                                       small_letters.end());
  // Those rows must all be found if FINDUPPER is bound, or if Upper already folds the small piece
  // to the capitals typed; otherwise they must not all be found.
  EXPECT_EQ(all_found, FindUpperBound() || Upper("caf\xE9") == "CAF\xC9");
}

// Runs every test twice, named FindUpperBound and UpperOnly after the parameter.
INSTANTIATE_TEST_SUITE_P(Folds, QueryModelTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "FindUpperBound" : "UpperOnly";
                         });

}  // namespace
}  // namespace ordilan
