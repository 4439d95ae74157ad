#pragma once
// ProcessManager: a view manager that processes every record of its view once, for a report or
// any other batch, and keeps a progress percentage while it reads. The report manager drives it:
// Reset before the first record, NextRecord for each following one, OnRecord (overridden by the
// procedure: print the record) in between.
//
// Progress is measured, in this order of preference, by the key value of VALUEFIELD through a step
// manager (STEPMGR, its bounds taken from the first and the last record of the order at Reset),
// by records read against the primary file's record count, or, when the file reports no count,
// by bytes read against its size. The percentage is what decimal arithmetic gives (PercentOf),
// counts as 100 above 100, and goes into the PERCENTILE variable; when it changes, the progress window
// shows it again: every control (the bar bound to PERCENTILE) and the text "N% Complete" in PTEXT.
//
// Child views: AddChild registers view managers read for every record of the parent view, depth
// first: after a parent record, child 1 is reset and read; each record of child k is followed by
// the records of child k+1 read for it; an exhausted child hands back to the one above it, and the
// parent's next record is read once child 1 is exhausted. A child's filter selects the records
// that belong to the current parent record (it reads the parent's record buffer). CHILDREAD tells
// which view gave the current record (0 the parent). Only parent records move the percentage.
//
// Ownership: CHILDREN is created by Init and released by Kill, which also kills each child view
// and the step manager; the views, the step manager, the query, the variables and the window are
// not owned. One thread: the UI thread of the window that shows the progress.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/browse/view_manager.h"
#include "ui/window_runtime.h"

namespace ordilan {

class QueryByExample;
class StepString;
class ValueRef;

class ProcessManager : public ViewManager {
 public:
  static constexpr std::uint8_t kMaxPercent = 100;
  static constexpr const char* kPercentSuffix = "% Complete";

  // `progress_text`: the control that shows "N% Complete" (0: none). `value_field`: the key field
  // the step manager measures (needed with a step manager). `percentile`: the progress variable,
  // set to 0 here (null: no progress is kept). Then the view manager's Init, whose level it returns.
  Level Init(ViewDesc& view, RelationManager& primary, std::int32_t progress_text,
             ValueRef* value_field, StepString* step_manager, std::uint8_t* percentile);
  // The window whose controls show the progress; until it is given, only the variable changes.
  void ShowProgressIn(WindowRuntime& runtime, WindowId window) {
    runtime_ = &runtime;
    window_ = window;
  }
  // Appends a child view, read for every record of the view added before it (or of the parent
  // view for the first). Not owned; Kill kills it.
  void AddChild(ViewManager& child);

  // Virtual slots: the view manager's, with Kill (6) and Reset (12) replaced, then four added.
  void Kill() override;
  using ViewManager::Reset;
  void Reset() override;
  // Reads the next record (a child's or the parent's); LevelBenign with a record, LevelNotify at
  // the end, LevelFatal on an error (shown through the primary file's manager).
  virtual Level NextRecord();
  // An empty hook for derived processes; the framework does not call it.
  virtual void SpareHook() {}
  // With a query whose form the user accepts, filters the view by it.
  virtual void ApplyQuery();
  // The step for the current record; a level other than LevelBenign ends the run (LevelFatal
  // cancels it, LevelNotify stops it quietly).
  virtual Level OnRecord() { return kLevelBenign; }

  // The percentage the counters give now, 0..100.
  std::uint8_t CurrentPercent() const;

  // Fields, in declaration order (after the view manager's).
  std::int32_t BYTESREAD = 0;
  std::int32_t FILESIZE = 0;
  std::uint8_t CHILDREAD = 0;
  std::unique_ptr<std::vector<ViewManager*>> CHILDREN;
  std::uint8_t* PERCENTILE = nullptr;
  std::int32_t PTEXT = 0;
  QueryByExample* QUERY = nullptr;
  std::int32_t RECORDSPROCESSED = 0;
  std::int32_t RECORDSTOPROCESS = 0;
  StepString* STEPMGR = nullptr;
  ValueRef* VALUEFIELD = nullptr;

 private:
  // Reads on down the child views; false when every child is exhausted (or on an error, `level`
  // then LevelFatal).
  bool NextChildRecord(Level& level);
  void SetStepBounds();
  void ShowPercent();

  WindowRuntime* runtime_ = nullptr;
  WindowId window_ = 0;
};

// The progress percentage of `part` of `whole` (whole > 0), truncated to a whole number: what the
// decimal arithmetic of the runtime gives for part / whole * 100, computed in integers.
std::int64_t PercentOf(std::int32_t part, std::int32_t whole);

}  // namespace ordilan
