/*
 * Prints report pages on a QPrinter and lists the system's printers for the printer choice. A job
 * is StartJob, then OutputPage once per page, then EndJob. AbortJob drops a job part way, and both
 * StartJob and the destructor call it so that no painter is left open. The painter is created on
 * the first page because beginning to paint on a printer starts the job; later pages use newPage
 * instead. Report units are thousandths of an inch, both for painting and for the paper sizes read
 * from QPrinterInfo.
 */
#include "report/qt/printer_device.h"

#include <QPageLayout>
#include <QPrinterInfo>

#include "report/qt/page_painter.h"
#include "report/qt/pdf_device.h"

namespace ordilan::qt {
namespace {

// The system's printers have no driver or port in our sense; these stand in so that a choice
// from them is complete.
constexpr const char* kSystemDriver = "system";
constexpr const char* kSystemPort = "default";

PrinterEntry EntryOf(const QPrinterInfo& info) {
  // The printer name goes into the device field, which is what PrinterSettings looks up again.
  return {info.printerName().toStdString(), kSystemDriver, kSystemPort};
}

}  // namespace

PrinterPageDevice::PrinterPageDevice(const std::string& printer_name)
    : printer_(QPrinter::HighResolution) {
  // An empty name keeps the printer QPrinter picks by itself, the system default.
  if (!printer_name.empty()) printer_.setPrinterName(QString::fromStdString(printer_name));
}

PrinterPageDevice::~PrinterPageDevice() { AbortJob(); }

void PrinterPageDevice::SetOutputFile(const QString& path) {
  printer_.setOutputFormat(QPrinter::PdfFormat);
  printer_.setOutputFileName(path);
}

bool PrinterPageDevice::StartJob(const PageSetup& setup) {
  // An unfinished earlier job is aborted first, so one device can run several jobs in turn.
  AbortJob();
  printer_.setDocName(QString::fromStdString(setup.title));
  // Full page with zero margins puts the origin at the corner of the paper. Report coordinates are
  // therefore not shifted by the printable margin.
  printer_.setFullPage(true);
  const QPageLayout layout(PageSizeOf(setup),
                           setup.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                           QMarginsF(0, 0, 0, 0));
  if (!printer_.setPageLayout(layout) || !printer_.isValid()) return false;
  pages_ = 0;
  return true;
}

bool PrinterPageDevice::OutputPage(const Page& page) {
  // Only the first page begins the painter. A begin that fails makes the page fail without
  // painting.
  if (pages_ == 0) {
    painter_ = std::make_unique<QPainter>();
    if (!painter_->begin(&printer_)) return false;
  } else if (!printer_.newPage()) {
    return false;
  }
  // The printer's own resolution, scaled to report units.
  painter_->resetTransform();
  // The transform is reset before scaling so that the scale does not compound from page to page.
  // At 1200 dpi, one thousandth of an inch becomes 1.2 device pixels.
  painter_->scale(printer_.logicalDpiX() / 1000.0, printer_.logicalDpiY() / 1000.0);
  PaintPage(*painter_, page, image_directory_);
  ++pages_;
  return printer_.printerState() != QPrinter::Error;
}

bool PrinterPageDevice::EndJob() {
  if (!painter_) return false;
  // The painter is dropped even when end fails, so the next StartJob starts clean.
  const bool ended = painter_->end();
  painter_.reset();
  return ended && printer_.printerState() != QPrinter::Error;
}

void PrinterPageDevice::AbortJob() {
  // abort is called only while painting is active, that is, while a job is actually open.
  if (painter_ && painter_->isActive()) {
    printer_.abort();
    painter_->end();
  }
  painter_.reset();
  pages_ = 0;
}

std::vector<PrinterEntry> QtPrinterHost::SystemPrinters() const {
  std::vector<PrinterEntry> printers;
  for (const QPrinterInfo& info : QPrinterInfo::availablePrinters()) {
    printers.push_back(EntryOf(info));
  }
  return printers;
}

std::optional<PrinterEntry> QtPrinterHost::SystemDefault() const {
  const QPrinterInfo info = QPrinterInfo::defaultPrinter();
  if (info.isNull()) return std::nullopt;
  return EntryOf(info);
}

std::optional<PageSetup> QtPrinterHost::PrinterSettings(const PrinterEntry& printer) const {
  const QPrinterInfo info = QPrinterInfo::printerInfo(QString::fromStdString(printer.device));
  if (info.isNull()) return std::nullopt;
  const QSizeF inches = info.defaultPageSize().size(QPageSize::Inch);
  PageSetup setup;
  // An unknown size has zero sides, and then the setup keeps its defaults. Letter, 8.5 by 11
  // inches, gives 8500 by 11000; adding 0.5 rounds to the nearest unit.
  if (inches.width() > 0 && inches.height() > 0) {
    setup.width = static_cast<int>(inches.width() * 1000 + 0.5);
    setup.height = static_cast<int>(inches.height() * 1000 + 0.5);
  }
  return setup;
}

}  // namespace ordilan::qt
