// The browse list on the scripted runtime over a real FWF file: filling and sliding the page,
// the highlight rules at both ends, the thumb, reloads after changes, a hidden list, read errors.
#include "framework/browse/browse_manager.h"

#include <gtest/gtest.h>

#include <cstring>

#include "framework/browse/testing_browse_fixture.h"
#include "storage/dispatcher.h"
#include "ui/event_codes.h"

namespace ordilan::testing {
namespace {

using Names = std::vector<std::string>;

// Ten names already in sorted order; with the four-row page these tests show, they fill two and a
// half pages, so paging reaches both ends.
const Names kTen = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J"};

// Three records fit on one page, so the whole file sits in the list queue (FILELOADED 1). Every
// scroll event then moves only the highlight, held between row 1 and row 3.
TEST_F(BrowseTest, FewerRecordsThanThePageFillOnceAndScrollingOnlyMovesTheHighlight) {
  AddCompanies({"b", "A", "c"});
  InitBrowse();
  // The first fill sorts without regard to case, so the records added as b, A, c show as A, b, c.
  browse_.ResetOrdering(false);
  EXPECT_EQ(Page(), (Names{"A", "b", "c"}));
  EXPECT_EQ(browse_.CURRENTCHOICE, 1);
  EXPECT_EQ(browse_.FILELOADED, 1);
  EXPECT_EQ(browse_.HASTHUMB, 0) << "the scroll bar shows only on a full page";
  // On a whole-file list, page up and page down move the highlight a full page and clamp it to the
  // ends. Scroll down on row 3 leaves it on row 3.
  const struct {
    int event;
    int highlight;
  } steps[] = {{kEventScrollDown, 2},   {kEventScrollDown, 3}, {kEventScrollDown, 3},
               {kEventPageUp, 1},       {kEventPageDown, 3},   {kEventScrollTop, 1},
               {kEventScrollBottom, 3}, {kEventScrollUp, 2}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.event);
    browse_.HandleScroll(step.event);
    EXPECT_EQ(Page(), (Names{"A", "b", "c"}));
    EXPECT_EQ(browse_.CURRENTCHOICE, step.highlight);
    // The runtime's list control must show the same selected row as CURRENTCHOICE after every
    // event.
    EXPECT_EQ(runtime_.ListSelection(window_id_, kList), step.highlight);
  }
}

TEST_F(BrowseTest, PagingSlidesTheWindowAndNearTheEndMovesTheHighlightByTheShortfall) {
  AddCompanies(kTen);
  InitBrowse();
  browse_.ResetOrdering(false);
  EXPECT_EQ(Page(), (Names{"A", "B", "C", "D"}));
  EXPECT_EQ(browse_.FILELOADED, 0);
  const struct {
    int event;
    Names page;
    std::string highlighted;
  } steps[] = {
      {kEventPageDown, {"E", "F", "G", "H"}, "E"},
      {kEventPageDown, {"G", "H", "I", "J"}, "I"},  // two rows read: the highlight moves two
      {kEventPageDown, {"G", "H", "I", "J"}, "J"},  // nothing read: a whole page, clamped
      {kEventScrollUp, {"G", "H", "I", "J"}, "I"},
      {kEventPageUp, {"C", "D", "E", "F"}, "E"},
      {kEventPageUp, {"A", "B", "C", "D"}, "A"},  // two rows read, then clamped to row 1
      {kEventScrollDown, {"A", "B", "C", "D"}, "B"},
      {kEventPageUp, {"A", "B", "C", "D"}, "A"},  // page up at the top: row 1
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.highlighted);
    browse_.HandleScroll(step.event);
    EXPECT_EQ(Page(), step.page);
    EXPECT_EQ(Highlighted(), step.highlighted);
  }
}

// The first three scroll downs move the highlight from row 1 to row 4. The fourth, already on the
// last row, reads one record and slides the page to B-E with the highlight still on row 4.
// Scrolling up works the same way in mirror.
TEST_F(BrowseTest, ScrollingOneRowPastTheEdgeSlidesByOneRecord) {
  AddCompanies(kTen);
  InitBrowse();
  browse_.ResetOrdering(false);
  for (int i = 0; i < 4; ++i) browse_.HandleScroll(kEventScrollDown);
  EXPECT_EQ(Page(), (Names{"B", "C", "D", "E"}));
  EXPECT_EQ(Highlighted(), "E");
  for (int i = 0; i < 4; ++i) browse_.HandleScroll(kEventScrollUp);
  EXPECT_EQ(Page(), (Names{"A", "B", "C", "D"}));
  EXPECT_EQ(Highlighted(), "A");
}

// Without a step object, the thumb reads 0 on the first page and 100 on the last. The positions
// checked in between show 50, even one row below the top.
TEST_F(BrowseTest, EndsShowTheFirstAndLastPagesAndTheThumbFollows) {
  AddCompanies(kTen);
  InitBrowse();
  browse_.ResetOrdering(false);
  browse_.HandleScroll(kEventPageDown);
  EXPECT_EQ(Thumb(), 50) << "in the middle";
  EXPECT_EQ(browse_.HASTHUMB, 1);
  browse_.HandleScroll(kEventScrollBottom);
  EXPECT_EQ(Page(), (Names{"G", "H", "I", "J"}));
  EXPECT_EQ(browse_.CURRENTCHOICE, 4);
  EXPECT_EQ(Thumb(), 100);
  browse_.HandleScroll(kEventScrollTop);
  EXPECT_EQ(Page(), (Names{"A", "B", "C", "D"}));
  EXPECT_EQ(browse_.CURRENTCHOICE, 1);
  EXPECT_EQ(Thumb(), 0);
  browse_.HandleScroll(kEventScrollDown);
  EXPECT_EQ(Thumb(), 50);
}

// With no records the list stays empty, CURRENTCHOICE stays 0, and scroll events read nothing. A
// change is cancelled before any form is requested.
TEST_F(BrowseTest, AnEmptyFileGivesAnEmptyListWithoutAHighlight) {
  InitBrowse();
  browse_.ResetOrdering(false);
  EXPECT_EQ(browse_.Rows(), 0);
  EXPECT_EQ(browse_.CURRENTCHOICE, 0);
  for (int event : {kEventScrollDown, kEventPageDown, kEventScrollBottom}) {
    browse_.HandleScroll(event);
  }
  EXPECT_EQ(browse_.Rows(), 0);
  EXPECT_EQ(browse_.Ask(kRequestChange), kResponseCancelled) << "nothing to change";
  EXPECT_TRUE(window_.requests.empty());
}

TEST_F(BrowseTest, AChangeReloadsAroundTheRecordKeepingItsRowWithRetainRow) {
  // Both passes share one fixture; the end of each pass rebuilds the file and window so the next
  // pass starts over from ten new records.
  for (bool retain : {false, true}) {
    SCOPED_TRACE(retain ? "RETAINROW" : "to the top");
    AddCompanies(kTen);
    InitBrowse();
    browse_.RETAINROW = retain;
    browse_.ResetOrdering(false);
    browse_.HandleScroll(kEventScrollDown);
    browse_.HandleScroll(kEventScrollDown);
    ASSERT_EQ(Highlighted(), "C");
    // This callback stands in for the update form. The browse must have fetched the highlighted
    // record into the file buffer before calling it. Renaming C to Hx moves the record between H
    // and I.
    window_.update = [this](std::uint8_t request) {
      EXPECT_EQ(request, kRequestChange);
      EXPECT_EQ(GetTextField(file_, kCompany), "C") << "the highlighted record is in the buffer";
      SetTextField(file_, kCompany, "Hx");
      EXPECT_EQ(relations_.Update(false), kLevelBenign);
      return kResponseCompleted;
    };
    EXPECT_EQ(browse_.Ask(kRequestChange), kResponseCompleted);
    EXPECT_EQ(Highlighted(), "Hx");
    if (retain) {
      EXPECT_EQ(Page(), (Names{"G", "H", "Hx", "I"}));
      EXPECT_EQ(browse_.CURRENTCHOICE, 3);
    } else {
      EXPECT_EQ(Page(), (Names{"H", "Hx", "I", "J"})) << "filled backwards at the end";
      EXPECT_EQ(browse_.CURRENTCHOICE, 2);
    }
    // Tears down and re-creates the window, record buffer, manager and file so the next pass
    // starts empty.
    window_.Kill();
    ClearRecord(file_.layout, file_.record);
    ASSERT_EQ(manager_.Open(), kLevelBenign);
    Empty(file_);
    ASSERT_EQ(window_.Init(), kLevelBenign);
  }
}

TEST_F(BrowseTest, InsertAndDeleteReloadTheListAroundTheirRecord) {
  AddCompanies(kTen);
  InitBrowse();
  browse_.ResetOrdering(false);
  // For an insert, the form receives a cleared record. Any other request here is the delete of the
  // highlighted record.
  window_.update = [this](std::uint8_t request) {
    if (request == kRequestInsert) {
      EXPECT_EQ(GetTextField(file_, kCompany), "") << "a cleared record";
      SetTextField(file_, kCompany, "Ca");
      EXPECT_EQ(manager_.Insert(), kLevelBenign);
    } else {
      EXPECT_EQ(relations_.Delete(false), kLevelBenign);
    }
    return kResponseCompleted;
  };
  EXPECT_EQ(browse_.Ask(kRequestInsert), kResponseCompleted);
  // After the insert, the list reloads with Ca on top, because at least three records follow it.
  EXPECT_EQ(Page(), (Names{"Ca", "D", "E", "F"}));
  EXPECT_EQ(Highlighted(), "Ca");
  browse_.HandleScroll(kEventScrollDown);
  // The highlight is on D (row 2) when it is deleted. E, the next record, takes row 2, and G fills
  // the last row. The count is back to ten: ten, plus one insert, minus one delete.
  EXPECT_EQ(browse_.Ask(kRequestDelete), kResponseCompleted);
  EXPECT_EQ(Page(), (Names{"Ca", "E", "F", "G"}));
  EXPECT_EQ(Highlighted(), "E");
  EXPECT_EQ(Records(file_), 10);
}

TEST_F(BrowseTest, ACancelledFormRefreshesThePageInPlace) {
  AddCompanies(kTen);
  InitBrowse();
  browse_.ResetOrdering(false);
  browse_.HandleScroll(kEventPageDown);
  browse_.HandleScroll(kEventScrollDown);
  // A cancelled form still ends in a refresh, but the page and the highlight (F on row 2) come
  // back unchanged.
  window_.update = [](std::uint8_t) { return kResponseCancelled; };
  EXPECT_EQ(browse_.Ask(kRequestChange), kResponseCancelled);
  EXPECT_EQ(Page(), (Names{"E", "F", "G", "H"}));
  EXPECT_EQ(Highlighted(), "F");
}

TEST_F(BrowseTest, AHiddenListIsLoadedWhenItIsShownNotBefore) {
  AddCompanies(kTen);
  InitBrowse();
  runtime_.SetHidden(window_id_, kList, true);
  // Resetting a hidden list only marks the load as pending: nothing is read and no rows are added.
  browse_.ResetOrdering(true);
  EXPECT_EQ(browse_.LOADPENDING, 1);
  EXPECT_EQ(browse_.Rows(), 0);
  EXPECT_FALSE(browse_.NeedsRefresh()) << "still hidden";
  runtime_.SetHidden(window_id_, kList, false);
  // NeedsRefresh turns true only once the list is visible again, and RefreshAll then carries out
  // the pending load.
  EXPECT_TRUE(browse_.NeedsRefresh());
  window_.RefreshAll(false);
  EXPECT_EQ(browse_.LOADPENDING, 0);
  EXPECT_EQ(Page(), (Names{"A", "B", "C", "D"}));
  // With ACTIVEINVISIBLE set, a reset while the list is hidden fills it at once instead of marking
  // a pending load.
  browse_.ACTIVEINVISIBLE = 1;
  runtime_.SetHidden(window_id_, kList, true);
  browse_.HandleScroll(kEventScrollBottom);
  browse_.ResetOrdering(true);
  EXPECT_EQ(browse_.LOADPENDING, 0) << "ACTIVEINVISIBLE fills a hidden list";
}

TEST_F(BrowseTest, ThumbDragsWithoutAStepObjectPageOrJump) {
  AddCompanies(kTen);
  InitBrowse();
  browse_.ResetOrdering(false);
  // Window start-up queues these three events. Draining them first means the next Accept returns
  // only what the thumb drag posted.
  for (int opening : {kEventOpenWindow, kEventGainFocus, kEventSized}) {
    ASSERT_EQ(runtime_.Accept(window_id_).code, opening);
  }
  // When the list holds only part of the file and has no step object, a drag moves nothing itself
  // and posts a list event. A thumb of 1 or less posts top, 100 posts bottom, below 50 posts page
  // up, above 50 posts page down, and exactly 50 posts nothing.
  const struct {
    int thumb;
    int posted;  // the list event the drag posts; 0 none
  } drags[] = {{0, kEventScrollTop}, {1, kEventScrollTop}, {100, kEventScrollBottom},
               {30, kEventPageUp},   {70, kEventPageDown}, {50, 0}};
  for (const auto& drag : drags) {
    SCOPED_TRACE(drag.thumb);
    runtime_.SetListThumb(window_id_, kList, drag.thumb);
    browse_.DragThumb();
    if (drag.posted != 0) {
      EXPECT_EQ(runtime_.Accept(window_id_), (Event{drag.posted, kList}));
    }
  }
}

// With the whole file loaded, the drag sets the highlight straight from the thumb: 70 percent of 3
// rows truncates to row 2.
TEST_F(BrowseTest, ThumbDragOnAWholeFileMovesTheHighlight) {
  AddCompanies({"A", "B", "C"});
  InitBrowse();
  browse_.ResetOrdering(false);
  runtime_.SetListThumb(window_id_, kList, 70);
  browse_.DragThumb();
  EXPECT_EQ(browse_.CURRENTCHOICE, 2);  // 70 * 3 / 100
}

// A step object maps key values to thumb percentages. The drag finds the first record at or after
// the value for 78. The thumb is then reset to that record's own percentage rather than left at
// 78.
TEST_F(BrowseTest, ThumbWithAStepObjectPlacesAndJumpsByKeyValue) {
  AddCompanies({"ALBERT", "BANK", "MILLER", "SMITH", "STONE", "WOLF", "YORK", "ZED"});
  StepString step;
  step.Init(kStepLetters | kStepDigits, kStepSurnameTable);
  InitBrowse(&step);
  browse_.ResetOrdering(false);
  EXPECT_EQ(Thumb(), 2) << "ALBERT";
  runtime_.SetListThumb(window_id_, kList, 78);
  browse_.DragThumb();
  EXPECT_EQ(Highlighted(), "SMITH") << "the first record at or after the value of step 78";
  EXPECT_EQ(Thumb(), step.PercentFor("SMITH"));
  step.Kill();
}

// A run-time table takes its bounds from the first and last records of the order. Here ROOT
// becomes SM, the start all three names share.
TEST_F(BrowseTest, ARunTimeStepObjectGetsTheBoundsOfTheOrder) {
  AddCompanies({"SMITH", "SMYTHE", "SMALL"});
  StepString step;
  step.Init(kStepLetters | kStepDigits, kStepRunTimeTable);
  InitBrowse(&step);
  browse_.ResetOrdering(false);
  EXPECT_EQ(step.ROOT, "SM");
  EXPECT_EQ(step.PercentFor("SMALL"), 1);
  EXPECT_EQ(step.ValueFor(100).substr(0, 3), "SMY") << "the last record's value is the top";
  step.Kill();
}

TEST_F(BrowseTest, AReadErrorEndsTheFetchWithMessage1AndLeavesAUsableList) {
  AddCompanies(kTen);
  InitBrowse();
  browse_.ResetOrdering(false);
  browse_.HandleScroll(kEventScrollDown);
  // Closing the file under the list makes the next read fail. The queued OK answers the error box
  // the browse shows.
  ordilan::Close(file_);
  runtime_.QueueAnswer(kButtonOk);
  browse_.HandleScroll(kEventPageDown);
  EXPECT_EQ(BoxTitles(), (Names{"Record Retrieval Error"}));
  EXPECT_EQ(browse_.Rows(), 4) << "the rows shown stay";
  ordilan::Open(file_, kReadWrite | kDenyNone);
  // After the file is reopened, a forced reset rebuilds the list, so it reaches the last page
  // normally.
  browse_.ResetOrdering(true);
  browse_.HandleScroll(kEventScrollBottom);
  EXPECT_EQ(Page(), (Names{"G", "H", "I", "J"}));
}

// Records deleted directly in the file, while their rows were still shown, do not stop page down.
// It reads after them and shows E-H with no error box.
TEST_F(BrowseTest, RowsOfRecordsDeletedElsewhereAreDroppedWhenTheWindowSlides) {
  AddCompanies(kTen);
  InitBrowse();
  browse_.ResetOrdering(false);
  for (const char* company : {"D", "C"}) {  // the last two rows, behind the list's back
    SetTextField(file_, kCompany, company);
    Get(file_, Key(kKeyCompany));
    ASSERT_EQ(ErrorCode(), 0);
    Delete(file_);
  }
  browse_.HandleScroll(kEventPageDown);
  EXPECT_EQ(Page(), (Names{"E", "F", "G", "H"}));
  EXPECT_TRUE(runtime_.MessageBoxesShown().empty());
}

TEST_F(BrowseTest, ToolbarNavigationMapsToTheListsScrollEvents) {
  AddCompanies(kTen);
  InitBrowse();
  browse_.ResetOrdering(false);
  const struct {
    std::int32_t request;
    std::string highlighted;
  } steps[] = {{kToolbarDown, "B"},   {kToolbarPageDown, "F"}, {kToolbarUp, "E"},
               {kToolbarPageUp, "A"}, {kToolbarBottom, "J"},   {kToolbarTop, "A"},
               {kToolbarLocate, "A"}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.request);
    browse_.HandleToolbarScroll(step.request);
    EXPECT_EQ(Highlighted(), step.highlighted);
  }
}

TEST_F(BrowseTest, StartAtCurrentBeginsTheFirstPageAtTheRecordInTheBuffer) {
  AddCompanies(kTen);
  InitBrowse();
  // STARTATCURRENT begins the first page at the record matching the buffer. The lower-case e still
  // finds E, so the key lookup ignores case.
  browse_.STARTATCURRENT = 1;
  SetTextField(file_, kCompany, "e");
  browse_.ResetOrdering(false);
  EXPECT_EQ(Page(), (Names{"E", "F", "G", "H"}));
  EXPECT_EQ(Highlighted(), "E");
}

TEST_F(BrowseTest, AllowUnfilledLeavesAPageThatRanIntoTheEndShort) {
  for (bool allow : {false, true}) {
    SCOPED_TRACE(allow);
    AddCompanies(kTen);
    InitBrowse();
    browse_.ALLOWUNFILLED = allow;
    browse_.STARTATCURRENT = 1;
    SetTextField(file_, kCompany, "I");
    browse_.ResetOrdering(false);
    EXPECT_EQ(Page(), (allow ? Names{"I", "J"} : Names{"G", "H", "I", "J"}));
    EXPECT_EQ(Highlighted(), "I");
    window_.Kill();
    ASSERT_EQ(manager_.Open(), kLevelBenign);
    Empty(file_);
    ASSERT_EQ(window_.Init(), kLevelBenign);
  }
}

TEST_F(BrowseTest, AChangedResetFieldReloadsTheList) {
  AddCompanies(kTen);
  InitBrowse();
  char watched[4] = "one";
  // Registers a watched variable. ResetOrdering reloads only when its value differs from the value
  // stored at the last reset.
  browse_.AddResetField(MakeValueRef(TypeCode::kString, watched, 3));
  browse_.ResetOrdering(false);
  browse_.HandleScroll(kEventScrollDown);
  browse_.DefineFilter("DAT:COMPANY <> 'B'");  // not installed until a reset
  browse_.ResetOrdering(false);
  EXPECT_EQ(Page(), (Names{"A", "B", "C", "D"})) << "nothing changed: no reload";
  std::memcpy(watched, "two", 3);
  browse_.ResetOrdering(false);
  // The reload starts from B, the highlighted row. The filter installed with it drops B, so the
  // page begins at C.
  EXPECT_EQ(Page(), (Names{"C", "D", "E", "F"})) << "reloaded from the highlighted row";
  EXPECT_FALSE(browse_.InstallRange()) << "the new value was stored";
}

TEST_F(BrowseTest, ASortOrderWithoutAKeyShowsRecordOrder) {
  AddCompanies({"d", "B", "a", "C", "f", "E"});
  // A sort order with no key reads records in the order they were added.
  ASSERT_EQ(browse_.Init(kList, queue_, 3, view_, relations_, window_), kLevelBenign);
  browse_.AddOrdering(nullptr, nullptr);
  browse_.RegisterColumn(1, file_.FieldValue(kCompany));
  browse_.ASKPROCEDURE = 1;
  browse_.ResetOrdering(false);
  EXPECT_EQ(Page(), (Names{"d", "B", "a", "C"}));
  browse_.HandleScroll(kEventPageDown);
  EXPECT_EQ(Page(), (Names{"a", "C", "f", "E"}));
  window_.update = [this](std::uint8_t) {
    SetDataText(file_, kCompany, "new");
    EXPECT_EQ(manager_.Insert(), kLevelBenign);
    return std::uint8_t{kResponseCompleted};
  };
  browse_.Ask(kRequestInsert);
  // The new record goes to the end of the file, so the reload fills backwards and leaves it on the
  // last row.
  EXPECT_EQ(Page(), (Names{"C", "f", "E", "new"}));
  EXPECT_EQ(Highlighted(), "new");
  browse_.HandleScroll(kEventScrollTop);
  EXPECT_EQ(Page(), (Names{"d", "B", "a", "C"}));
}

TEST_F(BrowseTest, ChangingARecordDeletedElsewhereShowsMessage1AndDropsItsRow) {
  AddCompanies(kTen);
  InitBrowse();
  browse_.ResetOrdering(false);
  browse_.HandleScroll(kEventScrollDown);
  // B, the highlighted record, is deleted directly in the file. The change request then cannot
  // read it back, so it shows the error box, asks for no form, and drops B's row from the page.
  SetDataText(file_, kCompany, "B");
  Get(file_, Key(kKeyCompany));
  ASSERT_EQ(ErrorCode(), 0);
  Delete(file_);
  runtime_.QueueAnswer(kButtonOk);
  EXPECT_EQ(browse_.Ask(kRequestChange), kResponseCancelled);
  EXPECT_EQ(BoxTitles(), (Names{"Record Retrieval Error"}));
  EXPECT_TRUE(window_.requests.empty()) << "no form for a record that is gone";
  EXPECT_EQ(Page(), (Names{"A", "C", "D", "E"}));
}

TEST_F(BrowseTest, QuickScanIsOnOnlyDuringMultiRowFetches) {
  AddCompanies(kTen);
  InitBrowse();
  browse_.QUICKSCAN = 1;
  browse_.ResetOrdering(false);
  // Clearing the calls the first fill made means only the page down's calls are counted.
  relations_.quick_scans.clear();
  browse_.HandleScroll(kEventPageDown);
  EXPECT_EQ(Page(), (Names{"E", "F", "G", "H"}));
  // Quick scan is switched on for the four-row fetch and off after it.
  EXPECT_EQ(relations_.quick_scans, (std::vector<bool>{true, false}));
  relations_.quick_scans.clear();
  // Three of these moves stay inside E-H and read nothing. The fourth reads a single row (I), and
  // a single-row read uses no quick scan.
  browse_.HandleScroll(kEventScrollDown);
  browse_.HandleScroll(kEventScrollDown);
  browse_.HandleScroll(kEventScrollDown);
  browse_.HandleScroll(kEventScrollDown);
  EXPECT_EQ(Highlighted(), "I");
  EXPECT_TRUE(relations_.quick_scans.empty()) << "not for a single row";
}

TEST_F(BrowseTest, EachPageIsReadInOneReadBatchThatEndsBeforeTheListIsShown) {
  AddCompanies(kTen);
  InitBrowse();
  std::vector<std::size_t> open_per_row;
  // Runs for every row added to the list and notes how many read batches are open at that moment.
  browse_.on_row = [&] { open_per_row.push_back(OpenReadBatches()); };
  const struct {
    const char* action;
    std::function<void()> run;
  } actions[] = {
      {"first page", [&] { browse_.ResetOrdering(false); }},
      {"page down", [&] { browse_.HandleScroll(kEventPageDown); }},
      {"page up", [&] { browse_.HandleScroll(kEventPageUp); }},
      {"to the end", [&] { browse_.HandleScroll(kEventScrollBottom); }},
      {"one row past the top",
       [&] {
         // The jump from the last page reads A-D. The scroll up at row 1 then finds nothing before
         // A.
         browse_.HandleScroll(kEventScrollTop);
         browse_.HandleScroll(kEventScrollUp);
       }},
      {"reload", [&] { browse_.ResetOrdering(true); }},
  };
  for (const auto& action : actions) {
    SCOPED_TRACE(action.action);
    open_per_row.clear();
    action.run();
    EXPECT_FALSE(open_per_row.empty());
    // Each row must be read inside an open batch, and no batch may remain open once the action
    // returns.
    for (std::size_t open : open_per_row) EXPECT_GE(open, 1u);
    EXPECT_EQ(OpenReadBatches(), 0u);
  }
}

}  // namespace
}  // namespace ordilan::testing
