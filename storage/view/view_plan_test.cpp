// The access plans behind a view: which plan an ORDER gets, that a key walk reads only what it
// delivers (counted in the primary file's driver trace), filter bounds, the spill to a temporary
// file, BUFFER's cache and joins with several matches.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <thread>

#include "runtime/strings.h"
#include "storage/view/order_list.h"
#include "storage/view/record_cursor.h"
#include "storage/view/sorted_plan.h"
#include "storage/view/testing_view_files.h"
#include "storage/view/view_state.h"

namespace ordilan::view {
namespace {

using namespace ordilan::view::testing;

// Fill pairs each of these five cities with the ages 0 to 99, so up to 500 distinct (city, age)
// pairs can be drawn.
constexpr const char* kCities[] = {"Rome", "Oslo", "Lima", "Kiev", "Nice"};

class ViewPlanTest : public ::testing::Test {
 protected:
  // Unlike the engine tests, the people file starts empty here; each test adds its own rows.
  void SetUp() override {
    TheViewEngine();
    people_ = fwf::testing::PeopleFile(dir_.File("people"));
    ASSERT_TRUE(CreateAndOpen(*people_)) << ErrorText();
    view_.label = "PEOPLEVIEW";
    view_.primary = people_.get();
  }
  void TearDown() override {
    Close(view_);
    Close(*people_);
    // Puts back the 64 MiB budget (64 << 20 bytes) that the other tests sort under, because some
    // tests lower it.
    SetSortMemoryBudget(std::size_t{64} << 20);
  }

  // `count` people with random names (mixed case, some equal), cities and ages; the key on
  // CITY and descending AGE is unique, so (city, age) pairs are drawn without repeats.
  void Fill(int count, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<std::pair<int, int>> pairs;
    for (int city = 0; city < 5; ++city) {
      for (int age = 0; age < 100; ++age) pairs.emplace_back(city, age);
    }
    std::shuffle(pairs.begin(), pairs.end(), random);
    for (int i = 0; i < count; ++i) {
      std::string name;
      // Each letter is one of a to d in either case, which gives 8 choices and at most 512 names.
      // Among a few hundred rows, names therefore repeat and often differ only in case, which
      // separates UPPER(PEO:NAME) from PEO:NAME.
      for (int k = 0; k < 3; ++k)
        name.push_back(static_cast<char>((random() % 2 ? 'a' : 'A') + random() % 4));
      SetPerson(*people_, name, kCities[pairs[i].first], pairs[i].second);
      Add(*people_);
      ASSERT_EQ(ErrorCode(), 0) << ErrorText();
    }
  }

  // Starts a fresh pass; a backward read is reversed before it is returned, so both directions
  // compare with ==.
  std::vector<std::int32_t> ReadPointers(bool forward) {
    std::vector<std::int32_t> pointers;
    Set(view_);
    for (int guard = 0; guard < 10000; ++guard) {
      forward ? Next(view_) : Previous(view_);
      if (ErrorCode() != 0) break;
      pointers.push_back(Pointer(*people_));
    }
    // Every pass must end on 33; the guard only keeps a pass that never ends from hanging.
    EXPECT_EQ(ErrorCode(), 33) << ErrorText();
    if (!forward) std::reverse(pointers.begin(), pointers.end());
    return pointers;
  }

  // SET(view, 1) at a value of the first ORDER component ('C', or 50 for an age): the first row
  // forwards and the first row backwards (0 where there is none).
  std::vector<std::int32_t> FirstRowsFromAPrefix() {
    std::vector<std::int32_t> rows;
    // Without an ORDER there is no component 1, so no rows are returned.
    const std::string first = GetProperty(view_, kPropOrder, 1);
    if (first.empty()) return rows;
    for (bool forward : {true, false}) {
      // A component whose text names AGE gets 50 and any other gets 'C'; the value is set again
      // before each SET, because the fetch in between releases it.
      SetProperty(view_, kPropOrderValue, first.find("AGE") != std::string::npos ? "50" : "C", 1);
      Set(view_, 1);
      forward ? Next(view_) : Previous(view_);
      // 0 marks a direction with no row; the failing fetch's code is not kept.
      rows.push_back(ErrorCode() == 0 ? Pointer(*people_) : 0);
    }
    return rows;
  }

  std::string PlanText() {
    ViewState* state = FindState(view_);
    return state == nullptr ? "" : state->plan_text;
  }

  // The primary file's operations made by `work`, by name ("NEXT", "GETfileptr", ...).
  std::map<std::string, int> OperationsDuring(const std::function<void()>& work) {
    const std::string trace = dir_.File("trace.log");
    // The log is removed first so the counts hold only what work does.
    std::remove(trace.c_str());
    FileTraceState& switches = people_->statements.trace;
    switches.switches_read = true;
    // Tracing is on only around work, so the test's other calls are not counted.
    switches.enabled = true;
    switches.trace_file = trace;
    work();
    switches.enabled = false;
    std::ifstream in(trace);
    std::map<std::string, int> operations;
    for (std::string line; std::getline(in, line);) {
      const std::size_t paren = line.find('(');
      // A counted line begins with a capital and has its operation name right before the first
      // '(', so a line starting 'NEXT(' counts as NEXT.
      if (paren != std::string::npos && paren > 0 && std::isupper(line[0])) {
        ++operations[line.substr(0, paren)];
      }
    }
    return operations;
  }

  // Counts the primary file's NEXT and PREVIOUS calls made by `work`.
  int StepsDuring(const std::function<void()>& work) {
    std::map<std::string, int> operations = OperationsDuring(work);
    return operations["NEXT"] + operations["PREVIOUS"];
  }

  ordilan::testing::TempDir dir_;
  std::unique_ptr<FileDesc> people_;
  ViewDesc view_;
};

TEST_F(ViewPlanTest, AnOrderServedByAKeyWalksItAndTheRestIsSorted) {
  Fill(20, 1);
  // A key serves the ORDER when its components match the key's leading ones with every direction
  // equal, or every one reversed, in which case the key is walked backwards. When the ORDER does
  // not list exactly the key's components with matching directions, as with PEO:CITY or PEO:CITY,
  // PEO:AGE against CITY with descending AGE, the walk goes in groups equal on the matched
  // component.
  const struct {
    const char* order;
    const char* plan;
  } cases[] = {
      {"UPPER(PEO:NAME)", "key walk PEO:KEYNAME"},
      {" upper( peo:name ) ", "key walk PEO:KEYNAME"},
      {"PEO:NAME", "sort"},  // the key ignores case; the ORDER does not
      {"-UPPER(PEO:NAME)", "key walk PEO:KEYNAME backwards"},
      {"UPPER(PEO:NAME), PEO:AGE", "key walk PEO:KEYNAME in groups of 1 components"},
      {"PEO:CITY, -PEO:AGE", "key walk PEO:KEYCITYAGE"},
      {"-PEO:CITY, PEO:AGE", "key walk PEO:KEYCITYAGE backwards"},
      {"PEO:CITY", "key walk PEO:KEYCITYAGE in groups of 1 components"},
      {"PEO:CITY, PEO:AGE", "key walk PEO:KEYCITYAGE in groups of 1 components"},
      {"PEO:AGE", "sort"},
      {"", "record order"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.order);
    Open(view_);
    SetProperty(view_, kPropOrder, c.order);
    const std::vector<std::int32_t> walked = ReadPointers(true);
    EXPECT_EQ(PlanText(), c.plan);
    EXPECT_EQ(ReadPointers(false), walked);
    const std::vector<std::int32_t> from_prefix = FirstRowsFromAPrefix();
    // The same ORDER spelt so that no key serves it gives the same rows in the same order.
    std::string unserved;
    for (const OrderComponentText& part : ParseOrderList(c.order)) {
      // Each component is wrapped so that no key matches it while its values and sign stay:
      // '-UPPER(PEO:NAME)' becomes '-(UPPER(PEO:NAME)) & ''' and 'PEO:AGE' becomes '(PEO:AGE) +
      // 0'. The sort must then give the same rows.
      const bool text = part.expression.find("AGE") == std::string::npos;
      unserved += std::string(unserved.empty() ? "" : ",") + (part.descending ? "-" : "") + "(" +
                  part.expression + (text ? ") & ''" : ") + 0");
    }
    if (unserved.empty()) unserved = "0";  // no ORDER: record order, as a sort by a constant
    SetProperty(view_, kPropOrder, unserved);
    EXPECT_EQ(ReadPointers(true), walked) << unserved;
    EXPECT_EQ(PlanText(), "sort") << unserved;
    // The empty ORDER has no component 1 to start from, so there is no prefix to compare.
    if (*c.order != '\0') {
      EXPECT_EQ(FirstRowsFromAPrefix(), from_prefix) << unserved;
    }
    Close(view_);
  }
}

TEST_F(ViewPlanTest, AKeyWalkReadsOnlyWhatItDeliversAndSeeksFilterBoundsAndPositions) {
  Fill(300, 2);
  view_.order = "UPPER(PEO:NAME)";
  Open(view_);
  std::vector<std::string> names;
  std::vector<std::int32_t> pointers;
  EXPECT_EQ(StepsDuring([&] {
              Set(view_);
              for (int i = 0; i < 5; ++i) {
                Next(view_);
                names.push_back(NameOf(*people_));
              }
            }),
            5);  // one step per row: the walk goes on where it stopped
  Set(view_);
  for (int i = 0; i < 5; ++i) {
    Next(view_);
    pointers.push_back(Pointer(*people_));  // a statement on the file: the walk seeks again
  }
  // Something else moves the file's position: the next row is still the next one.
  Get(*people_, pointers[0]);
  Next(view_);
  names.push_back(NameOf(*people_));
  // A new pass must give the five pointers again, and the row after them must be the one fetched
  // after the GET, so the GET did not move the pass.
  Set(view_);
  for (std::int32_t pointer : pointers) {
    Next(view_);
    EXPECT_EQ(Pointer(*people_), pointer);
  }
  Next(view_);
  EXPECT_EQ(NameOf(*people_), names.back());
  // All six names gathered rise in UPPER order.
  EXPECT_TRUE(std::is_sorted(
      names.begin(), names.end(),
      [](const std::string& a, const std::string& b) { return Upper(a) < Upper(b); }));
  // Halfway along: a saved position comes back through the key, not by walking from the start.
  Skip(view_, 140);
  Next(view_);
  const std::string middle = Position(view_);
  const std::string middle_name = NameOf(*people_);
  Next(view_);
  const std::string after_middle = NameOf(*people_);
  Set(view_);
  Next(view_);
  // A RESET and one NEXT may take at most three file steps, where walking from the start would
  // take well over a hundred.
  EXPECT_LE(StepsDuring([&] {
              Reset(view_, middle);
              Next(view_);
            }),
            3);
  EXPECT_EQ(Position(view_), middle);
  EXPECT_EQ(NameOf(*people_), middle_name);
  Next(view_);
  EXPECT_EQ(NameOf(*people_), after_middle);
  Close(view_);

  // Bounds on the leading component start the walk at the lower bound and end it past the upper.
  const struct {
    const char* filter;
    int most_steps;
  } bounded[] = {
      {"UPPER(PEO:NAME) >= 'C' AND UPPER(PEO:NAME) < 'CB'", 30},
      {"'CC' <= UPPER(PEO:NAME) AND PEO:AGE > 50 AND 'CD' >= UPPER(PEO:NAME)", 45},
      {"UPPER(PEO:NAME) = 'DDA'", 15},
  };
  for (const auto& c : bounded) {
    SCOPED_TRACE(c.filter);
    view_.filter = c.filter;
    Open(view_);
    std::vector<std::int32_t> walked;
    EXPECT_LE(StepsDuring([&] { walked = ReadPointers(true); }), c.most_steps);
    EXPECT_EQ(PlanText(), "key walk PEO:KEYNAME, bounded by the filter");
    std::vector<std::int32_t> backwards;
    EXPECT_LE(StepsDuring([&] { backwards = ReadPointers(false); }), c.most_steps);
    EXPECT_EQ(backwards, walked);
    // The same filter spelt without bounds the walk could use: every row is judged.
    SetProperty(view_, kPropFilter, std::string("(") + c.filter + ") OR 1 = 0");
    EXPECT_EQ(ReadPointers(true), walked);
    EXPECT_EQ(PlanText(), "key walk PEO:KEYNAME");
    // At least one row must match; otherwise the equal pointer lists above would compare nothing.
    EXPECT_FALSE(walked.empty());
    Close(view_);
  }
}

TEST_F(ViewPlanTest, ADescendingOrderOverManyEqualValuesReadsOneGroupAtATime) {
  // Rows 0, 30 and 60 are named zed and the other 87 same, so descending UPPER name puts the three
  // zed rows first.
  for (int i = 0; i < 90; ++i) {
    SetPerson(*people_, i % 30 == 0 ? "zed" : "same", kCities[i % 5], i);
    Add(*people_);
  }
  view_.order = "-UPPER(PEO:NAME)";
  Open(view_);
  std::vector<std::int32_t> first_rows;
  EXPECT_LE(StepsDuring([&] {
              Set(view_);
              for (int i = 0; i < 4; ++i) {
                Next(view_);
                first_rows.push_back(Pointer(*people_));
              }
            }),
            20);  // three "zed" rows and the first "same": not the 87 others
  const std::vector<std::int32_t> all = ReadPointers(true);
  ASSERT_EQ(all.size(), 90u);
  EXPECT_EQ(std::vector<std::int32_t>(all.begin(), all.begin() + 4), first_rows);
  // Within each group of equal names the rows come in rising pointers, record order, although the
  // ORDER is descending.
  EXPECT_TRUE(std::is_sorted(all.begin(), all.begin() + 3));  // ties in record order
  EXPECT_TRUE(std::is_sorted(all.begin() + 3, all.end()));
  EXPECT_EQ(ReadPointers(false), all);
  Close(view_);
}

TEST_F(ViewPlanTest, RowsBeyondTheMemoryBudgetAreSortedInRunsOnATemporaryFile) {
  Fill(120, 3);
  // The ORDER '0' sorts by a constant, so every row ties and the set keeps record order.
  const char* orders[] = {"PEO:AGE", "-PEO:NAME, PEO:AGE", "PEO:NAME, -PEO:CITY", "0"};
  for (const char* order : orders) {
    SCOPED_TRACE(order);
    view_.order = order;
    view_.filter = "PEO:AGE <> 7";
    SetSortMemoryBudget(std::size_t{64} << 20);
    Open(view_);
    const std::vector<std::int32_t> in_memory = ReadPointers(true);
    ASSERT_EQ(PlanText(), "sort");
    // The position of the 61st row, saved under the in-memory sort, must name the same row once
    // the set is merged from runs, and PREVIOUS from there must give the 60th.
    Set(view_);
    Skip(view_, 60);
    Next(view_);
    const std::string middle = Position(view_);
    Close(view_);

    SetSortMemoryBudget(2000);  // a few rows per run
    Open(view_);
    EXPECT_EQ(ReadPointers(true), in_memory);
    EXPECT_NE(PlanText().find("runs merged on file"), std::string::npos) << PlanText();
    EXPECT_EQ(ReadPointers(false), in_memory);
    EXPECT_EQ(Records(view_), static_cast<std::int32_t>(in_memory.size()));
    Reset(view_, middle);
    Next(view_);
    EXPECT_EQ(Pointer(*people_), in_memory[60]);
    Previous(view_);
    EXPECT_EQ(Pointer(*people_), in_memory[59]);
    Close(view_);
  }
}

TEST_F(ViewPlanTest, ThePassOverTheFileReadsRunsOfRecordsByNumberAndStepsOverGaps) {
  Fill(40, 5);
  std::vector<std::int32_t> stored;  // every record, stepping through the file
  Set(*people_);
  // The file's own pass gives every pointer in file order.
  for (Next(*people_); ErrorCode() == 0; Next(*people_)) stored.push_back(Pointer(*people_));
  ASSERT_EQ(stored.size(), 40u);
  const struct {
    const char* name;
    std::vector<std::size_t> deleted;  // indexes into `stored`
    int most_next;                     // NEXT calls the pass may make
  } cases[] = {
      {"no gap", {}, 3},
      {"first records gone", {0, 1, 2}, 3},
      {"last records gone", {37, 38, 39}, 3},
      {"gaps in the middle", {6, 7, 19, 30}, 9},
      {"every other record",
       {1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27, 29, 31, 33, 35, 37, 39},
       22},
  };
  std::vector<std::int32_t> expected = stored;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (std::size_t index : c.deleted) {
      const auto kept = std::find(expected.begin(), expected.end(), stored[index]);
      if (kept == expected.end()) continue;
      Get(*people_, stored[index]);
      Delete(*people_);
      ASSERT_EQ(ErrorCode(), 0) << ErrorText();
      expected.erase(kept);
    }
    std::vector<std::int32_t> visited;
    std::vector<std::string> names;
    std::map<std::string, int> operations = OperationsDuring([&] {
      EXPECT_EQ(ForEachRecord(*people_,
                              [&](std::int32_t pointer) {
                                visited.push_back(pointer);
                                names.push_back(NameOf(*people_));
                                return 0;
                              }),
                0);
    });
    EXPECT_EQ(visited, expected);
    EXPECT_LE(operations["NEXT"], c.most_next);
    // A view in record order reads the same records both ways, also when something else moves
    // the file between its rows.
    view_.order.clear();
    Open(view_);
    EXPECT_LE(OperationsDuring([&] { EXPECT_EQ(ReadPointers(true), expected); })["NEXT"],
              c.most_next);
    std::vector<std::int32_t> backwards = ReadPointers(false);
    EXPECT_EQ(backwards, expected);
    std::vector<std::int32_t> interrupted;
    Set(view_);
    for (Next(view_); ErrorCode() == 0; Next(view_)) {
      interrupted.push_back(Pointer(*people_));
      Set(*people_);
      Next(*people_);  // the file's position moves elsewhere
    }
    EXPECT_EQ(interrupted, expected);
    Close(view_);
    // Each visit saw its own record in the buffer.
    for (std::size_t i = 0; i < visited.size(); ++i) {
      Get(*people_, visited[i]);
      EXPECT_EQ(NameOf(*people_), names[i]) << visited[i];
    }
  }
  // A visit that fails ends the pass with its code.
  int visits = 0;
  // Worked example: visits 1 and 2 return 0, visit 3 returns 90, and no fourth visit follows.
  EXPECT_EQ(ForEachRecord(*people_, [&](std::int32_t) { return ++visits == 3 ? 90 : 0; }), 90);
  EXPECT_EQ(visits, 3);
}

TEST_F(ViewPlanTest, RandomStepsThroughASortedSetFollowTheSortedRows) {
  Fill(150, 6);
  view_.order = "PEO:AGE, -PEO:NAME";
  Open(view_);
  const std::vector<std::int32_t> sorted = ReadPointers(true);
  ASSERT_EQ(PlanText(), "sort");
  Close(view_);
  ASSERT_EQ(sorted.size(), 150u);
  // The same random steps are taken once with the default budget and once with a budget of 3000
  // bytes.
  for (std::size_t budget : {std::size_t{64} << 20, std::size_t{3000}}) {
    SCOPED_TRACE(budget);
    SetSortMemoryBudget(budget);
    Open(view_);
    std::mt19937 random(static_cast<unsigned>(budget));
    const auto count = static_cast<std::int64_t>(sorted.size());
    std::int64_t at = -1;  // the model: -1 before the first row, count after the last
    Set(view_);
    for (int step = 0; step < 600; ++step) {
      // Two steps in three go forward, and a step is always forward while the model stands before
      // the first row.
      const bool forward = random() % 3 != 0 || at < 0;
      const int run = 1 + static_cast<int>(random() % 5);
      for (int i = 0; i < run; ++i) {
        forward ? Next(view_) : Previous(view_);
        // The model clamps at -1 and count, because a fetch past either end posts 33 and leaves
        // the pass there. So at count a PREVIOUS delivers sorted[count - 1], and at -1 a NEXT
        // delivers sorted[0].
        at = forward ? std::min(at + 1, count) : std::max<std::int64_t>(at - 1, -1);
        if (at < 0 || at == count) {
          ASSERT_EQ(ErrorCode(), 33) << step;
          continue;
        }
        ASSERT_EQ(ErrorCode(), 0) << step << " " << ErrorText();
        ASSERT_EQ(Pointer(*people_), sorted[static_cast<std::size_t>(at)]) << step;
      }
    }
    Close(view_);
  }
}

TEST_F(ViewPlanTest, RandomFiltersGiveTheSameRowsReadFromTheBuffersAsThroughTheEvaluator) {
  Fill(120, 7);
  // A condition compares two texts or two integers, each a field, an expression or a constant,
  // with one of the six relations.
  const char* texts[] = {"UPPER(PEO:NAME)", "PEO:NAME", "PEO:CITY", "'B'", "'ca'", "'Oslo'"};
  const char* integers[] = {"PEO:AGE", "-PEO:AGE", "50", "-3", "PEO:BORN"};
  const char* relations[] = {"=", "<>", "<", ">", "<=", ">="};
  const char* orders[] = {"UPPER(PEO:NAME)", "PEO:AGE", "-PEO:CITY, PEO:NAME", ""};
  std::mt19937 random(8);
  auto pick = [&](const auto& list) { return std::string(list[random() % std::size(list)]); };
  auto condition = [&]() {
    const std::string relation = pick(relations);
    return random() % 2 ? pick(texts) + " " + relation + " " + pick(texts)
                        : pick(integers) + " " + relation + " " + pick(integers);
  };
  for (int round = 0; round < 40; ++round) {
    std::string filter = condition();
    // Zero to two more conditions join the filter by AND, OR or AND NOT, with each side bracketed.
    for (int more = static_cast<int>(random() % 3); more > 0; --more) {
      const char* joins[] = {" AND ", " OR ", " AND NOT "};
      filter = "(" + filter + ")" + pick(joins) + "(" + condition() + ")";
    }
    // The ORDER cycles through four lists, the last one empty for record order.
    const std::string order = orders[round % std::size(orders)];
    SCOPED_TRACE(filter + " / " + order);
    view_.order = order;
    view_.filter = filter;
    Open(view_);
    ASSERT_NE(FindState(view_), nullptr);
    // The generated filter must have a compiled form; otherwise the comparison with the evaluator
    // below would test nothing.
    EXPECT_NE(FindState(view_)->compiled_filter, nullptr);
    const std::vector<std::int32_t> compiled = ReadPointers(true);
    // LEN is not covered by the compiled form: the whole filter goes through the evaluator.
    SetProperty(view_, kPropFilter, "(" + filter + ") AND LEN('x') = 1");
    EXPECT_EQ(FindState(view_)->compiled_filter, nullptr);
    EXPECT_EQ(ReadPointers(true), compiled);
    Close(view_);
  }
}

TEST_F(ViewPlanTest, BufferReadsAheadKeepsRowsBehindAndDropsAStaleCache) {
  for (const char* name : {"b", "d", "f", "h", "j"}) {
    // The ages are the names' first character codes, so each (city, age) pair in Oslo is distinct.
    SetPerson(*people_, name, "Oslo", static_cast<std::int32_t>(name[0]));
    Add(*people_);
  }
  view_.order = "UPPER(PEO:NAME)";
  const struct {
    std::int32_t page_size, behind, ahead, timeout;
    bool wait;
    const char* second;
  } cases[] = {
      {0, 0, 0, 0, false, "c"},  // no cache: the walk sees the file as it is now
      {2, 1, 1, 0, false, "d"},  // read ahead: "c" came after the first page was read
      {2, 1, 1, 1, true, "c"},   // the cache was older than its time-out: dropped
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.page_size);
    Open(view_);
    // Buffer takes the page size, rows behind, rows ahead and a time-out. The third case sleeps
    // 1.1 s against a time-out of 1, so its cache is stale at the second NEXT.
    Buffer(view_, c.page_size, c.behind, c.ahead, c.timeout);
    Set(view_);
    Next(view_);
    EXPECT_EQ(NameOf(*people_), "b");
    // 'c' is added after the first row is delivered: without a cache the next row is c, and with a
    // fresh cache it is the d already read.
    SetPerson(*people_, "c", "Kiev", 1);
    Add(*people_);
    if (c.wait) std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    Next(view_);
    EXPECT_EQ(NameOf(*people_), c.second);
    if (c.page_size > 0 && !c.wait) {
      // The row behind comes from the cache: PREVIOUS steps through nothing in the key.
      EXPECT_EQ(StepsDuring([&] { Previous(view_); }), 0);
      EXPECT_EQ(NameOf(*people_), "b");
    }
    Close(view_);
    // 'c' is found again through the file's second key from the values just set, then deleted, so
    // the next case starts from the same five records.
    SetPerson(*people_, "c", "Kiev", 1);
    Get(*people_, people_->keys[1]);
    Delete(*people_);
    ASSERT_EQ(ErrorCode(), 0) << ErrorText();
  }
}

TEST_F(ViewPlanTest, HoldTakesTheRowDeliveredNotARecordTheWalkReadPast) {
  Fill(6, 4);
  view_.order = "UPPER(PEO:NAME)";
  Open(view_);
  Set(view_);
  Next(view_);
  Next(view_);  // to find the next row the walk steps over this row's record again
  const std::int32_t second = Pointer(*people_);
  // The HOLD takes effect at the next row delivered, so it locks the third row and not the second,
  // whose record the walk has just read again.
  Hold(view_);
  Next(view_);
  ASSERT_EQ(ErrorCode(), 0) << ErrorText();
  const std::int32_t third = Pointer(*people_);
  // A second handle on the same file, opened to share, probes which records are locked.
  auto other = fwf::testing::PeopleFile(people_->name);
  Open(*other, kReadWrite | kDenyNone);
  ASSERT_EQ(ErrorCode(), 0) << ErrorText();
  // The third row is held by the view and refuses with 43; the second row is free.
  for (auto [pointer, expected] : {std::pair{third, 43}, {second, 0}}) {
    Hold(*other);
    Get(*other, pointer);
    EXPECT_EQ(ErrorCode(), expected) << pointer;
    Release(*other);
  }
  // After the view's RELEASE, the third row can be held from the other handle.
  Release(view_);
  Hold(*other);
  Get(*other, third);
  EXPECT_EQ(ErrorCode(), 0) << ErrorText();
  Close(*other);
}

TEST_F(ViewPlanTest, TheViewTraceNamesThePlanOfEachPreparation) {
  const std::string profile = dir_.File("profile.ini");
  const std::string log = dir_.File("view.log");
  // The profile turns on the VWVIEW trace into view.log, and ORDILAN_PROFILE points the process at
  // it for this test.
  std::ofstream(profile) << "[VWVIEW]\nProfile=1\nTraceFile=" << log << "\n";
  const char* old = std::getenv("ORDILAN_PROFILE");
  // The old value is kept so it can be put back afterwards, or unset if there was none.
  const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
  setenv("ORDILAN_PROFILE", profile.c_str(), 1);
  Fill(5, 5);
  view_.order = "UPPER(PEO:NAME)";
  Open(view_);
  Set(view_);
  Next(view_);
  // A new ORDER makes the next fetch prepare again, which writes a second PLAN line.
  SetProperty(view_, kPropOrder, "PEO:AGE");
  Next(view_);
  Close(view_);
  saved ? setenv("ORDILAN_PROFILE", saved->c_str(), 1) : unsetenv("ORDILAN_PROFILE");
  std::ifstream in(log);
  std::vector<std::string> plans;
  for (std::string line; std::getline(in, line);) {
    // Only this view's lines are kept, each cut to the text after ') '; they keep a trailing '\r',
    // since getline strips only the LF.
    if (line.rfind("PLAN(PEOPLEVIEW ", 0) == 0) plans.push_back(line.substr(line.find(") ") + 2));
  }
  EXPECT_EQ(plans, (std::vector<std::string>{"key walk PEO:KEYNAME\r", "sort\r"}));
}

// A 10-byte record holding a 6-character city and a 4-character note, keyed on the city with
// duplicates allowed, so one city can have several visits.
std::unique_ptr<FileDesc> VisitsFile(const std::string& name) {
  auto file = std::make_unique<FileDesc>();
  file->label = "VISITS";
  file->prefix = "VIS";
  file->driver_name = "FWF";
  file->name = name;
  RecordLayout layout;
  layout.fields = {
      ordilan::testing::MakeField(TypeCode::kString, 0, 6, "VIS:CITY", "@s6"),
      ordilan::testing::MakeField(TypeCode::kString, 6, 4, "VIS:NOTE", "@s4"),
  };
  layout.size = 10;
  file->SetRecord(layout);
  file->AddKey("VIS:KEYCITY", "VIS:KeyCity", kKeyDup, {1});
  return file;
}

TEST_F(ViewPlanTest, JoinsGiveOneRowPerMatchingCombination) {
  auto visits = VisitsFile(dir_.File("visits"));
  auto towns = TownsFile(dir_.File("towns"));
  ASSERT_TRUE(CreateAndOpen(*visits)) << ErrorText();
  ASSERT_TRUE(CreateAndOpen(*towns)) << ErrorText();
  for (auto [name, city] :
       {std::pair{"Ann", "Rome"}, {"Bob", "Kiev"}, {"Cid", "Lima"}, {"Dan", "Oslo"}}) {
    // Ann, Bob, Cid and Dan live in Rome, Kiev, Lima and Oslo.
    SetPerson(*people_, name, city, 40);
    Add(*people_);
  }
  // Rome and Kiev get two visits each, Oslo one and Lima none.
  for (auto [city, note] :
       {std::pair{"Rome", "r1"}, {"Kiev", "k1"}, {"Rome", "r2"}, {"Kiev", "k2"}, {"Oslo", "o1"}}) {
    SetText(*visits, 1, city);
    SetText(*visits, 2, note);
    Add(*visits);
  }
  // The towns file knows only Rome and Oslo, so visits to Kiev find no town.
  for (auto [code, title] : {std::pair{"Rome", "Roma"}, {"Oslo", "Kristiania"}}) {
    SetText(*towns, 1, code);
    SetText(*towns, 2, title);
    Add(*towns);
  }
  ASSERT_EQ(ErrorCode(), 0) << ErrorText();
  // by_key looks the person's city up in the visits key, while by_fields pairs the same two fields
  // without naming a key.
  JoinDesc by_key;
  by_key.file = visits.get();
  by_key.key = &visits->keys[0];
  by_key.linking_fields = {FieldRef{people_.get(), 2}};
  JoinDesc by_fields;
  by_fields.file = visits.get();
  by_fields.field_pairs = {FieldPair{{people_.get(), 2}, {visits.get(), 1}}};
  // An inner join from the visit's city to the towns key, nested under the first join in one case.
  JoinDesc town;
  town.file = towns.get();
  town.key = &towns->keys[0];
  town.linking_fields = {FieldRef{visits.get(), 1}};
  town.inner = true;
  // Rows read name/note/title: Ann and Bob match twice, Dan once and Cid never. Nested, Bob's
  // visits find no town, so the inner join rejects both and the outer one keeps Bob once with
  // empty fields, like Cid. Ordered by -VIS:NOTE the rows run r2, r1, o1, k2, k1, with Cid's empty
  // note last.
  const struct {
    const char* what;
    JoinDesc join;
    bool inner;
    bool nested_town;
    const char* order;
    std::vector<std::string> rows;
  } cases[] = {
      {"outer by key",
       by_key,
       false,
       false,
       "UPPER(PEO:NAME)",
       {"Ann/r1/", "Ann/r2/", "Bob/k1/", "Bob/k2/", "Cid//", "Dan/o1/"}},
      {"outer by fields",
       by_fields,
       false,
       false,
       "UPPER(PEO:NAME)",
       {"Ann/r1/", "Ann/r2/", "Bob/k1/", "Bob/k2/", "Cid//", "Dan/o1/"}},
      {"inner by key",
       by_key,
       true,
       false,
       "UPPER(PEO:NAME)",
       {"Ann/r1/", "Ann/r2/", "Bob/k1/", "Bob/k2/", "Dan/o1/"}},
      {"inner by fields",
       by_fields,
       true,
       false,
       "PEO:NAME",
       {"Ann/r1/", "Ann/r2/", "Bob/k1/", "Bob/k2/", "Dan/o1/"}},
      {"outer with an inner join nested",
       by_key,
       false,
       true,
       "UPPER(PEO:NAME)",
       {"Ann/r1/Roma", "Ann/r2/Roma", "Bob//", "Cid//", "Dan/o1/Kristiania"}},
      {"ordered by a joined field",
       by_fields,
       false,
       false,
       "-VIS:NOTE",
       {"Ann/r2/", "Ann/r1/", "Dan/o1/", "Bob/k2/", "Bob/k1/", "Cid//"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    view_.joins = {c.join};
    view_.joins[0].inner = c.inner;
    if (c.nested_town) view_.joins[0].joins = {town};
    view_.order = c.order;
    Clear(*towns);  // shows only what the view reads into it
    Open(view_);
    std::vector<std::string> forward;
    std::vector<std::string> positions;
    Set(view_);
    for (Next(view_); ErrorCode() == 0; Next(view_)) {
      forward.push_back(NameOf(*people_) + "/" + TextOf(*visits, 2) + "/" + TextOf(*towns, 2));
      positions.push_back(Position(view_));
    }
    EXPECT_EQ(forward, c.rows);
    std::vector<std::string> backward;
    Set(view_);
    for (Previous(view_); ErrorCode() == 0; Previous(view_)) {
      backward.insert(backward.begin(),
                      NameOf(*people_) + "/" + TextOf(*visits, 2) + "/" + TextOf(*towns, 2));
    }
    EXPECT_EQ(backward, c.rows);
    EXPECT_EQ(Records(view_), static_cast<std::int32_t>(c.rows.size()));
    // Every row's position names that very combination.
    for (std::size_t i = 0; i < positions.size(); ++i) {
      Reset(view_, positions[i]);
      Next(view_);
      EXPECT_EQ(NameOf(*people_) + "/" + TextOf(*visits, 2) + "/" + TextOf(*towns, 2), c.rows[i]);
    }
    Close(view_);
  }
  view_.joins.clear();
  Close(*visits);
  Close(*towns);
}

}  // namespace
}  // namespace ordilan::view
