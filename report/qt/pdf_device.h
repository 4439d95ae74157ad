#pragma once
// A page device that writes the report as a PDF file. Pages are rendered into memory and the file
// appears under its name only when the job ends, written through ReplaceFileContents (temporary
// file beside it, synced, renamed): a failed or aborted job, or a crash, never leaves a partial
// PDF under the final name, and an older file of that name stays as it was.
//
// One job per device at a time; the UI thread (QPdfWriter needs the QApplication's fonts).
#include <QBuffer>
#include <QByteArray>
#include <QPainter>
#include <QPdfWriter>
#include <memory>
#include <string>

#include "report/page_device.h"
#include "runtime/atomic_file.h"

namespace ordilan::qt {

class PdfPageDevice : public PageDevice {
 public:
  explicit PdfPageDevice(std::string path, FileReplaceSteps& steps = PosixFileReplaceSteps());
  ~PdfPageDevice() override;

  // Where relative image names of the report are looked up.
  void SetImageDirectory(const QString& directory) { image_directory_ = directory; }

  bool StartJob(const PageSetup& setup) override;
  bool OutputPage(const Page& page) override;
  bool EndJob() override;
  void AbortJob() override;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
  FileReplaceSteps& steps_;
  QString image_directory_;
  QByteArray bytes_;
  std::unique_ptr<QBuffer> buffer_;
  std::unique_ptr<QPdfWriter> writer_;
  std::unique_ptr<QPainter> painter_;
  int pages_ = 0;
};

// The page size a setup describes, for Qt's page layouts.
QPageSize PageSizeOf(const PageSetup& setup);

}  // namespace ordilan::qt
