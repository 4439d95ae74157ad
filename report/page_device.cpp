/*
 * Drives a PageDevice through one job: StartJob, then OutputPage for each page, then EndJob,
 * calling AbortJob after any step that fails. PageCollector just keeps the setup and the pages in
 * memory and flags each step.
 */
#include "report/page_device.h"

namespace ordilan {

bool PageCollector::StartJob(const PageSetup& setup) {
  setup_ = setup;
  pages_.clear();
  started_ = true;
  // Restarting clears the ended and aborted flags, so they describe only the current job.
  ended_ = aborted_ = false;
  return true;
}

bool PageCollector::OutputPage(const Page& page) {
  pages_.push_back(page);
  return true;
}

bool PageCollector::EndJob() {
  ended_ = true;
  return true;
}

void PageCollector::AbortJob() { aborted_ = true; }

bool SendPages(const PageSetup& setup, const std::vector<Page>& pages, PageDevice& device) {
  if (!device.StartJob(setup)) {
    device.AbortJob();
    return false;
  }
  for (const Page& page : pages) {
    if (!device.OutputPage(page)) {
      device.AbortJob();
      return false;
    }
  }
  if (!device.EndJob()) {
    device.AbortJob();
    return false;
  }
  return true;
}

}  // namespace ordilan
