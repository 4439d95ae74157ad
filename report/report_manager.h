#pragma once
// ReportManager: the window manager of a report's progress window. On the window's timer events it
// has its process manager read and print records in batches, sizing each batch so that one timer
// event's work takes about TIMESLICE:
//   - the batch size RECORDSPERCYCLE starts at 1 and doubles after a batch that took under 80 % of
//     the slice; while a timer event has used under half the slice it runs another batch;
//   - after an event that took over 150 % of the slice the batch size is halved (never below 1).
// Time is the runtime's clock (CurrentClock) in hundredths of a second; a run across midnight
// counts on past it.
//
// A procedure: derive, override Init to set REQUEST, run the base Init, open the progress window
// with a window timer and hand it over (SetWindow), initialise the process manager and then this
// manager (Init(process, preview, report)); Run. The run:
//   open window   -> StartReport unless DEFEROPENREPORT (then the first timer event starts it):
//                    the process is reset and the first record read; none -> NoRecords (message
//                    22, OPENFAILED, the window closes, ResponseCancelled)
//   timer events  -> batches of OnRecord + Next; the end of the records posts close window with
//                    ResponseCompleted; a fatal level of OnRecord or Next closes the window with
//                    ResponseCancelled; either stops the timer
//   close window  -> ShowPages (with a preview: show the pages and print them if the user says
//                    so), then the report is closed (its last page printed)
// DEFERWINDOW keeps the window hidden for that many seconds after the start (shown at the first
// timer event after them); WAITCURSOR shows the busy cursor meanwhile and while closing;
// KEEPVISIBLE leaves the window shown at the end.
//
// A button registered with AddButton (the progress window's Cancel) stops the timer when pressed,
// so no record is printed after it even when a timer event was already queued. A printer that
// fails (the report aborted, or closing it fails) ends the run with ResponseCancelled.
//
// With a preview, the report's pages are collected instead of printed: as page files (named in
// PREVIEWQUEUE, removed again when the run is over) for the preview to show, and in memory for
// printing them if the user chooses to (or at once with SKIPPREVIEW).
//
// Ownership: PREVIEWQUEUE and the collected pages are created by Init and released by Kill. The
// process manager, the preview and the report are not owned; Kill kills the process manager and
// the preview. One thread: the UI thread of the progress window.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/data/message_ids.h"
#include "framework/window/window_manager.h"
#include "report/placeable_metafile.h"
#include "report/print_preview.h"
#include "report/process_manager.h"
#include "report/report_object.h"

namespace ordilan {

class ReportManager : public WindowManager {
 public:
  static constexpr std::uint16_t kDefaultTimeSlice = 100;
  // RECORDSPERCYCLE stops doubling here, far beyond what one slice can print.
  static constexpr std::int32_t kMaxRecordsPerCycle = 1 << 30;

  explicit ReportManager(WindowRuntime& runtime) : WindowManager(runtime) {}
  ~ReportManager() override;

  using WindowManager::Init;
  // Stores the parts; with a preview, creates PREVIEWQUEUE and lets the preview set itself up.
  // RECORDSPERCYCLE = 1, TIMESLICE = 100.
  void Init(ProcessManager& process, PrintPreview* preview, ReportObject& report);

  // Virtual slots: the window manager's, with 0, 2, 3, 12, 14 and 20 overridden, then four added.
  void EventLoop() override;
  Level Kill() override;
  void OnOpened() override;
  Level OnAccepted() override;
  Level OnCloseEvent() override;
  Level OnWindowEvent() override;
  // With a preview and a completed run: ends the page, shows the pages (or, with SKIPPREVIEW,
  // prints them at once) and prints them if the preview says so; then drops the page files.
  virtual void ShowPages();
  // Reads the next record: LevelBenign; LevelNotify at the end after at least one record
  // (ResponseCompleted, close posted); LevelFatal at the end without records or on an error
  // (ResponseCancelled, close posted).
  virtual Level Next();
  // Resets the process, reads the first record and opens the report.
  virtual Level StartReport();
  // Message 22 "No Records"; OPENFAILED = 1.
  virtual Level NoRecords();

  // Fields, in declaration order (after the window manager's).
  std::uint8_t DEFEROPENREPORT = 0;
  std::uint16_t DEFERWINDOW = 0;
  std::uint8_t KEEPVISIBLE = 0;
  std::uint8_t OPENFAILED = 0;
  PrintPreview* PREVIEW = nullptr;
  std::unique_ptr<std::vector<std::string>> PREVIEWQUEUE;
  ProcessManager* PROCESS = nullptr;
  std::int32_t RECORDSPERCYCLE = 0;
  std::int32_t QUERYCONTROL = 0;
  ReportObject* REPORT = nullptr;
  std::uint8_t SKIPPREVIEW = 0;
  std::int32_t STARTTIME = 0;
  std::uint16_t TIMESLICE = 0;
  std::uint8_t WAITCURSOR = 0;
  std::int16_t ZOOM = kZoomWholePage;

 private:
  Level OnTimer();
  // Ends the run from inside a timer event: the timer stops, and with `close` the window closes
  // with ResponseCancelled.
  void StopRun(bool cancel);
  void ShowWaitCursor();
  void RestoreCursor();
  // Removes the collected page files and pages.
  void DropPreviewPages();

  std::vector<Page> preview_pages_;
  PreviewPageFiles page_files_;
  std::optional<CursorKind> replaced_cursor_;
  bool stopped_ = false;  // the run is over: timer events do nothing more
};

// Hundredths of a second from `start` to `now`, both clock values of one day (CLOCK), counting
// on across midnight.
std::int32_t ClockElapsed(std::int32_t start, std::int32_t now);

}  // namespace ordilan
