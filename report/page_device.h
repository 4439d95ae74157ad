#pragma once
// Pages and the devices that take them. The report engine lays bands out into Pages and hands
// each finished page to a PageDevice: a printer, a PDF file (report/qt/) or, in tests, a list in
// memory. A device is used for one job at a time from the thread that runs the report:
//
//   StartJob (once, before the first page) -> OutputPage (per page) -> EndJob or AbortJob
//
// A device that fails any step returns false; the engine then stops sending pages and calls
// AbortJob, which must leave no partial output behind (no half-written file under its name).
#include <string>
#include <vector>

#include "report/display_list.h"

namespace ordilan {

// PageSetup::fields bits: which paper settings the report declares.
enum PaperField : unsigned {
  kPaperSizeField = 2,
  kPaperLengthField = 4,
  kPaperWidthField = 8,
};

// The host's paper codes the engine knows the size of.
enum PaperCode : int {
  kPaperLetter = 1,
  kPaperLegal = 5,
  kPaperA4 = 9,
  kPaperUserDefined = 256,
};

struct PageSetup {
  int width = 8500;  // report units, as the page is printed (after turning for landscape)
  int height = 11000;
  bool landscape = false;
  unsigned fields = 0;   // PaperField bits
  int paper = 0;         // host paper code, when kPaperSizeField
  int paper_length = 0;  // tenths of a millimetre, when kPaperLengthField
  int paper_width = 0;   // tenths of a millimetre, when kPaperWidthField
  std::string title{};   // the job's name
  friend bool operator==(const PageSetup&, const PageSetup&) = default;
};

// A band's drawing at its place on the page (report units); drawn clipped to its own size.
struct PlacedDrawing {
  int x = 0;
  int y = 0;
  DisplayList drawing{};
};

struct Page {
  int number = 0;  // 1 for the first page of the job
  int width = 0;
  int height = 0;
  std::vector<PlacedDrawing> drawings{};  // in drawing order
};

class PageDevice {
 public:
  virtual ~PageDevice() = default;
  [[nodiscard]] virtual bool StartJob(const PageSetup& setup) = 0;
  [[nodiscard]] virtual bool OutputPage(const Page& page) = 0;
  // Completes the output (a file appears under its final name only now).
  [[nodiscard]] virtual bool EndJob() = 0;
  virtual void AbortJob() = 0;
};

// Keeps the pages of a job in memory: for previews that print later, and for tests.
class PageCollector : public PageDevice {
 public:
  bool StartJob(const PageSetup& setup) override;
  bool OutputPage(const Page& page) override;
  bool EndJob() override;
  void AbortJob() override;

  const PageSetup& setup() const { return setup_; }
  const std::vector<Page>& pages() const { return pages_; }
  bool started() const { return started_; }
  bool ended() const { return ended_; }
  bool aborted() const { return aborted_; }

 private:
  PageSetup setup_{};
  std::vector<Page> pages_;
  bool started_ = false;
  bool ended_ = false;
  bool aborted_ = false;
};

// Sends already laid-out pages to `device` as one job; false when any step fails (the job is
// then aborted).
[[nodiscard]] bool SendPages(const PageSetup& setup, const std::vector<Page>& pages,
                             PageDevice& device);

}  // namespace ordilan
