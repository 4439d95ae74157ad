/*
 * Writes a report as a PDF held in memory. StartJob sets up a QBuffer over bytes_ and a QPdfWriter
 * on it, at 1000 dots per inch with zero margins. OutputPage begins the painter on the first page
 * and calls newPage before each later one, then paints. EndJob ends the painter and hands the
 * bytes to ReplaceFileContents. AbortJob clears all job state; it runs at the start of every job,
 * after every end and in the destructor, so a device can be used for one job after another.
 */
#include "report/qt/pdf_device.h"

#include <QPageLayout>

#include "report/qt/page_painter.h"

namespace ordilan::qt {

// Painter coordinates are report units.
constexpr int kReportDotsPerInch = 1000;

QPageSize PageSizeOf(const PageSetup& setup) {
  // The page is described upright; landscape is the layout's orientation.
  const int width = setup.landscape ? setup.height : setup.width;
  const int height = setup.landscape ? setup.width : setup.height;
  // ExactMatch keeps the size as given rather than snapping it to a nearby standard paper.
  return QPageSize(QSizeF(width / 1000.0, height / 1000.0), QPageSize::Inch, QString(),
                   QPageSize::ExactMatch);
}

PdfPageDevice::PdfPageDevice(std::string path, FileReplaceSteps& steps)
    : path_(std::move(path)), steps_(steps) {}

PdfPageDevice::~PdfPageDevice() { AbortJob(); }

bool PdfPageDevice::StartJob(const PageSetup& setup) {
  AbortJob();
  buffer_ = std::make_unique<QBuffer>(&bytes_);
  if (!buffer_->open(QIODevice::WriteOnly)) return false;
  writer_ = std::make_unique<QPdfWriter>(buffer_.get());
  writer_->setTitle(QString::fromStdString(setup.title));
  writer_->setCreator(QStringLiteral("Quessel organizer"));
  writer_->setResolution(kReportDotsPerInch);
  const QPageLayout layout(PageSizeOf(setup),
                           setup.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                           QMarginsF(0, 0, 0, 0));
  if (!writer_->setPageLayout(layout)) return false;
  pages_ = 0;
  return true;
}

bool PdfPageDevice::OutputPage(const Page& page) {
  if (!writer_) return false;
  // Beginning the painter opens the first page, so newPage is needed only between pages.
  if (pages_ == 0) {
    painter_ = std::make_unique<QPainter>();
    if (!painter_->begin(writer_.get())) return false;
  } else if (!writer_->newPage()) {
    return false;
  }
  PaintPage(*painter_, page, image_directory_);
  ++pages_;
  return true;
}

bool PdfPageDevice::EndJob() {
  // With no writer or no page printed, nothing is written, so a report without pages creates no
  // file.
  if (!writer_ || pages_ == 0) {
    AbortJob();
    return false;
  }
  // The painter is ended and the writer destroyed first, so the PDF is finished into the buffer
  // before its bytes are read.
  const bool ended = painter_->end();
  painter_.reset();
  writer_.reset();
  buffer_->close();
  // When ending the painter fails, ReplaceFileContents is never called and any existing file stays
  // untouched.
  const bool written =
      ended &&
      ReplaceFileContents(path_, std::string_view(bytes_.constData(), bytes_.size()), steps_);
  AbortJob();
  return written;
}

void PdfPageDevice::AbortJob() {
  if (painter_ && painter_->isActive()) painter_->end();
  painter_.reset();
  writer_.reset();
  buffer_.reset();
  bytes_.clear();
  pages_ = 0;
}

}  // namespace ordilan::qt
