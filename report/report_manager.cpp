/*
 * Drives a report run from the timer of a progress window. Each timer event reads and prints
 * records in batches sized to fit the time slice. The close event shows the collected preview
 * pages, prints them on request and closes the report. StartReport must run before any record is
 * processed, either from OnOpened or from the first timer event when DEFEROPENREPORT is set;
 * OPENFAILED then blocks further timer work. stopped_ turns every timer event after the end into a
 * no-op, because a timer event may already be queued when the close is posted.
 */
#include "report/report_manager.h"

#include <unistd.h>

#include <algorithm>

#include "runtime/dates.h"
#include "runtime/decimal.h"
#include "ui/event_codes.h"

namespace ordilan {
namespace {

// One day in hundredths of a second: 8,640,000.
constexpr std::int32_t kClockDay = 24 * 60 * 60 * 100;

std::int32_t Now() { return TimeNow(); }

}  // namespace

// A negative difference means midnight was passed. For example, start 8639990 and now 10 give
// -8639980 + 8640000 = 20.
std::int32_t ClockElapsed(std::int32_t start, std::int32_t now) {
  const std::int32_t elapsed = now - start;
  return elapsed < 0 ? elapsed + kClockDay : elapsed;
}

ReportManager::~ReportManager() { DropPreviewPages(); }

void ReportManager::Init(ProcessManager& process, PrintPreview* preview, ReportObject& report) {
  PROCESS = &process;
  REPORT = &report;
  PREVIEW = preview;
  if (PREVIEW != nullptr) {
    // The queue is created before PREVIEW->Init, so the preview receives a vector that stays alive
    // until Kill resets it.
    PREVIEWQUEUE = std::make_unique<std::vector<std::string>>();
    PREVIEW->Init(*PREVIEWQUEUE);
  }
  RECORDSPERCYCLE = 1;
  TIMESLICE = kDefaultTimeSlice;
}

Level ReportManager::Kill() {
  // A second Kill does nothing more and only returns notify.
  if (DEAD != 0) return kLevelNotify;
  DropPreviewPages();
  // The files are unlinked before the queue is released, because their names are held in that
  // queue.
  PREVIEWQUEUE.reset();
  if (PREVIEW != nullptr) PREVIEW->Kill();
  if (PROCESS != nullptr) PROCESS->Kill();
  RestoreCursor();
  return WindowManager::Kill();
}

void ReportManager::EventLoop() {
  if (DEAD != 0) return;
  if (PROCESS != nullptr) PROCESS->ShowProgressIn(Runtime(), Window());
  if (DEFERWINDOW != 0) {
    if (WAITCURSOR != 0) ShowWaitCursor();
    // STARTTIME is the point from which OnTimer counts DEFERWINDOW's seconds while the window
    // stays hidden.
    STARTTIME = Now();
    Runtime().SetWindowHidden(Window(), true);
  }
  WindowManager::EventLoop();
  RestoreCursor();
}

void ReportManager::OnOpened() {
  WindowManager::OnOpened();
  if (DEFEROPENREPORT == 0) (void)StartReport();
}

Level ReportManager::StartReport() {
  PROCESS->Reset();
  const Level first = Next();
  // Cleared before anything else, so that OnTimer never starts the report a second time.
  DEFEROPENREPORT = 0;
  // When the first read fails, Next has already posted the close with its response; NoRecords only
  // adds OPENFAILED and the message.
  if (first != kLevelBenign) return NoRecords();
  OPENFAILED = 0;
  if (REPORT->Open() != 0) {
    // A report that cannot be opened prints nothing: the run ends as if it had failed.
    OPENFAILED = 1;
    RESPONSE = kResponseCancelled;
    PostClose();
    return kLevelFatal;
  }
  if (PREVIEW != nullptr)
    REPORT->SetPreviewPages(&preview_pages_, PREVIEWQUEUE.get(), &page_files_);
  return kLevelBenign;
}

Level ReportManager::NoRecords() {
  OPENFAILED = 1;
  return ERRORS != nullptr ? ERRORS->Throw(kMessageNoRecords) : kLevelNotify;
}

Level ReportManager::Next() {
  const Level level = PROCESS->NextRecord();
  if (level == kLevelBenign) return kLevelBenign;
  // Notify after at least one record is the normal end of the records. Notify with none processed
  // falls through and is treated as cancelled.
  if (level == kLevelNotify && PROCESS->RECORDSPROCESSED > 0) {
    RESPONSE = kResponseCompleted;
    PostClose();
    return kLevelNotify;
  }
  RESPONSE = kResponseCancelled;
  PostClose();
  return kLevelFatal;
}

Level ReportManager::OnWindowEvent() {
  if (CurrentEvent().code != kEventTimer) return WindowManager::OnWindowEvent();
  return OnTimer();
}

void ReportManager::StopRun(bool cancel) {
  Runtime().SetTimer(Window(), 0);
  stopped_ = true;
  if (cancel) CloseWithResponse(kResponseCancelled);
}

Level ReportManager::OnTimer() {
  // Once the run has stopped, queued timer events, including those that arrive during the modal
  // preview, return at once.
  if (stopped_) return kLevelNotify;
  if (DEFEROPENREPORT != 0) (void)StartReport();
  if (OPENFAILED != 0) return kLevelFatal;
  const std::int32_t start = PROCESS->RECORDSPROCESSED;
  const std::int32_t t0 = Now();
  // DEFERWINDOW seconds times 100 gives hundredths. With 2, the window is shown at the first event
  // that starts more than 200 after STARTTIME.
  if (DEFERWINDOW != 0 && DEFERWINDOW * 100 < ClockElapsed(STARTTIME, t0)) {
    Runtime().SetWindowHidden(Window(), false);
    DEFERWINDOW = 0;
  }
  {
    // One time slice's records are one run of reads; it ends with the slice, before the event loop
    // turns again.
    const ReadBatch batch = PROCESS->ReadingRun();
    for (;;) {
      // The count starts from this event's first record. After the size doubles from 1 to 2, only
      // one more record is read, then two more for 4, and so on.
      while (PROCESS->RECORDSPROCESSED - start < RECORDSPERCYCLE) {
        const Level level = PROCESS->OnRecord();
        if (level == kLevelFatal || REPORT->aborted()) {
          StopRun(true);
          return kLevelNotify;
        }
        // Notify ends the event without calling Next, so the same record is tried again on the
        // next timer event.
        if (level == kLevelNotify) return kLevelNotify;
        if (Next() != kLevelBenign) {
          StopRun(false);
          return kLevelNotify;
        }
      }
      const std::int32_t elapsed = ClockElapsed(t0, Now());
      // With a slice of 100, the size doubles while the event has used under 80 hundredths.
      if (elapsed * 5 < TIMESLICE * 4)
        RECORDSPERCYCLE = std::min(RECORDSPERCYCLE * 2, kMaxRecordsPerCycle);
      // The event stops once half the slice is used. Over 150 % of the slice halves the size, but
      // a size of 1 is left alone.
      if (elapsed * 2 >= TIMESLICE) {
        if (elapsed * 2 > TIMESLICE * 3 && RECORDSPERCYCLE > 1) {
          RECORDSPERCYCLE = static_cast<std::int32_t>(
              Decimal::FromInt64(RECORDSPERCYCLE).Multiply(Decimal::FromText("0.5")).ToInt64());
        }
        break;
      }
    }
  }
  return WindowManager::OnWindowEvent();
}

Level ReportManager::OnAccepted() {
  // The query is applied before the base handling of the accepted event, so the filter is in place
  // before the records are read.
  if (QUERYCONTROL != 0 && CurrentEvent().control == QUERYCONTROL) PROCESS->ApplyQuery();
  const Level level = WindowManager::OnAccepted();
  if (BUTTONS) {
    for (const ButtonResponse& button : *BUTTONS) {
      // The button closes the window: nothing more is printed, even by a queued timer event.
      if (button.CONTROL == CurrentEvent().control) StopRun(false);
    }
  }
  return level;
}

Level ReportManager::OnCloseEvent() {
  if (WAITCURSOR != 0) ShowWaitCursor();
  if (KEEPVISIBLE == 0) Runtime().SetWindowHidden(Window(), true);
  // Set before ShowPages, so a timer event delivered while the preview is open prints nothing.
  stopped_ = true;
  ShowPages();
  // A close that fails turns even a completed run into a cancelled one.
  if (REPORT != nullptr && REPORT->Close() != 0) RESPONSE = kResponseCancelled;
  DropPreviewPages();
  return kLevelBenign;
}

void ReportManager::ShowPages() {
  if (PREVIEW == nullptr || !PREVIEWQUEUE) return;
  if (RESPONSE == kResponseCompleted && REPORT != nullptr) {
    // The last page is ended before the preview, so every page is in the queue when Display reads
    // the files.
    if (REPORT->EndPage() != 0) RESPONSE = kResponseCancelled;
    // With SKIPPREVIEW the pages are printed without being shown.
    bool print = SKIPPREVIEW != 0;
    if (!print && RESPONSE == kResponseCompleted) {
      // The user chooses with the ordinary cursor.
      RestoreCursor();
      print = PREVIEW->Display(*PREVIEWQUEUE, ZOOM);
      if (WAITCURSOR != 0) ShowWaitCursor();
    }
    // FlushPreview prints the pages held in memory, and a failure cancels the run.
    if (print && RESPONSE == kResponseCompleted && REPORT->FlushPreview() != 0) {
      RESPONSE = kResponseCancelled;
    }
  }
  // The page files are dropped whatever the choice was, including when nothing was shown.
  DropPreviewPages();
}

void ReportManager::DropPreviewPages() {
  if (PREVIEWQUEUE) {
    // Errors from unlink are ignored, so a file that is already gone does no harm.
    for (const std::string& name : *PREVIEWQUEUE) unlink(name.c_str());
    PREVIEWQUEUE->clear();
  }
  preview_pages_.clear();
}

void ReportManager::ShowWaitCursor() {
  // Only the first replaced cursor is kept, so RestoreCursor gives back the cursor from before the
  // run, not the wait cursor.
  if (replaced_cursor_) return;
  replaced_cursor_ = Runtime().SetCursor(CursorKind::kWait);
}

void ReportManager::RestoreCursor() {
  if (!replaced_cursor_) return;
  Runtime().SetCursor(*replaced_cursor_);
  replaced_cursor_.reset();
}

}  // namespace ordilan
