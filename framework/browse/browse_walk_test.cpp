// A random walk over a browse list of a few thousand records: scrolling, paging, jumps, thumb
// drags, new selections, inserts, changes and deletes, each checked against a model of what the
// page must show: the records in view order around the highlighted one.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

#include "framework/browse/browse_manager.h"
#include "framework/browse/testing_browse_fixture.h"
#include "runtime/strings.h"
#include "ui/event_codes.h"

namespace ordilan::testing {
namespace {

// Enough records that the list never holds the whole file, and enough steps to reach every kind of
// action many times.
constexpr int kRecords = 2000;
constexpr int kSteps = 600;

// The list as it must be: every record in view order, the page's first record and the
// highlighted row.
struct PageModel {
  std::vector<std::string> sorted;  // by upper-case name; names are unique without regard to case
  int first = 0;                    // 0-based index of the page's first record
  int highlight = 1;                // 1-based row

  int Count() const { return static_cast<int>(sorted.size()); }
  int Rows() const { return std::min(kVisibleRows, Count()); }
  // Finds the insertion point by upper-case comparison. Names are unique without regard to case,
  // so for a name already present this is its own index.
  int Find(const std::string& name) const {
    auto at =
        std::lower_bound(sorted.begin(), sorted.end(), Upper(name),
                         [](const std::string& a, const std::string& b) { return Upper(a) < b; });
    return static_cast<int>(at - sorted.begin());
  }
  void Add(const std::string& name) { sorted.insert(sorted.begin() + Find(name), name); }
  void Remove(const std::string& name) { sorted.erase(sorted.begin() + Find(name)); }
  // The page built around record `index` at the top, filled backwards at the end.
  void PageAt(int index) {
    // The record is placed on top unless too few records follow it. For example, with 10 records
    // and index 8, first = min(8, 6) = 6, so the record lands on row 3.
    first = std::max(0, std::min(index, Count() - kVisibleRows));
    highlight = index - first + 1;
  }
  std::vector<std::string> Page() const {
    return {sorted.begin() + first, sorted.begin() + first + Rows()};
  }

  void ScrollRow(bool up) {
    if (up) {
      if (highlight > 1) {
        --highlight;
      } else if (first > 0) {
        --first;
      }
    } else if (highlight < Rows()) {
      ++highlight;
    } else if (first + Rows() < Count()) {
      ++first;
    }
  }
  // With the whole file loaded, only the highlight moves, by a full page. Otherwise the window
  // slides by the rows actually read, and the highlight moves by the shortfall. For example, with
  // 10 records, first 4, paging down: read = min(4, 2) = 2, first becomes 6, and the highlight
  // moves 2.
  void ScrollPage(bool up, bool whole_file_loaded) {
    int move = kVisibleRows;
    if (!whole_file_loaded) {
      const int read =
          up ? std::min(kVisibleRows, first) : std::min(kVisibleRows, Count() - (first + Rows()));
      first += up ? -read : read;
      move = kVisibleRows - read;
    }
    // Using max(1, Rows()) keeps the clamp's lower bound at or below its upper bound on an empty
    // list.
    highlight = std::clamp(highlight + (up ? -move : move), 1, std::max(1, Rows()));
  }
  void Jump(bool top) {
    first = top ? 0 : std::max(0, Count() - kVisibleRows);
    highlight = top ? 1 : Rows();
  }
  void Delete() {
    const int rows_before = Rows();
    const int gone = first + highlight - 1;
    sorted.erase(sorted.begin() + gone);
    if (Count() == 0) {
      first = 0;
      highlight = 0;
      return;
    }
    // The row that takes the deleted one's place, or the one before it at the page's end.
    const int kept = highlight <= rows_before - 1 ? gone : gone - 1;
    // The page is pulled back only when too few records now follow first. For example, with 9 left
    // and first 6, only 3 follow, so first becomes 5.
    if (Count() - first < kVisibleRows) first = std::max(0, Count() - kVisibleRows);
    highlight = kept - first + 1;
  }
};

class BrowseWalkTest : public BrowseTest {
 protected:
  // Draws 3 to 12 random letters until the upper-case form is new. This keeps the model's
  // upper-case order free of ties.
  std::string FreshName() {
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    for (;;) {
      std::string name(std::uniform_int_distribution<int>(3, 12)(random_), ' ');
      for (char& c : name) c = kLetters[std::uniform_int_distribution<int>(0, 51)(random_)];
      if (used_.insert(Upper(name)).second) return name;
    }
  }
  // Both ends are inclusive.
  int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

  // Takes the event a thumb drag posted to the list and hands it to the browse.
  void DeliverPosted() {
    const Event posted = runtime_.Accept(window_id_);
    ASSERT_EQ(posted.control, kList);
    browse_.HandleScroll(posted.code);
  }

  // A fixed seed makes every run take the same steps, so a failing step can be replayed.
  std::mt19937 random_{20261213};
  std::set<std::string> used_;
  PageModel model_;
};

TEST_F(BrowseWalkTest, EveryStepShowsTheRecordsAroundTheHighlightInViewOrder) {
  std::vector<std::string> names;
  for (int i = 0; i < kRecords; ++i) names.push_back(FreshName());
  // One transaction for the whole file: a commit per record would wait on the disk each time.
  FileDesc* files[] = {&file_};
  Logout(10, files);
  ASSERT_EQ(ErrorCode(), 0) << ErrorText();
  for (const std::string& name : names) {
    ClearRecord(file_.layout, file_.record);
    SetTextField(file_, kCompany, name);
    Add(file_);
    ASSERT_EQ(ErrorCode(), 0) << ErrorText();
    model_.Add(name);
  }
  Commit();
  ASSERT_EQ(ErrorCode(), 0) << ErrorText();
  InitBrowse();
  // Drained so that DeliverPosted receives only the event a thumb drag posts.
  for (int opening : {kEventOpenWindow, kEventGainFocus, kEventSized}) {
    ASSERT_EQ(runtime_.Accept(window_id_).code, opening);
  }
  browse_.ResetOrdering(false);
  model_.PageAt(0);

  std::string pending_name;
  bool complete = true;
  window_.update = [&](std::uint8_t request) -> std::uint8_t {
    // A cancelled form leaves the file unchanged, and the model is not updated either.
    if (!complete) return kResponseCancelled;
    if (request == kRequestDelete) {
      return relations_.Delete(false) == kLevelBenign ? kResponseCompleted : kResponseCancelled;
    }
    SetTextField(file_, kCompany, pending_name);
    const Level level = request == kRequestInsert ? manager_.Insert() : relations_.Update(false);
    return level == kLevelBenign ? kResponseCompleted : kResponseCancelled;
  };

  for (int step = 0; step < kSteps; ++step) {
    const int choice = Pick(0, 99);
    std::string action;
    if (choice < 20) {
      const bool up = Pick(0, 1) == 0;
      action = up ? "row up" : "row down";
      browse_.HandleScroll(up ? kEventScrollUp : kEventScrollDown);
      model_.ScrollRow(up);
    } else if (choice < 40) {
      const bool up = Pick(0, 1) == 0;
      action = up ? "page up" : "page down";
      // Sampled before the event, because the model's paging depends on whether the whole file was
      // loaded when the event arrived.
      const bool loaded = browse_.FILELOADED != 0;
      browse_.HandleScroll(up ? kEventPageUp : kEventPageDown);
      model_.ScrollPage(up, loaded);
    } else if (choice < 50) {
      const bool top = Pick(0, 1) == 0;
      action = top ? "top" : "bottom";
      browse_.HandleScroll(top ? kEventScrollTop : kEventScrollBottom);
      model_.Jump(top);
    } else if (choice < 58) {
      const int p = Pick(0, 100);
      action = "thumb " + std::to_string(p);
      const bool loaded = browse_.FILELOADED != 0;
      runtime_.SetListThumb(window_id_, kList, p);
      browse_.DragThumb();
      // These branches follow the same drag rules the thumb tests check: the ends jump, a
      // whole-file list moves the highlight, 50 does nothing, and any other value pages.
      if (p <= 1 || p == 100) {
        DeliverPosted();
        model_.Jump(p <= 1);
      } else if (loaded) {
        model_.highlight = std::clamp(p * model_.Rows() / 100, 1, model_.Rows());
      } else if (p != 50) {
        DeliverPosted();
        model_.ScrollPage(p < 50, false);
      }
    } else if (choice < 72) {
      const int row = Pick(1, std::max(1, model_.Rows()));
      action = "select row " + std::to_string(row);
      runtime_.SetKeyCode(0);
      runtime_.SetListSelection(window_id_, kList, row);
      browse_.HandleNewSelection();
      // On an empty list the model keeps its highlight, since no row can be selected.
      if (model_.Rows() > 0) model_.highlight = row;
    } else if (choice < 82) {
      pending_name = FreshName();
      complete = Pick(0, 9) != 0;
      action = "insert " + pending_name + (complete ? "" : " (cancelled)");
      browse_.Ask(kRequestInsert);
      if (complete) {
        model_.Add(pending_name);
        // A completed insert reloads the page around the new record, as PageAt models.
        model_.PageAt(model_.Find(pending_name));
      }
    } else if (choice < 92) {
      // Skipping the step also skips its checks, because nothing is highlighted to change.
      if (model_.Count() == 0) continue;
      const std::string old = model_.sorted[model_.first + model_.highlight - 1];
      pending_name = FreshName();
      complete = Pick(0, 9) != 0;
      action = "change " + old + " to " + pending_name + (complete ? "" : " (cancelled)");
      browse_.Ask(kRequestChange);
      if (complete) {
        model_.Remove(old);
        model_.Add(pending_name);
        model_.PageAt(model_.Find(pending_name));
      }
    } else {
      if (model_.Count() == 0) continue;
      complete = true;
      action = "delete " + model_.sorted[model_.first + model_.highlight - 1];
      browse_.Ask(kRequestDelete);
      model_.Delete();
    }
    // Added after the action so a failure names the step and what it did.
    SCOPED_TRACE("step " + std::to_string(step) + ": " + action);
    ASSERT_EQ(Page(), model_.Page());
    ASSERT_EQ(browse_.CURRENTCHOICE, model_.highlight);
    ASSERT_LE(browse_.Rows(), kVisibleRows) << "the queue holds only the rows on screen";
  }
  // After the walk, the file's record count matches the model, and no error box appeared at any
  // point.
  EXPECT_EQ(Records(file_), model_.Count());
  EXPECT_TRUE(runtime_.MessageBoxesShown().empty());
}

}  // namespace
}  // namespace ordilan::testing
